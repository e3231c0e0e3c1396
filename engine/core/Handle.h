#pragma once
// Handles: index plus generation into one process-wide table of live entities (objects and
// components). A handle, or a Ref built on it, resolves to nothing once its entity is deleted,
// and never to a later entity that reuses the slot. Game-thread only.
#include <cstdint>

namespace engine {

struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 is never issued: a default handle is null
    bool isNull() const { return generation == 0; }
    bool operator==(const Handle&) const = default;
};

class Entity {
public:
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    virtual ~Entity();
    Handle handle() const { return m_handle; }

protected:
    Entity();

private:
    Handle m_handle;
};

// The live entity behind a handle, or nullptr.
Entity* resolveHandle(Handle handle);
// Number of live entities (for tests and leak checks).
uint32_t liveEntityCount();

// A weak reference to an entity of type T. Reads empty once the entity is deleted.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* target) : m_handle(target ? target->handle() : Handle{}) {}
    Ref(T& target) : m_handle(target.handle()) {}

    T* get() const { return static_cast<T*>(resolveHandle(m_handle)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool isNull() const { return get() == nullptr; }
    void reset() { m_handle = {}; }
    Handle handle() const { return m_handle; }
    bool operator==(const Ref& other) const { return m_handle == other.m_handle; }

private:
    Handle m_handle;
};

} // namespace engine

#pragma once
// The object tree: objects with a transform and an ordered list of components, owned by a scene.
//
// Lifecycle of a component (all on the game thread):
//   awake      once, when the component first exists on an object that is active in the hierarchy
//              (deferred to the end of a build batch: a scene build or a prefab instantiation);
//   onEnable   after awake, and whenever the component becomes enabled on an active object;
//   start      once, in the frame's start pass before the component's first update;
//   update / fixedUpdate / lateUpdate / onGui   every frame (or fixed step) while enabled and active;
//   onDisable  when it stops being enabled-and-active (deactivation, disabling, destruction);
//   onDestroy  once, at the end of the frame in which it (or its object) was destroyed.
// Deactivating an object stops the routines of its behaviours (and of its descendants'); disabling
// a component does not. Timer calls keep their schedule either way.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;
class Scene;
class GameObject;
class Transform;
class Component;
class Collider;
struct Collision;

constexpr int kLayerCount = 32;

// Layer names. Index 0 is "Default"; the rest are registered by name (content does this).
int layerFromName(std::string_view name);      // -1 when unknown
std::string_view layerName(int layer);           // "" when unnamed
void setLayerName(int layer, std::string name);  // layer in 0..31
uint32_t layerMask(std::initializer_list<std::string_view> names);
constexpr uint32_t kAllLayers = 0xffffffffu;

// A system's interest in one transform (physics keeps one per collider and body). Whenever the
// transform or any of its ancestors changes, the watch is appended to `list`, once until the
// system takes it off (it then sets `index` back to -1). The system must read the transform's
// pose (or its changeStamp()) when it takes a watch off its list: changes are reported when a
// transform goes from read to changed, so an unread one reports nothing more. A watch is removed
// from its transform before either goes away; a watch removed while on its list leaves a null
// there (its `index` names the place).
struct TransformWatch {
    std::vector<TransformWatch*>* list = nullptr;
    void* owner = nullptr;           // the system's record
    int index = -1;                  // the place on `list`, -1 while not on it
    TransformWatch* next = nullptr;  // the transform's next watch
    Transform* transform = nullptr;  // set while added

    void report() {
        if (index >= 0 || !list) return;
        index = static_cast<int>(list->size());
        list->push_back(this);
    }
    // Takes it off its list (a null stays in its place).
    void withdraw() {
        if (index >= 0 && list && index < static_cast<int>(list->size()) && (*list)[static_cast<size_t>(index)] == this)
            (*list)[static_cast<size_t>(index)] = nullptr;
        index = -1;
    }
};

// Local pose, parent and children, and the world pose. World poses are cached and O(1) to read:
// a change marks the transform and its descendants stale (stopping at those already stale), and
// a read recomputes only what is stale, from the nearest fresh ancestor down.
class alignas(64) Transform {
public:
    GameObject& gameObject() const { return *m_object; }

    Vec3 localPosition() const { return m_localPosition; }
    Quat localRotation() const { return m_localRotation; }
    Vec3 localScale() const { return m_localScale; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const; // degrees, 0..360
    void setLocalEulerAngles(Vec3 degrees);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    Vec3 eulerAngles() const; // degrees, 0..360
    void setEulerAngles(Vec3 degrees);
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    Mat4 localMatrix() const;
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 inverseTransformPoint(Vec3 p) const;
    Vec3 transformDirection(Vec3 d) const;        // rotation only
    Vec3 inverseTransformDirection(Vec3 d) const; // rotation only

    void translate(Vec3 delta, bool worldSpace = false);
    void rotate(Vec3 eulerDegrees, bool worldSpace = false);
    void lookAt(Vec3 worldTarget, Vec3 worldUp = kUp);

    Transform* parent() const { return m_parent; }
    // Moves this object under a new parent (nullptr: a root of its scene). With worldPositionStays,
    // the world pose is kept; otherwise the local pose is.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* child(int index) const; // nullptr (and a log line) when out of range
    const std::vector<Transform*>& children() const { return m_children; }
    // A descendant by name or "a/b/c" path of names, active or not; nullptr when absent.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& ancestor) const;
    Transform& root();
    int siblingIndex() const;
    void setSiblingIndex(int index);

    // Bumped whenever this transform or any ancestor changes; lets systems skip unmoved objects.
    // O(1) once read (it is the stamp of the cached world pose).
    uint64_t changeStamp() const;
    // The newest stamp handed out to any transform: unchanged means nothing moved anywhere.
    static uint64_t latestChangeStamp();

    // The stamp of this transform's last change made outside an animation pass (0: none). A
    // system that knows animated poses stay near their rest (physics' lazy hit zones) can tell
    // them from moves made by game code.
    uint64_t lastScriptedChange() const { return m_scriptedStamp; }
    // Set by the animation system while it writes poses (not while clip events run game code).
    static void setAnimationWrites(bool on);
    static bool animationWrites();

    // Watches (see TransformWatch). Adding reports the watch at once: its system has not seen
    // this pose yet.
    void addWatch(TransformWatch& watch);
    void removeWatch(TransformWatch& watch);

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    explicit Transform(GameObject* owner) : m_object(owner) {}
    void touch();
    void invalidate(); // an ancestor changed
    void refresh() const;
    void reportWatches() {
        for (TransformWatch* w = m_watches; w; w = w->next) w->report();
    }

    // Laid out by use in three cache lines. The first holds what a change, a world pose read and
    // the physics' change checks touch on every transform up and down a tree (parent, children,
    // stamps, watches); the second the world pose a child's refresh and a position read need; the
    // third the local pose and the rest.
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    uint64_t m_stamp = 1;
    uint64_t m_scriptedStamp = 1;
    // The newest stamp of this transform and its ancestors, for the world pose below; 0 while
    // that pose is stale. Stale implies every descendant is stale too, so a change stops pushing
    // down at the first stale descendant.
    mutable uint64_t m_worldStamp = 0;
    TransformWatch* m_watches = nullptr;
    // The world matrix without its last row, which is always (0, 0, 0, 1) for a pose.
    mutable glm::mat4x3 m_world{1};
    mutable Quat m_worldRotation{1, 0, 0, 0};
    mutable Vec3 m_worldScale{1};
    Vec3 m_localPosition{0};
    Quat m_localRotation{1, 0, 0, 0};
    Vec3 m_localScale{1};
    GameObject* m_object;

    bool stale() const { return m_worldStamp == 0; }
};

class GameObject final : public Entity {
public:
    ~GameObject() override;

    // Bumped whenever any object is marked destroyed or deleted: a cache of object pointers taken
    // at one epoch is good while the epoch stays the same.
    static uint64_t destructionEpoch();

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void setLayer(int layer);
    // Sets the layer of this object and all its descendants.
    void setLayerRecursively(int layer);

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);

    // True from the moment destroy() is called; the object is deleted at the end of the frame.
    bool isDestroyed() const { return m_destroyed; }
    void destroy();

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene& scene() const { return *m_scene; }
    Engine& engine() const;
    // "Root/Child/Grandchild", for messages.
    std::string path() const;

    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }

    template <class T> T* getComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isComponentDestroyed(*c)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isComponentDestroyed(*c)) out.push_back(t);
        return out;
    }
    // This object first, then its ancestors.
    template <class T> T* getComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = &m_transform; t; t = t->parent()) {
            const GameObject& o = t->gameObject();
            if (!includeInactive && !o.activeInHierarchy()) continue;
            if (auto* c = o.getComponent<T>()) return c;
        }
        return nullptr;
    }
    // This object first, then its descendants depth first in child order.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (auto* c = getComponent<T>()) return c;
        for (Transform* child : m_transform.children())
            if (auto* c = child->gameObject().getComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    Transform* child(int index) const { return m_transform.child(index); }

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    friend class Transform;
    GameObject(Scene& scene, std::string name);
    static void noteDestruction();
    void attach(std::unique_ptr<Component> component);
    static bool isComponentDestroyed(const Component& c);
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isComponentDestroyed(*c)) out.push_back(t);
        for (Transform* child : m_transform.children())
            child->gameObject().collectInChildren<T>(out, includeInactive);
    }
    void refreshHierarchy(bool parentActive);

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyed = false;
    Scene* m_scene;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
};

// Collects missing required references when a scene is checked.
class ReferenceCheck {
public:
    // Records a problem when `present` is false: object path, component type and field.
    void require(const Component& owner, std::string_view field, bool present);
    template <class T> void require(const Component& owner, std::string_view field, const Ref<T>& ref) {
        require(owner, field, static_cast<bool>(ref));
    }
    // Records another wiring problem of `owner`: object path, component type, then `problem`.
    void report(const Component& owner, std::string_view problem);
    const std::vector<std::string>& problems() const { return m_problems; }

private:
    std::vector<std::string> m_problems;
};

class Component : public Entity {
public:
    ~Component() override;

    GameObject& gameObject() const { return *m_object; }
    Transform& transform() const { return m_object->transform(); }
    Engine& engine() const { return m_object->engine(); }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Awake has run, the component is enabled and its object is active in the hierarchy.
    bool isActiveAndEnabled() const { return m_live; }
    bool isDestroyed() const { return m_destroyed; }
    void destroy();
    // The class name, for messages ("gameHandler", "engine::Collider").
    std::string typeName() const;

    // Scene checks: report every required reference that is missing.
    virtual void checkReferences(ReferenceCheck&) const {}

    // Physics callbacks, delivered after the physics step to the components of both objects.
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}

protected:
    Component() = default;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // The per-frame callbacks. A class that does not override one is dropped from its pass
    // after the first call, so it costs nothing afterwards.
    virtual void update() { m_wants &= ~kWantsUpdate; }
    virtual void fixedUpdate() { m_wants &= ~kWantsFixedUpdate; }
    virtual void lateUpdate() { m_wants &= ~kWantsLateUpdate; }
    // Immediate-mode GUI: called in each GUI pass of the frame (see Engine::guiPass()).
    virtual void onGui() { m_wants &= ~kWantsGui; }

    // Hooks for engine parts that derive from Component (e.g. stopping routines).
    virtual void onObjectDeactivated() {}
    virtual void onBeforeDelete() {}

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;
    enum : uint8_t { kWantsUpdate = 1, kWantsFixedUpdate = 2, kWantsLateUpdate = 4, kWantsGui = 8 };

    GameObject* m_object = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_live = false; // onEnable delivered, onDisable pending
    bool m_destroyed = false;
    bool m_queuedForStart = false;
    bool m_queuedAwake = false;
    uint8_t m_wants = kWantsUpdate | kWantsFixedUpdate | kWantsLateUpdate | kWantsGui;
};

inline bool GameObject::isComponentDestroyed(const Component& c) { return c.isDestroyed(); }

} // namespace engine

#pragma once
// Event: a list of listeners (std::function) that widgets invoke (clicks, value changes, edits).
//
//   auto id = button.onClick.add([&] { menu.call("showLevelSelectionPanel"); });
//   button.onClick.remove(id);
//
// invoke() calls the listeners present when it starts, in the order they were added. Listeners
// may add, remove or clear listeners (and invoke the event again) while it runs: a listener
// removed before its turn is skipped, one added during the call waits for the next invoke. A
// listener that throws is logged with the event's name and the others still run.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

struct ListenerId {
    uint32_t value = 0; // 0 is never issued
    bool isNull() const { return value == 0; }
    bool operator==(const ListenerId&) const = default;
};

template <class... Args> class Event {
public:
    using Listener = std::function<void(Args...)>;

    explicit Event(std::string name = "event") : m_name(std::move(name)) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // An empty function is refused with a log line and a null id.
    ListenerId add(Listener listener) {
        if (!listener) {
            logWarning("{}: refused an empty listener", m_name);
            return {};
        }
        auto entry = std::make_shared<Entry>();
        entry->id = ListenerId{++m_lastId};
        entry->call = std::move(listener);
        m_entries.push_back(entry);
        return entry->id;
    }
    // False when no listener has that id (already removed, or never added here).
    bool remove(ListenerId id) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->removed = true;
                m_entries.erase(it);
                return true;
            }
        }
        return false;
    }
    void clear() {
        for (auto& e : m_entries) e->removed = true;
        m_entries.clear();
    }
    int listenerCount() const { return static_cast<int>(m_entries.size()); }

    void invoke(Args... args) const {
        // Walk a copy: listeners may change the list under us (see the header comment).
        const std::vector<std::shared_ptr<Entry>> snapshot = m_entries;
        for (const auto& e : snapshot) {
            if (e->removed) continue;
            try {
                e->call(args...);
            } catch (const std::exception& ex) {
                logError("{}: a listener threw: {}", m_name, ex.what());
            } catch (...) {
                logError("{}: a listener threw an unknown exception", m_name);
            }
        }
    }

private:
    struct Entry {
        ListenerId id;
        Listener call;
        bool removed = false;
    };
    std::string m_name;
    std::vector<std::shared_ptr<Entry>> m_entries;
    uint32_t m_lastId = 0;
};

} // namespace engine

#pragma once
// Private to engine/prefs: the in-memory copy of a preference store. Lookups take a string_view
// and do not allocate.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace engine {
class PrefStore;
}

namespace engine::prefs_detail {

class PrefTable {
public:
    using Value = std::variant<int, std::string>;

    // Null when the key is missing or holds the other type. Valid until the key is next changed.
    const int* findInt(std::string_view key) const {
        const Value* value = find(key);
        return value ? std::get_if<int>(value) : nullptr;
    }
    const std::string* findString(std::string_view key) const {
        const Value* value = find(key);
        return value ? std::get_if<std::string>(value) : nullptr;
    }
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // True when the key already holds exactly this value (so a write would change nothing).
    bool holdsInt(std::string_view key, int value) const {
        const int* held = findInt(key);
        return held && *held == value;
    }
    bool holdsString(std::string_view key, std::string_view value) const {
        const std::string* held = findString(key);
        return held && *held == value;
    }

    void set(std::string_view key, Value value) {
        auto it = m_values.find(key);
        if (it == m_values.end()) {
            m_values.emplace(std::string(key), std::move(value));
        } else {
            it->second = std::move(value);
        }
    }
    void erase(std::string_view key) {
        auto it = m_values.find(key);
        if (it != m_values.end()) m_values.erase(it);
    }
    void clear() { m_values.clear(); }
    bool empty() const { return m_values.empty(); }
    std::size_t size() const { return m_values.size(); }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };

    const Value* find(std::string_view key) const {
        auto it = m_values.find(key);
        return it == m_values.end() ? nullptr : &it->second;
    }

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> m_values;
};

// A store that cannot save, holding `values` (see makeUnsavedPrefStore).
std::unique_ptr<PrefStore> makeUnsavedPrefStore(PrefTable values);

} // namespace engine::prefs_detail

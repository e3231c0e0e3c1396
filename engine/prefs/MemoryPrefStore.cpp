/*
 * Serves preferences from a PrefTable in memory and answers every write with one flag fixed at
 * construction. A write changes the table first and then returns that flag, so a store built with
 * false reports failure while the next read already gives the new value. The factories at the end
 * choose the flag and the starting table.
 */
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/PrefTable.h"

namespace engine {
namespace {

// `durable` false: the store of a session that cannot save. Changes are kept, never acknowledged.
class MemoryPrefStore final : public PrefStore {
public:
    MemoryPrefStore(prefs_detail::PrefTable table, bool durable) : m_table(std::move(table)), m_durable(durable) {}

    int getInt(std::string_view key, int fallback) const override {
        const int* value = m_table.findInt(key);
        return value ? *value : fallback;
    }
    std::string getString(std::string_view key, std::string_view fallback) const override {
        // Null also covers a key holding an int: after setInt("a", 1), getString("a", "x") gives
        // "x".
        const std::string* value = m_table.findString(key);
        return value ? *value : std::string(fallback);
    }
    bool hasKey(std::string_view key) const override { return m_table.contains(key); }
    bool setInt(std::string_view key, int value) override {
        m_table.set(key, value);
        return m_durable;
    }
    bool setString(std::string_view key, std::string_view value) override {
        m_table.set(key, std::string(value));
        return m_durable;
    }
    bool deleteKey(std::string_view key) override {
        m_table.erase(key);
        return m_durable;
    }
    bool deleteAll() override {
        m_table.clear();
        return m_durable;
    }
    bool canSave() const override { return m_durable; }

private:
    prefs_detail::PrefTable m_table;
    bool m_durable;
};

} // namespace

std::unique_ptr<PrefStore> makeMemoryPrefStore() { return std::make_unique<MemoryPrefStore>(prefs_detail::PrefTable{}, true); }

std::unique_ptr<PrefStore> makeUnsavedPrefStore() { return prefs_detail::makeUnsavedPrefStore({}); }

namespace prefs_detail {
// The table is moved in, so values loaded earlier stay readable in a session that cannot save.
std::unique_ptr<PrefStore> makeUnsavedPrefStore(PrefTable values) {
    return std::make_unique<MemoryPrefStore>(std::move(values), false);
}
} // namespace prefs_detail

} // namespace engine

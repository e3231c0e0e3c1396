#include "engine/prefs/PrefStore.h"
#include "engine/prefs/PrefTable.h"

namespace engine {
namespace {

class MemoryPrefStore final : public PrefStore {
public:
    int getInt(std::string_view key, int fallback) const override {
        const int* value = m_table.findInt(key);
        return value ? *value : fallback;
    }
    std::string getString(std::string_view key, std::string_view fallback) const override {
        const std::string* value = m_table.findString(key);
        return value ? *value : std::string(fallback);
    }
    bool hasKey(std::string_view key) const override { return m_table.contains(key); }
    bool setInt(std::string_view key, int value) override {
        m_table.set(key, value);
        return true;
    }
    bool setString(std::string_view key, std::string_view value) override {
        m_table.set(key, std::string(value));
        return true;
    }
    bool deleteKey(std::string_view key) override {
        m_table.erase(key);
        return true;
    }
    bool deleteAll() override {
        m_table.clear();
        return true;
    }

private:
    prefs_detail::PrefTable m_table;
};

} // namespace

std::unique_ptr<PrefStore> makeMemoryPrefStore() { return std::make_unique<MemoryPrefStore>(); }

} // namespace engine

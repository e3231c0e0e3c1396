#pragma once
// The durable key-value preference store: integer and text values under exact, case-sensitive keys.
// Every set is durable before it returns; reads come from an in-memory copy.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PrefStore {
public:
    virtual ~PrefStore() = default;
    virtual int getInt(std::string_view key, int fallback = 0) const = 0;
    virtual std::string getString(std::string_view key, std::string_view fallback = {}) const = 0;
    virtual bool hasKey(std::string_view key) const = 0;
    // False (with a log line) when the write could not be made durable; the in-memory value is
    // then left as it was.
    virtual bool setInt(std::string_view key, int value) = 0;
    virtual bool setString(std::string_view key, std::string_view value) = 0;
    virtual bool deleteKey(std::string_view key) = 0;
    virtual bool deleteAll() = 0;
};

// A store that lives only in memory (tests, and the fallback when no folder can be written).
std::unique_ptr<PrefStore> makeMemoryPrefStore();

// The SQLite store in `folder`/prefs.sqlite3 (the folder is created when missing). A file that
// cannot be opened or fails its integrity check is moved aside to prefs.sqlite3.corrupt-<time>
// with one log line naming both paths, and a fresh store is started. nullptr only when no store
// can be made in the folder at all.
std::unique_ptr<PrefStore> openSqlitePrefStore(const std::filesystem::path& folder);

// The app's data folder: $XDG_DATA_HOME/wildscope, or ~/.local/share/wildscope.
std::filesystem::path defaultDataFolder();

} // namespace engine

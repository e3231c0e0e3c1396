#pragma once
// The durable key-value preference store: integer and text values under exact, case-sensitive keys.
// Every set is durable before it returns; reads come from an in-memory copy.
//
// Contract:
// - Keys are compared byte for byte: "Coins" is not "coins", "Weapons1" is not "Weapons10". Any
//   byte string is a key, the empty one included.
// - A key holds one value of one type. Setting the other type replaces the value. A get of the
//   wrong type, or of a missing key, returns the fallback.
// - Reads (getInt, getString, hasKey) never touch the disk.
// - A set, deleteKey or deleteAll returns true once the change is committed to disk (for the
//   SQLite store: one committed transaction, flushed with fsync). It returns false, with a log
//   line, when that failed; the in-memory value is then left as it was. Setting the value a key
//   already holds, or deleting a missing key, is already durable and returns true at once.
// - A store that cannot save (canSave() is false: its file could not be opened for writing) keeps
//   every change in memory for the session and returns false from every write: nothing it holds
//   is ever acknowledged as durable.
// - One store is used from one thread at a time.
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
    // False when changes live only as long as the process (the player should be told).
    virtual bool canSave() const { return true; }
};

// A store that lives only in memory (tests, and the fallback when no folder can be written).
// Its writes always succeed.
std::unique_ptr<PrefStore> makeMemoryPrefStore();

// A memory store that says it cannot save: canSave() is false and every write, though kept in
// memory, returns false. What the game runs on when its store file cannot be written.
std::unique_ptr<PrefStore> makeUnsavedPrefStore();

// The store's file name inside its folder. Its SQLite companions are <name>-wal and <name>-shm.
inline constexpr std::string_view kPrefStoreFileName = "prefs.sqlite3";

struct SqlitePrefStoreDesc {
    std::filesystem::path folder;  // created (with its parents) when missing
    // How long a write waits for another process that holds the store's write lock before it
    // fails (real milliseconds, >= 0). Only a second copy of the game holds that lock.
    int busyTimeoutMs = 1000;
    // The SQLite VFS to open the file through; empty for the default one (tests register shims
    // that fail chosen reads and writes).
    std::string vfs{};
};

// The SQLite store in `folder`/prefs.sqlite3 (the folder is created when missing). Never null.
//
// Only a verdict on the file's content moves it aside: not a database, corrupt, failing its
// integrity check, another program's database, a folder in its place, or a -wal left without its
// database. Such a file is renamed to prefs.sqlite3.corrupt-<time> with one log line naming both
// paths, and a fresh store is started. <time> is the Unix time in seconds (with -1, -2, ...
// appended when that name is taken); the file's -wal and -shm companions move with it, to
// <new name>-wal and <new name>-shm.
//
// Any other trouble (a full disk, a read-only or unreadable file or folder, an I/O error, another
// process holding the store locked while it must be set up, a folder that cannot be created)
// leaves every file as it is: the store returned cannot save (canSave() false), holds what could
// be read from the file (or nothing), and one log line says why. The next start tries again.
std::unique_ptr<PrefStore> openSqlitePrefStore(const std::filesystem::path& folder);
std::unique_ptr<PrefStore> openSqlitePrefStore(const SqlitePrefStoreDesc& desc);

// The app's data folder: $XDG_DATA_HOME/wildscope, or ~/.local/share/wildscope.
// An empty or relative XDG_DATA_HOME counts as unset. $HOME comes first for the home folder, then
// the password database. Empty when neither names a folder (the caller then uses the memory
// store). Desktop only: other platforms pass their own app folder to openSqlitePrefStore.
std::filesystem::path defaultDataFolder();

} // namespace engine

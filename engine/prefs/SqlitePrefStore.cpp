// The SQLite preference store: the only place that talks to SQLite.
//
//   1. Handles and fault classes
//   2. Opening a store file: checks before anything is written, then schema and load
//   3. Reading what can be read from a file that cannot be opened for writing
//   4. Moving a bad file aside
//   5. SqlitePrefStore: in-memory reads, durable writes
//   6. openSqlitePrefStore
//
// File layout: one table `prefs(key TEXT PRIMARY KEY, value)`; the value column has no declared
// type, so SQLite keeps integers as integers and text as text. The header's application_id marks
// the file as ours. WAL journal, synchronous=FULL: a commit returns after the log is fsynced.
#include "engine/prefs/PrefStore.h"

#include <sqlite3.h>

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefTable.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using prefs_detail::PrefTable;

// ---------------------------------------------------------------------------------------------
// 1. Handles and fault classes

constexpr std::int32_t kApplicationId = 0x57535046; // "WSPF"
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ConnectionDeleter {
    void operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

enum class Fault {
    // A verdict on the content: not a database, corrupt, failing its integrity check, foreign, or
    // not a file. Move it aside and start a fresh one.
    Unusable,
    // The trouble is around the file (full disk, permissions, a read-only file or folder, I/O,
    // locked by another process, out of memory): the file says nothing about its content and is
    // left exactly as it is.
    Unavailable,
};

struct Failure {
    Fault fault;
    std::string reason;
};

// Only codes that judge the bytes themselves count as a verdict. Anything else, an unexpected code
// included, leaves the file alone: a store wrongly moved aside costs the player everything.
Fault faultOf(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_TOOBIG: // a row bigger than SQLite reads: the bytes say so
        return Fault::Unusable;
    default:
        return Fault::Unavailable;
    }
}

// The same, with SQLite's message: a plain SQLITE_ERROR is a verdict when the header announces a
// file format this SQLite cannot read.
Fault faultOf(sqlite3* db, int rc) {
    if ((rc & 0xff) == SQLITE_ERROR && db && std::string_view(sqlite3_errmsg(db)) == "unsupported file format")
        return Fault::Unusable;
    return faultOf(rc);
}

std::string describe(sqlite3* db, int rc) {
    return fmt::format("{} (SQLite code {})", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc);
}

Failure failure(sqlite3* db, int rc, std::string_view what) {
    return Failure{faultOf(db, rc), fmt::format("{}: {}", what, describe(db, rc))};
}

int prepare(sqlite3* db, std::string_view sql, Statement& out, unsigned flags = 0) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &raw, nullptr);
    out.reset(raw);
    return rc;
}

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int bytes = sqlite3_column_bytes(statement, column);
    return text ? std::string_view(text, static_cast<std::size_t>(bytes)) : std::string_view();
}

// SQLite reads a null pointer as SQL NULL, even with a length of zero.
const char* textPointer(std::string_view text) { return text.data() ? text.data() : ""; }

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += std::string(suffix);
    return result;
}

bool pathExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// ---------------------------------------------------------------------------------------------
// 2. Opening a store file
//
// Hazard: until the checks have passed, nothing may write to the file or its -wal. Setting the
// journal mode rewrites the header and closing a WAL database checkpoints into the main file, so
// the journal mode is set only after the checks, and checkpoint-on-close stays off until then.

std::optional<Failure> checkCompanions(const fs::path& file, bool mainHasContent) {
    if (mainHasContent) return std::nullopt;
    // SQLite deletes a -wal whose database is missing or empty; such a log is moved aside instead.
    for (const char* suffix : {"-wal", "-journal"}) {
        std::error_code ec;
        const auto size = fs::file_size(withSuffix(file, suffix), ec);
        if (!ec && size > 0) {
            return Failure{Fault::Unusable, fmt::format("its {} file is left without a database", suffix)};
        }
    }
    return std::nullopt;
}

// The integrity check reports a page it could not read as "unable to get the page. error code=N";
// with an I/O code rather than a corruption code that says nothing about the content.
bool readFailureIn(std::string_view verdict) {
    constexpr std::string_view kMarker = "error code=";
    for (std::size_t at = verdict.find(kMarker); at != std::string_view::npos; at = verdict.find(kMarker, at + 1)) {
        int code = 0;
        std::size_t digit = at + kMarker.size();
        for (; digit < verdict.size() && std::isdigit(static_cast<unsigned char>(verdict[digit])) && code < 100000; ++digit) {
            code = code * 10 + (verdict[digit] - '0');
        }
        if (digit > at + kMarker.size() && faultOf(code) == Fault::Unavailable) return true;
    }
    return false;
}

// The checks that read the file and judge its content; `fresh` is set for a file with no schema.
std::optional<Failure> checkContent(sqlite3* raw, bool& fresh) {
    int rc = SQLITE_OK;
    {
        Statement check;
        rc = prepare(raw, "PRAGMA quick_check", check);
        if (rc != SQLITE_OK) return failure(raw, rc, "it cannot be read");
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return failure(raw, rc, "it cannot be read");
        const std::string_view verdict = columnText(check.get(), 0);
        if (verdict != "ok") {
            return Failure{readFailureIn(verdict) ? Fault::Unavailable : Fault::Unusable,
                           fmt::format("its integrity check failed: {}", verdict)};
        }
    }
    Statement schema;
    rc = prepare(raw, "SELECT count(*), coalesce(sum(type = 'table' AND name = 'prefs'), 0) FROM sqlite_master",
                 schema);
    if (rc == SQLITE_OK) rc = sqlite3_step(schema.get());
    if (rc != SQLITE_ROW) return failure(raw, rc, "its schema cannot be read");
    const int objects = sqlite3_column_int(schema.get(), 0);
    const bool hasTable = sqlite3_column_int(schema.get(), 1) > 0;
    schema.reset();

    Statement appId;
    rc = prepare(raw, "PRAGMA application_id", appId);
    if (rc == SQLITE_OK) rc = sqlite3_step(appId.get());
    if (rc != SQLITE_ROW) return failure(raw, rc, "its header cannot be read");
    const bool ours = sqlite3_column_int(appId.get(), 0) == kApplicationId;
    if (objects > 0 && !ours) return Failure{Fault::Unusable, "it is another program's database"};
    if (objects > 0 && !hasTable) return Failure{Fault::Unusable, "its preference table is missing"};
    fresh = objects == 0;
    return std::nullopt;
}

// Loads every row into `values` (cleared again when the table cannot be read to its end).
std::optional<Failure> loadValues(sqlite3* raw, const fs::path& file, PrefTable& values) {
    Statement select;
    int rc = prepare(raw, "SELECT key, value FROM prefs", select);
    if (rc != SQLITE_OK) return failure(raw, rc, "its preference table cannot be read");
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const std::string_view key = columnText(select.get(), 0);
        switch (sqlite3_column_type(select.get(), 1)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
            if (value < INT_MIN || value > INT_MAX) {
                logWarning("prefs: {}: key '{}' holds {}, outside the integer range; it reads as missing",
                           file.string(), key, value);
            } else {
                values.set(key, static_cast<int>(value));
            }
            break;
        }
        case SQLITE_TEXT:
            values.set(key, std::string(columnText(select.get(), 1)));
            break;
        default:
            logWarning("prefs: {}: key '{}' holds neither an integer nor text; it reads as missing", file.string(),
                       key);
            break;
        }
    }
    if (rc != SQLITE_DONE) {
        values.clear();
        return failure(raw, rc, "its preference table cannot be read");
    }
    return std::nullopt;
}

const char* vfsName(const std::string& vfs) { return vfs.empty() ? nullptr : vfs.c_str(); }

std::optional<Failure> openStoreFile(const fs::path& file, int busyTimeoutMs, const std::string& vfs, Connection& db,
                                     PrefTable& values) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    const bool existed = fs::exists(status);
    if (existed && !fs::is_regular_file(status)) return Failure{Fault::Unusable, "it is not a regular file"};
    const auto size = existed ? fs::file_size(file, ec) : 0;
    if (auto orphan = checkCompanions(file, existed && !ec && size > 0)) return orphan;

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             vfsName(vfs));
    db.reset(raw);
    if (rc != SQLITE_OK) {
        // Opening reads nothing yet: whatever failed, it is no verdict on the content.
        return Failure{Fault::Unavailable, fmt::format("it cannot be opened: {}", describe(raw, rc))};
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    if (sqlite3_db_readonly(raw, "main") == 1) return Failure{Fault::Unavailable, "it cannot be written"};

    bool fresh = false;
    if (auto bad = checkContent(raw, fresh)) return bad;

    // The checks passed: from here on the file may be written.
    rc = sqlite3_exec(raw, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(raw, rc, "its durability cannot be set");
    {
        Statement journal;
        rc = prepare(raw, "PRAGMA journal_mode=WAL", journal);
        if (rc == SQLITE_OK) rc = sqlite3_step(journal.get());
        if (rc != SQLITE_ROW) return failure(raw, rc, "its journal cannot be set up");
        const std::string_view mode = columnText(journal.get(), 0);
        // Some file systems cannot share the WAL index; the rollback journal is just as durable.
        if (mode != "wal") logWarning("prefs: {} runs with journal mode '{}' instead of WAL", file.string(), mode);
    }
    if (fresh) {
        // IF NOT EXISTS: a second copy of the game may have created the table since the check.
        const std::string create = fmt::format(
            "BEGIN IMMEDIATE;"
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
            "PRAGMA application_id = {};"
            "COMMIT;",
            kApplicationId);
        rc = sqlite3_exec(raw, create.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            Failure result = failure(raw, rc, "a fresh store cannot be written");
            if (!sqlite3_get_autocommit(raw)) sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            return result;
        }
    }

    if (auto unread = loadValues(raw, file, values)) return unread;
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// 3. Reading what can be read
//
// The file could not be opened for writing. A read-only connection still reads a WAL store when
// its -shm can at least be read; when not even that works (a full disk refuses a fresh -shm, a
// read-only folder refuses the -wal), the main file is read as immutable: without locks and without
// its -wal, which a clean exit leaves empty. Nothing here writes or moves anything.

// file: URI of a path, escaping what a URI would read as syntax.
std::string fileUri(const fs::path& file) {
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += fmt::format("%{:02X}", c);
        }
    }
    return uri;
}

std::optional<Failure> readOnce(const std::string& name, int flags, const std::string& vfs, const fs::path& file,
                                PrefTable& values) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, vfsName(vfs));
    Connection db(raw);
    if (rc != SQLITE_OK) return failure(raw, rc, "it cannot be opened to read");
    sqlite3_extended_result_codes(raw, 1);
    bool fresh = false;
    if (auto bad = checkContent(raw, fresh)) return bad;
    if (fresh) return std::nullopt;
    return loadValues(raw, file, values);
}

// The values of `file`, or why none could be read.
std::optional<Failure> readWhatCanBeRead(const fs::path& file, const std::string& vfs, PrefTable& values) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return Failure{Fault::Unavailable, "there is no store file to read"};
    values.clear();
    std::optional<Failure> failed = readOnce(file.string(), 0, vfs, file, values);
    if (!failed) return std::nullopt;
    values.clear();
    if (std::optional<Failure> immutable = readOnce(fileUri(file) + "?immutable=1", SQLITE_OPEN_URI, vfs, file, values)) {
        values.clear();
        return immutable;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// 4. Moving a bad file aside

// Renames without ever replacing an existing file; false with errno set on failure.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // The file system cannot refuse to replace: check first (another process could still race us).
    if (pathExists(to)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

struct MovedAside {
    fs::path target;
    bool withCompanions = false;
};

// Moves `file` and its companions to <file>.corrupt-<unix time>[-n]. On failure `error` says why;
// whatever was moved stays where it was moved to (nothing is deleted).
std::optional<MovedAside> moveAside(const fs::path& file, std::string& error) {
    const std::string base = fmt::format("{}.corrupt-{}", file.string(), static_cast<long long>(std::time(nullptr)));
    const bool mainExists = pathExists(file);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path target = attempt == 0 ? fs::path(base) : fs::path(fmt::format("{}-{}", base, attempt));
        bool taken = pathExists(target);
        for (const char* suffix : kCompanionSuffixes) taken = taken || pathExists(withSuffix(target, suffix));
        if (taken) continue;
        if (mainExists && !renameWithoutReplacing(file, target)) {
            if (errno == EEXIST) continue;
            error = fmt::format("cannot rename it to {}: {}", target.string(), std::strerror(errno));
            return std::nullopt;
        }
        MovedAside moved{target};
        for (const char* suffix : kCompanionSuffixes) {
            const fs::path companion = withSuffix(file, suffix);
            if (!pathExists(companion)) continue;
            // A companion left behind would be replayed into the fresh store: this must not fail
            // quietly.
            if (!renameWithoutReplacing(companion, withSuffix(target, suffix))) {
                error = fmt::format("cannot rename {} to {}: {}", companion.string(),
                                    withSuffix(target, suffix).string(), std::strerror(errno));
                return std::nullopt;
            }
            moved.withCompanions = true;
        }
        return moved;
    }
    error = fmt::format("every name {}[-n] is taken", base);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// 5. SqlitePrefStore

class SqlitePrefStore final : public PrefStore {
public:
    SqlitePrefStore(fs::path file, Connection db, PrefTable values, Statement upsert, Statement erase,
                    Statement eraseAll)
        : m_file(std::move(file)), m_db(std::move(db)), m_values(std::move(values)), m_upsert(std::move(upsert)),
          m_erase(std::move(erase)), m_eraseAll(std::move(eraseAll)) {}

    int getInt(std::string_view key, int fallback) const override {
        const int* value = m_values.findInt(key);
        return value ? *value : fallback;
    }
    std::string getString(std::string_view key, std::string_view fallback) const override {
        const std::string* value = m_values.findString(key);
        return value ? *value : std::string(fallback);
    }
    bool hasKey(std::string_view key) const override { return m_values.contains(key); }

    bool setInt(std::string_view key, int value) override {
        if (m_values.holdsInt(key, value)) return true;
        bindKey(m_upsert.get(), key);
        sqlite3_bind_int(m_upsert.get(), 2, value);
        if (!commit(m_upsert.get(), "set", key)) return false;
        m_values.set(key, value);
        return true;
    }
    bool setString(std::string_view key, std::string_view value) override {
        if (m_values.holdsString(key, value)) return true;
        if (value.size() > static_cast<std::size_t>(INT_MAX)) {
            logError("prefs: could not set key '{}' in {}: {} bytes of text is more than a value can hold", key,
                     m_file.string(), value.size());
            return false;
        }
        bindKey(m_upsert.get(), key);
        sqlite3_bind_text(m_upsert.get(), 2, textPointer(value), static_cast<int>(value.size()), SQLITE_STATIC);
        if (!commit(m_upsert.get(), "set", key)) return false;
        m_values.set(key, std::string(value));
        return true;
    }
    bool deleteKey(std::string_view key) override {
        if (!m_values.contains(key)) return true;
        bindKey(m_erase.get(), key);
        if (!commit(m_erase.get(), "delete", key)) return false;
        m_values.erase(key);
        return true;
    }
    bool deleteAll() override {
        // Runs even on an empty copy: the file may hold rows that were skipped at load.
        if (!commit(m_eraseAll.get(), "delete every key", {})) return false;
        m_values.clear();
        return true;
    }

private:
    static void bindKey(sqlite3_stmt* statement, std::string_view key) {
        WS_ASSERT(key.size() <= static_cast<std::size_t>(INT_MAX) && "preference key too long");
        sqlite3_bind_text(statement, 1, textPointer(key), static_cast<int>(key.size()), SQLITE_STATIC);
    }

    // Runs one prepared write as its own transaction (autocommit): SQLITE_DONE means committed
    // and synced.
    bool commit(sqlite3_stmt* statement, std::string_view action, std::string_view key) {
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        // The bindings point at the caller's key and text: drop them before those go away.
        sqlite3_clear_bindings(statement);
        if (rc == SQLITE_DONE) return true;
        const std::string reason = describe(m_db.get(), rc);
        // A commit that failed half way can leave its transaction open; the next write must start clean.
        if (!sqlite3_get_autocommit(m_db.get())) sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        if (key.data()) {
            logError("prefs: could not {} key '{}' in {}: {}; the old value stays", action, key, m_file.string(),
                     reason);
        } else {
            logError("prefs: could not {} in {}: {}; the old values stay", action, m_file.string(), reason);
        }
        return false;
    }

    fs::path m_file;
    Connection m_db; // declared before the statements: they are finalized first
    PrefTable m_values;
    Statement m_upsert;
    Statement m_erase;
    Statement m_eraseAll;
};

// Null, with `why` set, when the writes cannot be prepared.
std::unique_ptr<PrefStore> makeStore(const fs::path& file, Connection db, const PrefTable& values, std::string& why) {
    Statement upsert;
    Statement erase;
    Statement eraseAll;
    int rc = prepare(db.get(), "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", upsert,
                     SQLITE_PREPARE_PERSISTENT);
    if (rc == SQLITE_OK) rc = prepare(db.get(), "DELETE FROM prefs WHERE key = ?1", erase, SQLITE_PREPARE_PERSISTENT);
    if (rc == SQLITE_OK) rc = prepare(db.get(), "DELETE FROM prefs", eraseAll, SQLITE_PREPARE_PERSISTENT);
    if (rc != SQLITE_OK) {
        why = fmt::format("its writes cannot be prepared: {}", describe(db.get(), rc));
        return nullptr;
    }
    return std::make_unique<SqlitePrefStore>(file, std::move(db), values, std::move(upsert),
                                             std::move(erase), std::move(eraseAll));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// 6. openSqlitePrefStore

std::unique_ptr<PrefStore> openSqlitePrefStore(const std::filesystem::path& folder) {
    return openSqlitePrefStore(SqlitePrefStoreDesc{.folder = folder});
}

namespace {

// The store of a session that cannot save, with the one log line that says so.
std::unique_ptr<PrefStore> runWithoutSaving(const fs::path& file, const std::string& vfs, const std::string& why) {
    PrefTable values;
    std::string read;
    if (file.empty()) {
        read = "starting from nothing";
    } else if (std::optional<Failure> unread = readWhatCanBeRead(file, vfs, values)) {
        read = fmt::format("nothing could be read from it ({})", unread->reason);
    } else {
        read = fmt::format("running on the {} values read from it", values.size());
    }
    logError("prefs: the store {} cannot be saved to: {}; {}. Progress is not saved this session; the file is "
             "left as it is and tried again at the next start",
             file.empty() ? std::string("(no data folder)") : file.string(), why, read);
    return prefs_detail::makeUnsavedPrefStore(std::move(values));
}

} // namespace

std::unique_ptr<PrefStore> openSqlitePrefStore(const SqlitePrefStoreDesc& desc) {
    WS_ASSERT(desc.busyTimeoutMs >= 0 && "busyTimeoutMs must not be negative");
    if (desc.folder.empty()) return runWithoutSaving({}, desc.vfs, "there is no data folder");
    const fs::path file = desc.folder / kPrefStoreFileName;
    std::error_code ec;
    fs::create_directories(desc.folder, ec);
    if (ec || !fs::is_directory(desc.folder, ec)) {
        return runWithoutSaving(file, desc.vfs,
                                fmt::format("the data folder {} cannot be created ({})", desc.folder.string(),
                                            ec ? ec.message() : "it is not a folder"));
    }

    bool companionExisted[std::size(kCompanionSuffixes)];
    for (std::size_t i = 0; i < std::size(kCompanionSuffixes); ++i) {
        companionExisted[i] = pathExists(withSuffix(file, kCompanionSuffixes[i]));
    }
    Connection db;
    PrefTable values;
    std::optional<Failure> failed = openStoreFile(file, desc.busyTimeoutMs, desc.vfs, db, values);
    if (failed && failed->fault == Fault::Unusable) {
        db.reset(); // closed before the move, without a checkpoint
        // Reading a WAL-mode header makes SQLite create an empty -wal and a -shm index; those are
        // ours and hold nothing of the old store.
        for (std::size_t i = 0; i < std::size(kCompanionSuffixes); ++i) {
            const fs::path companion = withSuffix(file, kCompanionSuffixes[i]);
            if (!companionExisted[i] && fs::is_regular_file(fs::symlink_status(companion, ec))) {
                fs::remove(companion, ec);
            }
        }
        std::string error;
        const std::optional<MovedAside> moved = moveAside(file, error);
        if (!moved) {
            // Nothing could be read from a bad file anyway: run on nothing, touch nothing.
            logError("prefs: the store {} cannot be used ({}) and cannot be moved aside ({}). Progress is not saved "
                     "this session; the file is left as it is and tried again at the next start",
                     file.string(), failed->reason, error);
            return prefs_detail::makeUnsavedPrefStore({});
        }
        logError("prefs: the store {} cannot be used ({}); moved it{} to {} and started a fresh store", file.string(),
                 failed->reason, moved->withCompanions ? " with its -wal/-shm files" : "", moved->target.string());
        values.clear();
        failed = openStoreFile(file, desc.busyTimeoutMs, desc.vfs, db, values);
        // The fresh store is empty: there is nothing to read back if it cannot be made.
        if (failed) {
            db.reset();
            logError("prefs: a fresh store {} cannot be made: {}. Progress is not saved this session", file.string(),
                     failed->reason);
            return prefs_detail::makeUnsavedPrefStore({});
        }
    }
    if (failed) {
        db.reset(); // no checkpoint: the file is left exactly as it was
        return runWithoutSaving(file, desc.vfs, failed->reason);
    }
    std::string why;
    if (auto store = makeStore(file, std::move(db), values, why)) return store;
    return runWithoutSaving(file, desc.vfs, why);
}

} // namespace engine

// Faults around a healthy store: a full disk, files and folders that refuse reading or writing,
// and every failed read, write, sync, truncate, lock and shared-memory map of a run of game
// writes. None of them is a verdict on the file: it is never moved aside, every acknowledged
// write survives, every failed one is reported, and the game runs on what could be read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "FaultVfs.h"
#include "PrefTestSupport.h"
#include "engine/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::PrefStore;
using prefs_test::FaultVfs;
using prefs_test::filesStartingWith;
using prefs_test::IoCall;
using prefs_test::LogCapture;
using prefs_test::readBytes;
using prefs_test::TempFolder;

using Value = std::optional<std::variant<int, std::string>>;

// Runs the SQLite preference store against injected I/O errors and real permission bits, and
// compares what it reads, logs and acknowledges with a known set of values. saveProgress() writes
// that set to a temporary folder without faults, then the store is opened again through the
// FaultVfs shim or under another user. The shim is armed before that open, so calls made while
// opening can fail too. The last test first counts the calls of a fault-free run, then repeats the
// run with each of them failing and lets runAndCheck() track which values the file may hold
// afterwards.
Value valueOf(const PrefStore& store, const std::string& key) {
    if (!store.hasKey(key)) return std::nullopt;
    // The fallback doubles as a type probe: getString() hands it back for an integer, so getting
    // the marker means the key holds a number. A stored text equal to the marker would be taken
    // for one, so no test value may use it.
    const std::string text = store.getString(key, "\x01not text");
    if (text != "\x01not text") return text;
    return store.getInt(key);
}

// Text is quoted so that comparing two shown values still tells types apart: the integer 5 gives
// 5, the text gives '5'.
std::string show(const Value& value) {
    if (!value) return "(missing)";
    if (const int* number = std::get_if<int>(&*value)) return std::to_string(*number);
    return "'" + std::get<std::string>(*value) + "'";
}

std::string joined(const LogCapture& log) {
    std::string text;
    for (const auto& line : log.lines) text += line.text + "\n";
    return text;
}

// Counts Error lines only; checks on log.lines.size() are stricter, as a line of any level counts
// there.
int errorLines(const LogCapture& log) {
    int count = 0;
    for (const auto& line : log.lines) count += line.level == LogLevel::Error ? 1 : 0;
    return count;
}

// A player's progress, as the game would have saved it.
const std::map<std::string, Value> kProgress = {
    {"Coins", 500}, {"LevelUnlock", 12}, {"GoingToGun", 1}, {"Sounds", 1}, {"PlayerName", std::string("Ann")}};

// The store is destroyed on return, before callers read the file's bytes or copy the folder. A
// failed ASSERT leaves only this function, and the calling test carries on.
void saveProgress(const fs::path& folder) {
    auto store = engine::openSqlitePrefStore(folder);
    ASSERT_TRUE(store->canSave());
    for (const auto& [key, value] : kProgress) {
        if (const int* number = std::get_if<int>(&*value)) ASSERT_TRUE(store->setInt(key, *number));
        else ASSERT_TRUE(store->setString(key, std::get<std::string>(*value)));
    }
}

void expectProgress(const PrefStore& store) {
    for (const auto& [key, value] : kProgress) EXPECT_EQ(show(valueOf(store, key)), show(value)) << key;
}

// The run of game writes that the faults land in.
struct GameWrite {
    std::string key;
    Value value; // nullopt: delete the key
};
// The run covers overwriting, deleting, adding a key and repeating a value. Coins goes from 500
// through 600, 650, 700 and 700 again, so a fault can land after an earlier value of the same key
// was acknowledged.
const GameWrite kGameWrites[] = {
    {"Coins", 600},         {"LevelUnlock", 13}, {"PlayerName", std::string("Ranger")}, {"Coins", 650},
    {"GoingToGun", {}},     {"Weapons1", 1},     {"PlayerName", std::string("Ranger 2")}, {"Coins", 700},
    {"Coins", 700},         {"Sounds", 0},       {"LevelUnlock", 14},
};

// The empty value has to be tested first, since the lines below dereference it. The result is the
// store's own acknowledgement, which runAndCheck() takes as a promise that the value will survive.
bool apply(PrefStore& store, const GameWrite& write) {
    if (!write.value) return store.deleteKey(write.key);
    if (const int* number = std::get_if<int>(&*write.value)) return store.setInt(write.key, *number);
    return store.setString(write.key, std::get<std::string>(*write.value));
}

// ---------------------------------------------------------------------------------------------
// A full disk

TEST(PrefStoreFault, FullDiskThatRefusesTheSharedMemoryFileKeepsTheStoreAndRunsOnItsValues) {
    TempFolder folder;
    saveProgress(folder.path());
    const std::string before = readBytes(folder.storeFile());
    FaultVfs vfs;
    // SQLite maps shared memory only for write-ahead logging. Failing from the first map on, and
    // on every later one, leaves the store no retry that could succeed.
    vfs.arm(IoCall::ShmMap, 1, SQLITE_IOERR_SHMSIZE, /*sticky=*/true);
    {
        LogCapture log;
        auto store = engine::openSqlitePrefStore({.folder = folder.path(), .vfs = FaultVfs::kName});
        ASSERT_NE(store, nullptr);
        EXPECT_GT(vfs.failuresInjected(), 0) << "the fixture must hit the -shm";
        EXPECT_FALSE(store->canSave());
        expectProgress(*store);
        // Fatal, because the next lines index the first entry.
        ASSERT_EQ(log.lines.size(), 1u) << "said once";
        EXPECT_EQ(log.lines[0].level, LogLevel::Error);
        EXPECT_NE(log.lines[0].text.find(folder.storeFile().string()), std::string::npos) << log.lines[0].text;
        // The session goes on in memory; nothing is acknowledged as saved.
        EXPECT_FALSE(store->setInt("Coins", 900));
        // The write is refused yet the new value is visible, unlike in a store that can still
        // save, where a failed write leaves the old one. The 900 lives only in memory: the
        // reopened store below reads 500.
        EXPECT_EQ(store->getInt("Coins"), 900);
        EXPECT_EQ(log.lines.size(), 1u);
    }
    vfs.disarm();
    EXPECT_TRUE(filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-").empty());
    // Compared before the next open, which is free to write to the file.
    EXPECT_EQ(readBytes(folder.storeFile()), before) << "the file is left as it was";
    // The next start, with room on the disk again, has the progress and saves again.
    LogCapture log;
    auto store = engine::openSqlitePrefStore(folder.path());
    EXPECT_TRUE(store->canSave());
    EXPECT_TRUE(log.lines.empty());
    expectProgress(*store);
}

TEST(PrefStoreFault, FullDiskOnEveryWriteFailsEachWriteAndKeepsTheOldValues) {
    TempFolder folder;
    saveProgress(folder.path());
    FaultVfs vfs;
    vfs.arm(IoCall::Write, 1, SQLITE_FULL, /*sticky=*/true);
    {
        auto store = engine::openSqlitePrefStore({.folder = folder.path(), .vfs = FaultVfs::kName});
        ASSERT_NE(store, nullptr);
        expectProgress(*store);
        // Capturing starts after the open, so the count below covers the two failed writes and
        // nothing the open logged.
        LogCapture log;
        EXPECT_FALSE(store->setInt("Coins", 900));
        EXPECT_FALSE(store->setString("PlayerName", "Bo"));
        // If the open itself already gave up saving, the two values went into memory and the old
        // ones are no longer expected. The checks inside hold only for a store that still writes
        // to its file.
        if (store->canSave()) {
            EXPECT_EQ(errorLines(log), 2) << "each failed write is reported";
            expectProgress(*store);
        }
    }
    vfs.disarm();
    EXPECT_TRUE(filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-").empty());
    auto store = engine::openSqlitePrefStore(folder.path());
    EXPECT_TRUE(store->canSave());
    expectProgress(*store);
}

TEST(PrefStoreFault, AFileThatOpensOnlyForReadingIsReadAndLeftAlone) {
    TempFolder folder;
    saveProgress(folder.path());
    const std::string before = readBytes(folder.storeFile());
    FaultVfs vfs;
    vfs.setReadOnlyFiles(true);
    {
        LogCapture log;
        auto store = engine::openSqlitePrefStore({.folder = folder.path(), .vfs = FaultVfs::kName});
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->canSave());
        expectProgress(*store);
        // Being unable to save is said once for the whole session, with no further line of any
        // level.
        EXPECT_EQ(log.lines.size(), 1u);
    }
    vfs.setReadOnlyFiles(false);
    EXPECT_TRUE(filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-").empty());
    EXPECT_EQ(readBytes(folder.storeFile()), before);
}

// ---------------------------------------------------------------------------------------------
// Permissions, as an ordinary user (root ignores permission bits, so root tests as "nobody")

// Runs `check` as an ordinary user that owns `folder`, and returns what it returned.
std::string asOrdinaryUser(const fs::path& folder, const std::function<std::string()>& check) {
    // Without root the permission bits already apply, so the check runs in place. Root needs a
    // child process, because dropping root for good would affect every later test in this one.
    if (geteuid() != 0) return check();
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(fds[0]);
        const uid_t nobody = 65534;
        std::error_code ec;
        // The recursive iterator yields only what is inside the folder, so the folder itself is
        // handed over separately. Any call that returns -1 makes the combined result nonzero.
        int failures = lchown(folder.c_str(), nobody, nobody);
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
            failures |= lchown(entry.path().c_str(), nobody, nobody);
        }
        // The order matters: once setuid() has dropped root, the process may no longer change its
        // groups. Clearing the supplementary groups keeps root's group rights from leaking into
        // the check.
        if (failures != 0 || setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) {
            const char message[] = "cannot become an ordinary user";
            (void)!write(fds[1], message, sizeof message - 1);
            _exit(1);
        }
        // Only this text reaches the parent. A test failure recorded in the child would be lost
        // with it, so a check has to return its findings as a string.
        const std::string result = check();
        (void)!write(fds[1], result.data(), result.size());
        // _exit() skips exit handlers and the flushing of output buffers copied by the fork, and
        // keeps the child from returning into the test and removing the parent's folder.
        _exit(0);
    }
    // The parent's own copy of the write end must go, or the read loop would never see the end of
    // the pipe.
    close(fds[1]);
    std::string result;
    char buffer[512];
    // Reads until the child's end closes. Draining the pipe before waitpid() matters: a child
    // blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

// What an open did: "saves|unsaved coins=N lines=N moved=N".
std::string openAndDescribe(const fs::path& folder) {
    LogCapture log;
    auto store = engine::openSqlitePrefStore(folder);
    std::string text = store->canSave() ? "saves" : "unsaved";
    // The fallback of -1 separates "nothing could be read" from a stored number; the unreadable
    // file gives coins=-1, the readable ones 500.
    text += " coins=" + std::to_string(store->getInt("Coins", -1));
    text += " lines=" + std::to_string(log.lines.size());
    text += " moved=" + std::to_string(filesStartingWith(folder, "prefs.sqlite3.corrupt-").size());
    return text;
}

TEST(PrefStoreFault, UnreadableReadOnlyFilesAndReadOnlyFoldersAreNeverMovedAside) {
    struct Case {
        const char* name;
        mode_t fileMode;
        mode_t folderMode;
        const char* expected;
    };
    // A folder with mode 0555 lets existing files be opened but no new ones be created, and SQLite
    // needs to create files beside the database to write. That is why even a writable file there
    // ends up unsaved.
    const Case cases[] = {
        {"unreadable file", 0, 0755, "unsaved coins=-1 lines=1 moved=0"},
        {"read-only file", 0444, 0755, "unsaved coins=500 lines=1 moved=0"},
        {"read-only folder", 0644, 0555, "unsaved coins=500 lines=1 moved=0"},
        {"read-only file in a read-only folder", 0444, 0555, "unsaved coins=500 lines=1 moved=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        saveProgress(folder.path());
        // Read before the mode changes, since mode 0 would stop an ordinary user from reading it
        // here as well.
        const std::string before = readBytes(folder.storeFile());
        ASSERT_EQ(chmod(folder.storeFile().c_str(), c.fileMode), 0);
        ASSERT_EQ(chmod(folder.path().c_str(), c.folderMode), 0);
        EXPECT_EQ(asOrdinaryUser(folder.path(), [&] { return openAndDescribe(folder.path()); }), c.expected);
        // The modes go back before the comparison and the final open, which must find a store it
        // can write to.
        chmod(folder.path().c_str(), 0755);
        chmod(folder.storeFile().c_str(), 0644);
        EXPECT_EQ(readBytes(folder.storeFile()), before);
        EXPECT_EQ(openAndDescribe(folder.path()), "saves coins=500 lines=0 moved=0") << "the next start saves again";
    }
}

// ---------------------------------------------------------------------------------------------
// Every failed call of a run of game writes

struct RunResult {
    int acknowledged = 0;
    int failed = 0;
};

// One run: open through the shim, the game writes, close; then reopen without faults and check.
RunResult runAndCheck(const fs::path& baseline, IoCall call, int nth, bool sticky) {
    RunResult result;
    TempFolder folder;
    // Every run starts from the same files, so the nth call falls at the same point as in the
    // counting run.
    for (const auto& entry : fs::directory_iterator(baseline)) fs::copy(entry.path(), folder.path() / entry.path().filename());
    // Per key: the value last acknowledged and the values tried since without acknowledgement.
    std::map<std::string, Value> acked(kProgress.begin(), kProgress.end());
    // A failed write may still have reached the disk, for instance when the data was written but
    // the sync after it failed. Such values are remembered as possible, not as wrong.
    std::map<std::string, std::vector<Value>> unacked;
    FaultVfs vfs;
    vfs.arm(call, nth, 0, sticky);
    {
        LogCapture log;
        auto store = engine::openSqlitePrefStore({.folder = folder.path(), .vfs = FaultVfs::kName});
        if (!store->canSave()) {
            EXPECT_EQ(errorLines(log), 1) << "a store that cannot save says so once";
            // A store that cannot save may miss values it could not read, but what it does return
            // must be right.
            for (const auto& [key, value] : kProgress) {
                const Value read = valueOf(*store, key);
                EXPECT_TRUE(!read || read == value) << key << " read as " << show(read);
            }
        } else {
            EXPECT_EQ(errorLines(log), 0) << joined(log);
            expectProgress(*store);
        }
        // The writes go on even if the store cannot save, so its refusals are counted as failures
        // too.
        for (const GameWrite& write : kGameWrites) {
            const Value old = valueOf(*store, write.key);
            // Cleared per write, so an error logged for an earlier one cannot pass as the report
            // for this one.
            log.lines.clear();
            const bool ok = apply(*store, write);
            if (ok) {
                ++result.acknowledged;
                acked[write.key] = write.value;
                // An acknowledged write settles the key: if 600 failed and 650 was then
                // acknowledged, 600 is no longer allowed after reopening.
                unacked[write.key].clear();
                EXPECT_EQ(show(valueOf(*store, write.key)), show(write.value));
            } else {
                ++result.failed;
                unacked[write.key].push_back(write.value);
                // Asked after the write, so a store that gave up saving during it is left out; it
                // may go on with the new value in memory.
                if (store->canSave()) {
                    EXPECT_GE(errorLines(log), 1) << "a failed write of " << write.key << " is reported";
                    EXPECT_EQ(show(valueOf(*store, write.key)), show(old)) << "the old value stays";
                }
            }
        }
    }
    vfs.disarm();
    EXPECT_TRUE(filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-").empty()) << "moved aside";
    LogCapture log;
    auto store = engine::openSqlitePrefStore(folder.path());
    EXPECT_TRUE(store->canSave());
    EXPECT_EQ(errorLines(log), 0);
    for (const auto& [key, value] : acked) {
        const Value read = valueOf(*store, key);
        bool allowed = read == value;
        // With Coins acknowledged at 600 and 650 failed since, the file may hold 600 or 650, while
        // 500 would be a lost write. For a deleted key the acknowledged value is empty and matches
        // a missing key.
        for (const Value& tried : unacked[key]) allowed = allowed || read == tried;
        EXPECT_TRUE(allowed) << key << ": acknowledged " << show(value) << ", reopened " << show(read);
    }
    prefs_test::RawDatabase raw(folder.storeFile());
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
    return result;
}

TEST(PrefStoreFault, EveryFailedCallOfARunOfGameWritesIsReportedAndLosesNothingAcknowledged) {
    TempFolder baseline;
    saveProgress(baseline.path());
    int runs = 0;
    int acknowledged = 0;
    int failed = 0;
    for (const IoCall call : prefs_test::kIoCalls) {
        // A clean run counts the calls of this kind; then each one fails in turn, once and for good.
        int total = 0;
        {
            TempFolder folder;
            for (const auto& entry : fs::directory_iterator(baseline.path())) {
                fs::copy(entry.path(), folder.path() / entry.path().filename());
            }
            FaultVfs vfs;
            // Armed with the kind alone, the shim lets every call through and only counts, as the
            // assertions on each write confirm.
            vfs.arm(call);
            {
                auto store = engine::openSqlitePrefStore({.folder = folder.path(), .vfs = FaultVfs::kName});
                ASSERT_TRUE(store->canSave());
                for (const GameWrite& write : kGameWrites) ASSERT_TRUE(apply(*store, write));
            }
            // Read after the store is closed, so the calls made by closing are counted and get
            // their turn to fail.
            total = vfs.calls(call);
        }
        for (const bool sticky : {false, true}) {
            // A total of 3 gives six runs: calls 1, 2 and 3 failing once each, then each of them
            // together with all later ones.
            for (int nth = 1; nth <= total; ++nth) {
                SCOPED_TRACE(std::string(prefs_test::nameOf(call)) + " " + std::to_string(nth) + " of " +
                             std::to_string(total) + (sticky ? " and every later one" : ""));
                const RunResult run = runAndCheck(baseline.path(), call, nth, sticky);
                ++runs;
                acknowledged += run.acknowledged;
                failed += run.failed;
                // Stops at the first bad run, whose trace names the call, instead of repeating the
                // same failure for the rest.
                if (HasFailure()) return;
            }
        }
    }
    // Guards the sweep itself: with no failed write, the handling of failures would not have been
    // exercised.
    EXPECT_GT(failed, 0);
    RecordProperty("runs", runs);
    RecordProperty("acknowledgedWrites", acknowledged);
    RecordProperty("failedWrites", failed);
    std::printf("fault runs: %d, acknowledged writes checked: %d, failed writes: %d\n", runs, acknowledged, failed);
}

} // namespace

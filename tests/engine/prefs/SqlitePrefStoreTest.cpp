// The SQLite store's own promises: what lands in the file and when, failed writes, bad files moved
// aside with their bytes intact, folders that cannot hold a store.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "PrefTestSupport.h"
#include "engine/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::PrefStore;
using prefs_test::filesStartingWith;
using prefs_test::LogCapture;
using prefs_test::RawDatabase;
using prefs_test::readBytes;
using prefs_test::TempFolder;
using prefs_test::writeBytes;

bool mentions(const std::string& text, const fs::path& path) { return text.find(path.string()) != std::string::npos; }

// ---------------------------------------------------------------------------------------------
// What lands in the file, and when

TEST(SqlitePrefStore, EveryWriteIsCommittedBeforeItReturns) {
    TempFolder folder;
    auto store = engine::openSqlitePrefStore(folder.path());
    ASSERT_NE(store, nullptr);
    RawDatabase outside(folder.storeFile());

    ASSERT_TRUE(store->setInt("Coins", 250));
    EXPECT_EQ(outside.text("SELECT value FROM prefs WHERE key = 'Coins'"), "250");
    ASSERT_TRUE(store->setString("Name", "Ranger"));
    EXPECT_EQ(outside.text("SELECT value FROM prefs WHERE key = 'Name'"), "Ranger");
    ASSERT_TRUE(store->deleteKey("Coins"));
    EXPECT_EQ(outside.text("SELECT count(*) FROM prefs WHERE key = 'Coins'"), "0");
    ASSERT_TRUE(store->deleteAll());
    EXPECT_EQ(outside.text("SELECT count(*) FROM prefs"), "0");
}

TEST(SqlitePrefStore, FileHoldsOneTypedRowPerKeyInWalMode) {
    TempFolder folder;
    {
        auto store = engine::openSqlitePrefStore(folder.path());
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->setInt("Coins", 7));
        ASSERT_TRUE(store->setString("Name", "12"));
        ASSERT_TRUE(store->setString("Swap", "text first"));
        ASSERT_TRUE(store->setInt("Swap", 3));
    }
    RawDatabase outside(folder.storeFile());
    EXPECT_EQ(outside.text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(outside.text("SELECT count(*) FROM prefs"), "3");
    EXPECT_EQ(outside.text("SELECT typeof(value) FROM prefs WHERE key = 'Coins'"), "integer");
    EXPECT_EQ(outside.text("SELECT typeof(value) FROM prefs WHERE key = 'Name'"), "text");
    EXPECT_EQ(outside.text("SELECT typeof(value) || ':' || value FROM prefs WHERE key = 'Swap'"), "integer:3");
}

TEST(SqlitePrefStore, ReadsComeFromTheCopyLoadedAtOpen) {
    TempFolder folder;
    auto store = engine::openSqlitePrefStore(folder.path());
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->setInt("Coins", 10));
    {
        RawDatabase outside(folder.storeFile());
        outside.exec("UPDATE prefs SET value = 999 WHERE key = 'Coins'");
        outside.exec("INSERT INTO prefs(key, value) VALUES('Sneaked', 1)");
    }
    EXPECT_EQ(store->getInt("Coins"), 10);
    EXPECT_FALSE(store->hasKey("Sneaked"));
    store.reset();
    store = engine::openSqlitePrefStore(folder.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("Coins"), 999) << "a reopened store loads the file";
    EXPECT_TRUE(store->hasKey("Sneaked"));
}

TEST(SqlitePrefStore, ReopenKeepsAMixedHistory) {
    TempFolder folder;
    {
        auto store = engine::openSqlitePrefStore(folder.path());
        ASSERT_NE(store, nullptr);
        for (int i = 0; i < 300; ++i) ASSERT_TRUE(store->setInt("Score" + std::to_string(i), i * 3));
        for (int i = 0; i < 300; i += 3) ASSERT_TRUE(store->deleteKey("Score" + std::to_string(i)));
        for (int i = 1; i < 300; i += 3) ASSERT_TRUE(store->setString("Score" + std::to_string(i), "s" + std::to_string(i)));
    }
    for (int round = 0; round < 2; ++round) {
        LogCapture log;
        auto store = engine::openSqlitePrefStore(folder.path());
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(log.lines.empty());
        for (int i = 0; i < 300; ++i) {
            const std::string key = "Score" + std::to_string(i);
            switch (i % 3) {
            case 0: EXPECT_FALSE(store->hasKey(key)) << key; break;
            case 1: EXPECT_EQ(store->getString(key), "s" + std::to_string(i)) << key; break;
            default: EXPECT_EQ(store->getInt(key, -1), i * 3) << key; break;
            }
        }
    }
}

TEST(SqlitePrefStore, RowsOfForeignTypesReadAsMissingWithAWarning) {
    TempFolder folder;
    {
        auto store = engine::openSqlitePrefStore(folder.path());
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->setInt("Good", 1));
    }
    {
        RawDatabase outside(folder.storeFile());
        outside.exec("INSERT INTO prefs(key, value) VALUES('Real', 2.5), ('Huge', 9000000000), ('Blob', x'00ff')");
    }
    LogCapture log;
    auto store = engine::openSqlitePrefStore(folder.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("Good"), 1);
    for (const char* key : {"Real", "Huge", "Blob"}) {
        EXPECT_FALSE(store->hasKey(key)) << key;
        const auto line = std::find_if(log.lines.begin(), log.lines.end(), [&](const prefs_test::LogEntry& entry) {
            return entry.level == LogLevel::Warning && entry.text.find(std::string("'") + key + "'") != std::string::npos;
        });
        EXPECT_NE(line, log.lines.end()) << "no warning names key " << key;
    }
    EXPECT_EQ(log.lines.size(), 3u);
    // Such a row is replaced by the next set, and deleteAll clears it from the file too.
    ASSERT_TRUE(store->setInt("Huge", 5));
    ASSERT_TRUE(store->deleteAll());
    RawDatabase outside(folder.storeFile());
    EXPECT_EQ(outside.text("SELECT count(*) FROM prefs"), "0");
}

// ---------------------------------------------------------------------------------------------
// Writes that fail

// Another connection holds the write lock, as a second copy of the game would mid-write.
class LockedStore : public ::testing::Test {
protected:
    void SetUp() override {
        m_store = engine::openSqlitePrefStore({.folder = m_folder.path(), .busyTimeoutMs = 0});
        ASSERT_NE(m_store, nullptr);
        ASSERT_TRUE(m_store->setInt("Coins", 1));
        ASSERT_TRUE(m_store->setString("Name", "old"));
        m_locker = std::make_unique<RawDatabase>(m_folder.storeFile());
        m_locker->exec("BEGIN IMMEDIATE");
    }
    void unlock() { m_locker->exec("ROLLBACK"); }

    TempFolder m_folder;
    std::unique_ptr<PrefStore> m_store;
    std::unique_ptr<RawDatabase> m_locker;
};

TEST_F(LockedStore, FailedWritesReturnFalseLogAndKeepTheOldValues) {
    struct Case {
        const char* name;
        std::function<bool(PrefStore&)> write;
        const char* loggedKey;
    };
    const Case cases[] = {
        {"setInt", [](PrefStore& s) { return s.setInt("Coins", 2); }, "'Coins'"},
        {"setInt over text", [](PrefStore& s) { return s.setInt("Name", 2); }, "'Name'"},
        {"setString", [](PrefStore& s) { return s.setString("Name", "new"); }, "'Name'"},
        {"setString new key", [](PrefStore& s) { return s.setString("Fresh", "x"); }, "'Fresh'"},
        {"deleteKey", [](PrefStore& s) { return s.deleteKey("Coins"); }, "'Coins'"},
        {"deleteAll", [](PrefStore& s) { return s.deleteAll(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(c.write(*m_store));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::Error);
        EXPECT_TRUE(mentions(log.lines[0].text, m_folder.storeFile())) << log.lines[0].text;
        if (c.loggedKey) {
            EXPECT_NE(log.lines[0].text.find(c.loggedKey), std::string::npos) << log.lines[0].text;
        }
        EXPECT_EQ(m_store->getInt("Coins"), 1);
        EXPECT_EQ(m_store->getString("Name"), "old");
        EXPECT_FALSE(m_store->hasKey("Fresh"));
    }
}

TEST_F(LockedStore, WritesThatChangeNothingNeedNoLock) {
    LogCapture log;
    EXPECT_TRUE(m_store->setInt("Coins", 1));
    EXPECT_TRUE(m_store->setString("Name", "old"));
    EXPECT_TRUE(m_store->deleteKey("NeverSet"));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(LockedStore, WritesWorkAgainOnceTheLockIsGone) {
    {
        LogCapture log;
        ASSERT_FALSE(m_store->setInt("Coins", 2));
    }
    unlock();
    ASSERT_TRUE(m_store->setInt("Coins", 3));
    ASSERT_TRUE(m_store->setString("Name", "new"));
    m_store.reset();
    m_store = engine::openSqlitePrefStore(m_folder.path());
    ASSERT_NE(m_store, nullptr);
    EXPECT_EQ(m_store->getInt("Coins"), 3);
    EXPECT_EQ(m_store->getString("Name"), "new");
}

// ---------------------------------------------------------------------------------------------
// Bad store files are moved aside, bytes intact

// Returns the bytes of a real store with enough keys to span many pages.
std::string bytesOfAValidStore(size_t keys) {
    TempFolder scratch;
    {
        auto store = engine::openSqlitePrefStore(scratch.path());
        if (!store) return {};
        for (size_t i = 0; i < keys; ++i) store->setString("Key" + std::to_string(i), std::string(600, 'v'));
    }
    return readBytes(scratch.storeFile());
}

struct BadFile {
    const char* name;
    // Puts the bad store in place at `file`; returns false when it cannot be made here.
    std::function<void(const fs::path& file)> make;
};

std::string seededGarbage(size_t size) {
    std::mt19937 random(1234);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

const BadFile kBadFiles[] = {
    {"GarbageBytes", [](const fs::path& file) { writeBytes(file, seededGarbage(8192)); }},
    {"TextFile", [](const fs::path& file) { writeBytes(file, "Coins=100\nName=Ranger\n"); }},
    {"TruncatedInsideTheHeader",
     [](const fs::path& file) { writeBytes(file, bytesOfAValidStore(20).substr(0, 60)); }},
    {"TruncatedBody",
     [](const fs::path& file) {
         const std::string whole = bytesOfAValidStore(300);
         ASSERT_GT(whole.size(), 8 * 4096u);
         writeBytes(file, whole.substr(0, whole.size() / 2));
     }},
    {"FailsItsIntegrityCheck",
     [](const fs::path& file) {
         std::string bytes = bytesOfAValidStore(300);
         ASSERT_GT(bytes.size(), 8 * 4096u);
         // Smash the header of a b-tree page in the middle; the file header stays valid.
         const size_t page = 4096 * (bytes.size() / 4096 / 2);
         std::fill(bytes.begin() + static_cast<long>(page), bytes.begin() + static_cast<long>(page) + 12, '\xff');
         writeBytes(file, bytes);
         RawDatabase check(file);
         ASSERT_NE(check.text("PRAGMA quick_check"), "ok") << "the fixture must fail the check";
         ASSERT_NE(check.text("PRAGMA quick_check"), "");
     }},
    {"AnotherProgramsDatabase",
     [](const fs::path& file) {
         RawDatabase other(file);
         other.exec("CREATE TABLE songs(title TEXT, plays INTEGER); INSERT INTO songs VALUES('a', 1)");
     }},
    {"UnsupportedFileFormat",
     [](const fs::path& file) {
         // A header that announces a schema format SQLite cannot read (found by fuzzing).
         std::string bytes = bytesOfAValidStore(10);
         ASSERT_GT(bytes.size(), 48u);
         bytes[47] = 0x05; // schema format 5 (SQLite reads 1..4)
         writeBytes(file, bytes);
     }},
    {"Directory",
     [](const fs::path& file) {
         fs::create_directory(file);
         writeBytes(file / "inside.txt", "kept");
     }},
};

// What a path holds: a file's bytes, or a folder's listing with each file's bytes.
std::string contentsOf(const fs::path& path) {
    if (!fs::is_directory(path)) return readBytes(path);
    std::string listing = "dir:";
    for (const auto& entry : fs::directory_iterator(path)) {
        listing += entry.path().filename().string() + "=" + readBytes(entry.path()) + ";";
    }
    return listing;
}

void PrintTo(const BadFile& badFile, std::ostream* out) { *out << badFile.name; }

class BadStoreFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadStoreFile, IsMovedAsideWithOneLineAndAFreshStoreStarts) {
    TempFolder folder;
    const fs::path file = folder.storeFile();
    GetParam().make(file);
    if (HasFatalFailure()) return;
    const std::string before = contentsOf(file);

    std::unique_ptr<PrefStore> store;
    {
        LogCapture log;
        store = engine::openSqlitePrefStore(folder.path());
        ASSERT_NE(store, nullptr);
        const auto moved = filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-");
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(contentsOf(moved[0]), before) << "the old file's bytes are kept at " << moved[0];

        ASSERT_EQ(log.lines.size(), 1u);
        const std::string& line = log.lines[0].text;
        EXPECT_EQ(log.lines[0].level, LogLevel::Error);
        EXPECT_TRUE(mentions(line, file)) << line;
        EXPECT_TRUE(mentions(line, moved[0])) << line;
        const std::string stamp = moved[0].filename().string().substr(std::string("prefs.sqlite3.corrupt-").size());
        EXPECT_NEAR(std::stoll(stamp), static_cast<long long>(std::time(nullptr)), 60) << "Unix time in the name";
    }

    // The fresh store is empty, takes writes and is a sound file from now on.
    EXPECT_FALSE(store->hasKey("Coins"));
    EXPECT_FALSE(store->hasKey("Key1"));
    ASSERT_TRUE(store->setInt("Coins", 12));
    store.reset();
    LogCapture log;
    store = engine::openSqlitePrefStore(folder.path());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(store->getInt("Coins"), 12);
    EXPECT_EQ(filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadStoreFile, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& param) { return std::string(param.param.name); });

TEST(SqlitePrefStoreBadFile, CompanionFilesMoveWithIt) {
    TempFolder folder;
    const fs::path file = folder.storeFile();
    writeBytes(file, std::string(4096, 'g'));
    writeBytes(fs::path(file.string() + "-wal"), "old write-ahead log");
    writeBytes(fs::path(file.string() + "-shm"), std::string(64, 's'));

    LogCapture log;
    auto store = engine::openSqlitePrefStore(folder.path());
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    std::vector<fs::path> moved = filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-");
    std::sort(moved.begin(), moved.end());
    ASSERT_EQ(moved.size(), 3u);
    const fs::path target = moved[0];
    EXPECT_EQ(moved[1], fs::path(target.string() + "-shm"));
    EXPECT_EQ(moved[2], fs::path(target.string() + "-wal"));
    EXPECT_EQ(readBytes(target), std::string(4096, 'g'));
    EXPECT_EQ(readBytes(moved[2]), "old write-ahead log");
    // The -shm is SQLite's index of the -wal, rebuilt from it whenever the file is opened: it
    // moves along, but its bytes are SQLite's to rewrite.
    EXPECT_TRUE(mentions(log.lines[0].text, file)) << log.lines[0].text;
    EXPECT_TRUE(mentions(log.lines[0].text, target)) << log.lines[0].text;

    ASSERT_TRUE(store->setInt("Coins", 4));
    store.reset();
    store = engine::openSqlitePrefStore(folder.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("Coins"), 4);
}

TEST(SqlitePrefStoreBadFile, AWriteAheadLogWithoutItsDatabaseIsMovedAsideNotDropped) {
    // SQLite itself would delete a -wal whose database file is gone.
    TempFolder folder;
    const fs::path wal(folder.storeFile().string() + "-wal");
    writeBytes(wal, "frames of a lost database");

    LogCapture log;
    auto store = engine::openSqlitePrefStore(folder.path());
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    const auto moved = filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(moved[0].string().ends_with("-wal"));
    EXPECT_EQ(readBytes(moved[0]), "frames of a lost database");
    EXPECT_TRUE(mentions(log.lines[0].text, folder.storeFile())) << log.lines[0].text;
}

TEST(SqlitePrefStoreBadFile, TakenNamesAreNeverOverwritten) {
    TempFolder folder;
    const fs::path file = folder.storeFile();
    // Occupy the plain name for every second the test could run in.
    const long long now = static_cast<long long>(std::time(nullptr));
    for (long long t = now - 2; t <= now + 30; ++t) {
        writeBytes(fs::path(file.string() + ".corrupt-" + std::to_string(t)), "earlier " + std::to_string(t));
    }
    writeBytes(file, "second bad file");

    LogCapture log;
    auto store = engine::openSqlitePrefStore(folder.path());
    ASSERT_NE(store, nullptr);
    for (long long t = now - 2; t <= now + 30; ++t) {
        EXPECT_EQ(readBytes(fs::path(file.string() + ".corrupt-" + std::to_string(t))), "earlier " + std::to_string(t));
    }
    const auto moved = filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-");
    ASSERT_EQ(moved.size(), 34u);
    const auto fresh = std::find_if(moved.begin(), moved.end(), [](const fs::path& p) { return p.string().ends_with("-1"); });
    ASSERT_NE(fresh, moved.end());
    EXPECT_EQ(readBytes(*fresh), "second bad file");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(mentions(log.lines[0].text, *fresh)) << log.lines[0].text;
}

TEST(SqlitePrefStoreBadFile, EmptyFileIsAFreshStoreWithNothingToMove) {
    TempFolder folder;
    writeBytes(folder.storeFile(), "");
    LogCapture log;
    auto store = engine::openSqlitePrefStore(folder.path());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-").empty());
    EXPECT_TRUE(store->setInt("Coins", 1));
}

// Unreadable and read-only files are faults around the file, not verdicts: PrefStoreFaultTest.

// ---------------------------------------------------------------------------------------------
// Folders that cannot hold a store

TEST(SqlitePrefStoreFolder, IsCreatedWithItsParents) {
    TempFolder folder;
    const fs::path nested = folder.path() / "a" / "b" / "wildscope";
    auto store = engine::openSqlitePrefStore(nested);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->setInt("Coins", 1));
    EXPECT_TRUE(fs::is_regular_file(nested / "prefs.sqlite3"));
}

TEST(SqlitePrefStoreFolder, ThatCannotBeCreatedGivesAStoreThatCannotSaveAndALogLine) {
    TempFolder folder;
    writeBytes(folder.path() / "plain-file", "not a folder");
    const fs::path cases[] = {folder.path() / "plain-file", folder.path() / "plain-file" / "wildscope", fs::path()};
    for (const fs::path& target : cases) {
        SCOPED_TRACE(target.string());
        LogCapture log;
        auto store = engine::openSqlitePrefStore(target);
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->canSave());
        EXPECT_FALSE(store->setInt("Coins", 3)) << "nothing is acknowledged";
        EXPECT_EQ(store->getInt("Coins"), 3) << "the session runs on in memory";
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::Error);
        if (!target.empty()) {
            EXPECT_TRUE(mentions(log.lines[0].text, target)) << log.lines[0].text;
        }
    }
    EXPECT_EQ(readBytes(folder.path() / "plain-file"), "not a folder");
}

TEST(SqlitePrefStoreFolder, ThatRefusesNewFilesGivesAStoreThatCannotSaveAndALogLine) {
    // /proc/self is a folder that takes no new files, not even from root.
    const fs::path folder = "/proc/self";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no /proc here";
    LogCapture log;
    auto store = engine::openSqlitePrefStore(folder);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->canSave());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_TRUE(mentions(log.lines[0].text, folder / "prefs.sqlite3")) << log.lines[0].text;
}

} // namespace

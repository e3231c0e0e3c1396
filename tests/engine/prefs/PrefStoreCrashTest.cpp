// Crash safety: a child process writes to the store and reports every write that returned true
// over a pipe; the parent kills it with SIGKILL at a seeded random moment (while opening, between
// writes, in the middle of a commit) and then checks that the store opens cleanly and holds every
// acknowledged write, and nothing that was never written.
//
// The writes follow a fixed sequence (sets of both types, type changes, deletes, the odd delete
// of everything), also applied to a memory store that serves as the model. In every third round a
// second process opens the store while the writer runs, as a second copy of the game would; it
// must never disturb the file. After each round the file must pass SQLite's integrity check.
//
// 200 rounds in CI; WILDSCOPE_CRASH_ROUNDS sets another count (`make crash-test` runs 2,000).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "PrefTestSupport.h"
#include "engine/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefStore;

constexpr int kDefaultRounds = 200;

int roundCount() {
    const char* text = std::getenv("WILDSCOPE_CRASH_ROUNDS");
    const int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : kDefaultRounds;
}
constexpr int kMaxAcksBeforeKill = 12;   // the kill comes after 0..this many acknowledged writes,
constexpr int kMaxExtraDelayUs = 3000;   // plus 0..this many microseconds
constexpr std::uint32_t kSeed = 20240611;

std::string keyName(int index) { return "k" + std::to_string(index); }

// Write number `index` of the sequence.
bool applyWrite(PrefStore& store, int index) {
    if (index % 97 == 96) return store.deleteAll();
    if (index % 5 == 4) return store.deleteKey(keyName(index - 2));
    if (index % 4 == 2) return store.setInt(keyName(index - 1), -index); // replaces a text value
    if (index % 2 == 1) return store.setString(keyName(index), "text " + std::to_string(index) + std::string(index % 64, 'x'));
    return store.setInt(keyName(index), index * 7);
}

// The child: opens the store, writes from `first` on, acknowledges each durable write. Never returns.
[[noreturn]] void runWriter(const fs::path& folder, int first, int ackFd) {
    auto store = engine::openSqlitePrefStore(folder);
    if (!store->canSave()) _exit(2);
    for (int index = first;; ++index) {
        if (!applyWrite(*store, index)) _exit(3);
        const auto ack = static_cast<std::uint32_t>(index);
        if (write(ackFd, &ack, sizeof ack) != static_cast<ssize_t>(sizeof ack)) _exit(4);
    }
}

// The second copy: opens the store while the writer runs, reads, closes. Never returns.
[[noreturn]] void runSecondOpener(const fs::path& folder) {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    auto store = engine::openSqlitePrefStore({.folder = folder, .busyTimeoutMs = 200});
    (void)store->hasKey(keyName(0));
    _exit(store->canSave() ? 0 : 10);
}

// First difference between the two stores over keys k0..k<lastIndex>, or "" when they agree.
std::string firstDifference(const PrefStore& expected, const PrefStore& actual, int lastIndex) {
    for (int index = 0; index <= lastIndex; ++index) {
        const std::string key = keyName(index);
        const bool has = expected.hasKey(key);
        const int number = expected.getInt(key, INT_MIN);
        const std::string text = expected.getString(key, "\x01missing");
        if (actual.hasKey(key) != has || actual.getInt(key, INT_MIN) != number ||
            actual.getString(key, "\x01missing") != text) {
            return key + ": expected " + (has ? "'" + text + "'/" + std::to_string(number) : "no key") + ", found " +
                   (actual.hasKey(key) ? "'" + actual.getString(key) + "'/" + std::to_string(actual.getInt(key)) : "no key");
        }
    }
    return {};
}

int keyCount(const PrefStore& store, int lastIndex) {
    int count = 0;
    for (int index = 0; index <= lastIndex; ++index) count += store.hasKey(keyName(index)) ? 1 : 0;
    return count;
}

bool readAck(int fd, std::uint32_t& ack) {
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&ack);
    while (got < sizeof ack) {
        const ssize_t n = read(fd, bytes + got, sizeof ack - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

TEST(PrefStoreCrash, EveryAcknowledgedWriteSurvivesSigkill) {
    prefs_test::TempFolder folder;
    std::mt19937 random(kSeed);
    auto model = engine::makeMemoryPrefStore();
    int applied = 0; // writes in the store (and in the model) so far
    int kills = 0;
    int inFlightCommitted = 0; // kills that landed after a commit, before its acknowledgement
    long long writesChecked = 0; // acknowledged writes whose keys were compared after a kill
    int secondOpeners = 0, secondOpenersUnsaved = 0;
    const int rounds = roundCount();

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " (seed " + std::to_string(kSeed) + ")");
        const int acksBeforeKill = static_cast<int>(random() % (kMaxAcksBeforeKill + 1));
        const int extraDelayUs = static_cast<int>(random() % (kMaxExtraDelayUs + 1));

        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        // No store is open in this process here: a connection must never cross a fork.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            runWriter(folder.path(), applied, fds[1]);
        }
        close(fds[1]);
        pid_t second = -1;
        if (round % 3 == 2) {
            second = fork();
            ASSERT_GE(second, 0);
            if (second == 0) runSecondOpener(folder.path());
        }

        int acknowledged = applied;
        bool inOrder = true;
        std::uint32_t ack = 0;
        while (acknowledged - applied < acksBeforeKill && readAck(fds[0], ack)) {
            inOrder = inOrder && static_cast<int>(ack) == acknowledged;
            ++acknowledged;
        }
        // Not a timing check: the pause only spreads the kill over different points of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(extraDelayUs));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Acknowledgements sent before the kill are still in the pipe.
        while (readAck(fds[0], ack)) {
            inOrder = inOrder && static_cast<int>(ack) == acknowledged;
            ++acknowledged;
        }
        close(fds[0]);
        ASSERT_TRUE(inOrder) << "acknowledgements out of order";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own with status " << status;
        ++kills;
        if (second > 0) {
            int secondStatus = 0;
            ASSERT_EQ(waitpid(second, &secondStatus, 0), second);
            ASSERT_TRUE(WIFEXITED(secondStatus)) << "the second copy crashed: status " << secondStatus;
            ++secondOpeners;
            // A store locked by the writer while it had to be set up runs unsaved: allowed, said once.
            if (WEXITSTATUS(secondStatus) == 10) ++secondOpenersUnsaved;
            else ASSERT_EQ(WEXITSTATUS(secondStatus), 0);
        }

        for (; applied < acknowledged; ++applied) ASSERT_TRUE(applyWrite(*model, applied));
        prefs_test::LogCapture log;
        {
            auto store = engine::openSqlitePrefStore(folder.path());
            ASSERT_TRUE(store->canSave());
            // The write in flight at the kill may have committed without its acknowledgement.
            std::string difference = firstDifference(*model, *store, applied + 1);
            if (!difference.empty()) {
                ASSERT_TRUE(applyWrite(*model, applied));
                ++applied;
                ++inFlightCommitted;
                const std::string withInFlight = firstDifference(*model, *store, applied + 1);
                ASSERT_EQ(withInFlight, "") << "after " << acknowledged << " acknowledged writes: " << difference;
            }
        }
        ASSERT_TRUE(log.lines.empty()) << log.lines.front().text;
        writesChecked += applied;
        ASSERT_TRUE(prefs_test::filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-").empty()) << "moved aside";
        prefs_test::RawDatabase raw(folder.storeFile());
        ASSERT_EQ(raw.text("PRAGMA integrity_check"), "ok");
        ASSERT_EQ(raw.text("SELECT count(*) FROM prefs"), std::to_string(keyCount(*model, applied + 1)))
            << "the file holds rows that were never written";
    }
    EXPECT_EQ(kills, rounds);
    EXPECT_GT(applied, rounds) << "the writer should get through writes between kills";
    EXPECT_TRUE(prefs_test::filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-").empty());
    RecordProperty("writes", applied);
    RecordProperty("inFlightCommitted", inFlightCommitted);
    std::printf("crash rounds: %d, SIGKILLs: %d, acknowledged writes: %d (in flight and committed: %d), "
                "acknowledged writes checked after kills: %lld, second copies opened: %d (%d ran unsaved), lost: 0\n",
                rounds, kills, applied, inFlightCommitted, writesChecked, secondOpeners, secondOpenersUnsaved);
}

} // namespace

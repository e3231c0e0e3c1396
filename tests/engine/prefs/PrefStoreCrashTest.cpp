// Crash safety: a child process writes to the store and reports every write that returned true
// over a pipe; the parent kills it with SIGKILL at a seeded random moment (while opening, between
// writes, in the middle of a commit) and then checks that the store opens cleanly and holds every
// acknowledged write, and nothing that was never written.
//
// The writes follow a fixed sequence (sets of both types, type changes, deletes, the odd delete
// of everything), also applied to a memory store that serves as the model.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

constexpr int kRounds = 200;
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

    for (int round = 0; round < kRounds; ++round) {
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
        ASSERT_TRUE(log.lines().empty()) << log.lines().front().text;
        prefs_test::RawDatabase raw(folder.storeFile());
        ASSERT_EQ(raw.text("SELECT count(*) FROM prefs"), std::to_string(keyCount(*model, applied + 1)))
            << "the file holds rows that were never written";
    }
    EXPECT_EQ(kills, kRounds);
    EXPECT_GT(applied, kRounds) << "the writer should get through writes between kills";
    EXPECT_TRUE(prefs_test::filesStartingWith(folder.path(), "prefs.sqlite3.corrupt-").empty());
    RecordProperty("writes", applied);
    RecordProperty("inFlightCommitted", inFlightCommitted);
}

} // namespace

// Preference store speed: a read (goal: at most 30 ns) and a durable write (median reported).
// Build in Release; the store lives in a temporary folder under /tmp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = "/tmp/wildscope-prefs-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern.data())) m_path = made;
    }
    ~BenchFolder() {
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// A store shaped like a played-in save: a few hundred keys of both types.
std::unique_ptr<engine::PrefStore> openFilledStore(const BenchFolder& folder) {
    auto store = engine::openSqlitePrefStore(folder.path());
    if (!store) return nullptr;
    for (int i = 0; i < 150; ++i) store->setInt("Weapons" + std::to_string(i), i);
    for (int i = 0; i < 50; ++i) store->setString("Animal" + std::to_string(i) + "Name", "name " + std::to_string(i));
    store->setInt("Coins", 1250);
    store->setString("PlayerName", "Ranger");
    return store;
}

void BM_PrefReadInt(benchmark::State& state) {
    BenchFolder folder;
    auto store = openFilledStore(folder);
    if (!store) return state.SkipWithError("cannot open a store in /tmp");
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt("Coins"));
}
BENCHMARK(BM_PrefReadInt);

void BM_PrefReadMissingKey(benchmark::State& state) {
    BenchFolder folder;
    auto store = openFilledStore(folder);
    if (!store) return state.SkipWithError("cannot open a store in /tmp");
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt("Weapons1000", -1));
}
BENCHMARK(BM_PrefReadMissingKey);

void BM_PrefHasKey(benchmark::State& state) {
    BenchFolder folder;
    auto store = openFilledStore(folder);
    if (!store) return state.SkipWithError("cannot open a store in /tmp");
    for (auto _ : state) benchmark::DoNotOptimize(store->hasKey("Weapons42"));
}
BENCHMARK(BM_PrefHasKey);

// getString returns a copy; short texts stay in the string's own buffer.
void BM_PrefReadString(benchmark::State& state) {
    BenchFolder folder;
    auto store = openFilledStore(folder);
    if (!store) return state.SkipWithError("cannot open a store in /tmp");
    for (auto _ : state) benchmark::DoNotOptimize(store->getString("PlayerName"));
}
BENCHMARK(BM_PrefReadString);

// One durable write: a committed transaction, flushed to disk. Each iteration changes the value
// (a set of the value a key already holds is skipped). Reports the median and 90th percentile.
template <class Write> void measureDurableWrites(benchmark::State& state, Write write) {
    BenchFolder folder;
    auto store = openFilledStore(folder);
    if (!store) return state.SkipWithError("cannot open a store in /tmp");
    std::vector<double> seconds;
    int counter = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = write(*store, ++counter);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (!ok) return state.SkipWithError("a write failed");
        state.SetIterationTime(elapsed.count());
        seconds.push_back(elapsed.count());
    }
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_us"] = seconds[seconds.size() / 2] * 1e6;
    state.counters["p90_us"] = seconds[seconds.size() * 9 / 10] * 1e6;
}

void BM_PrefDurableWriteInt(benchmark::State& state) {
    measureDurableWrites(state, [](engine::PrefStore& store, int i) { return store.setInt("Coins", i); });
}
BENCHMARK(BM_PrefDurableWriteInt)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PrefDurableWriteString(benchmark::State& state) {
    measureDurableWrites(state, [](engine::PrefStore& store, int i) {
        return store.setString("PlayerName", "Ranger " + std::to_string(i));
    });
}
BENCHMARK(BM_PrefDurableWriteString)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

// Frame dispatch and scheduler costs.
//   bench_core --benchmark_filter=Update     per-component update dispatch
//   bench_core --benchmark_filter=Routines   waiting routines of which some fall due each frame
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

class Counter : public Behaviour {
public:
    int* total = nullptr;
    void update() override { ++*total; }
};

// One frame with N live components that each do a trivial update.
void BM_UpdateDispatch(benchmark::State& state) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    int total = 0;
    for (int i = 0; i < n; ++i) {
        GameObject& o = engine.activeScene().createObject("C");
        o.addComponent<Counter>().total = &total;
    }
    engine.step(0.016f); // starts
    for (auto _ : state) engine.step(0.01f); // below one fixed step per frame, as a 100 Hz frame
    benchmark::DoNotOptimize(total);
    // Seconds per component per frame (printed with an SI prefix: "7.5n" is 7.5 ns).
    state.counters["per_component"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000);

Routine sleeper() {
    for (;;) co_await seconds(1e6f);
}
Routine ticker() {
    for (;;) co_await seconds(0.01f);
}

// 10,000 routines in all, `due` of them wake every frame; the rest sleep.
void BM_RoutinesDue(benchmark::State& state) {
    Engine engine;
    const int due = static_cast<int>(state.range(0));
    const int total = static_cast<int>(state.range(1));
    struct Host : Behaviour {};
    Host& host = engine.activeScene().createObject("Host").addComponent<Host>();
    for (int i = 0; i < total - due; ++i) host.startRoutine(sleeper());
    for (int i = 0; i < due; ++i) host.startRoutine(ticker());
    engine.step(0.01f);
    for (auto _ : state) engine.step(0.01f);
    state.counters["routines"] = total;
    state.counters["due_per_frame"] = due;
}
BENCHMARK(BM_RoutinesDue)->Args({100, 10000})->Args({100, 100000})->Args({1000, 10000})->Unit(benchmark::kMicrosecond);

} // namespace

// Clocks, fixed steps, timer calls and routines, all by stepping frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Long enough for five fixed steps per frame and below the 1/3 s clamp, so n frames advance the
// unscaled game clock by n tenths of a second.
constexpr float kFrame = 0.1f;

class Ticker : public Behaviour {
public:
    std::vector<std::string> calls;
    std::vector<double> times;
    // invoke, invokeRepeating and startRoutine find their targets by the names registered here; a
    // name that is not registered is logged and does nothing.
    Ticker() {
        registerOp("Ping", [this] { note("Ping"); });
        registerOp("Pong", [this] { note("Pong"); });
        // Cancels its own repeating timer while that timer's call is still running.
        registerOp("SelfCancel", [this] {
            note("SelfCancel");
            cancelInvoke("SelfCancel");
        });
        // Each start calls the function again and gets a new coroutine, so several "Wait" routines
        // can run side by side.
        registerRoutine("Wait", [this] { return waitRoutine(); });
    }
    // Pushes to both vectors together, so calls[i] was made at game time times[i].
    void note(const char* what) {
        calls.push_back(what);
        times.push_back(engine().clock().time());
    }
    // Runs up to the co_await when started, then sleeps for one second of game time before it
    // records the end.
    Routine waitRoutine() {
        note("wait-begin");
        co_await seconds(1.0f);
        note("wait-end");
    }
};

class TimeTest : public ::testing::Test {
protected:
    Engine engine;
    // Declared after engine because members are initialised in declaration order and this one
    // needs the engine. The active scene is usable without any load.
    Ticker& ticker = engine.activeScene().createObject("T").addComponent<Ticker>();
};

TEST_F(TimeTest, FrameTimeIsClampedAndScaledAndFixedStepsAccumulate) {
    struct FixedCounter : Component {
        int count = 0;
        void fixedUpdate() override { ++count; }
    };
    auto& counter = engine.activeScene().createObject("F").addComponent<FixedCounter>();
    // Five steps in 0.1 s put the fixed step at 0.02 s.
    engine.step(0.1f); // started in the start pass, then five fixed steps
    EXPECT_EQ(counter.count, 5);
    EXPECT_FLOAT_EQ(engine.clock().deltaTime(), 0.1f);
    // 1/3 s holds 16 whole steps of 0.02 s, which is 0.32 s; the remaining 0.013 s or so waits for
    // the next frame.
    engine.step(1.0f); // clamped to 1/3 s: 16 steps, remainder carried
    EXPECT_FLOAT_EQ(engine.clock().unscaledDeltaTime(), 1.0f / 3.0f);
    EXPECT_EQ(counter.count, 5 + 16);

    engine.clock().setTimeScale(0.5f);
    engine.step(0.1f);
    EXPECT_FLOAT_EQ(engine.clock().deltaTime(), 0.05f);

    // Reset only after the half-speed frame, which adds fixed steps of its own.
    counter.count = 0;
    engine.clock().setTimeScale(0);
    const double gameTime = engine.clock().time();
    const double realTime = engine.clock().realTime();
    engine.run(10, 0.1f);
    EXPECT_EQ(counter.count, 0);
    EXPECT_DOUBLE_EQ(engine.clock().time(), gameTime);
    // Ten frames of 0.1 s add up to 1 s of real time. The tolerance covers the error of adding
    // 0.1f repeatedly.
    EXPECT_NEAR(engine.clock().realTime(), realTime + 1.0, 1e-6);
}

TEST_F(TimeTest, OneShotAndRepeatingTimerCallsRunOnTheGameClock) {
    // Frames end at multiples of 0.1 s, so a call due at 0.35 runs in the frame that reaches 0.4.
    ticker.invoke("Ping", 0.35f);
    // First after 0.2 s, then every 0.5 s: due at 0.2, 0.7 and 1.2.
    ticker.invokeRepeating("Pong", 0.2f, 0.5f);
    EXPECT_TRUE(ticker.isInvoking("Ping"));
    engine.run(3, kFrame); // t = 0.3
    EXPECT_EQ(ticker.calls, (std::vector<std::string>{"Pong"}));
    engine.step(kFrame); // t = 0.4
    EXPECT_EQ(ticker.calls.back(), "Ping");
    EXPECT_FALSE(ticker.isInvoking("Ping"));
    engine.run(6, kFrame); // t = 1.0: Pong at 0.2, 0.7
    EXPECT_EQ(std::count(ticker.calls.begin(), ticker.calls.end(), "Pong"), 2);

    // Paused: nothing falls due, however long the real time.
    engine.clock().setTimeScale(0);
    engine.run(50, kFrame);
    EXPECT_EQ(std::count(ticker.calls.begin(), ticker.calls.end(), "Pong"), 2);
    engine.clock().setTimeScale(1);
    engine.run(3, kFrame); // t = 1.3: 1.2 is due
    EXPECT_EQ(std::count(ticker.calls.begin(), ticker.calls.end(), "Pong"), 3);

    ticker.cancelInvoke("Pong");
    engine.run(20, kFrame);
    EXPECT_EQ(std::count(ticker.calls.begin(), ticker.calls.end(), "Pong"), 3);
    // Without a name it asks about all timers of the behaviour: Ping was used up by its single
    // call and Pong was cancelled.
    EXPECT_FALSE(ticker.isInvoking());
}

TEST_F(TimeTest, ZeroDelayRunsNextFrameAndARepeatingCallCanCancelItself) {
    ticker.invoke("Ping", 0);
    // Even with no delay the call is not made inside invoke; it waits for the timer pass of a
    // frame.
    EXPECT_TRUE(ticker.calls.empty());
    engine.step(0); // due now, but queued before this pass: runs in this frame's pass
    EXPECT_EQ(ticker.calls.size(), 1u);

    ticker.invokeRepeating("SelfCancel", 0.1f, 0.1f);
    // The timer would fall due about once per frame here, so a count of 1 shows that the cancel
    // took effect from inside the call.
    engine.run(5, kFrame);
    EXPECT_EQ(std::count(ticker.calls.begin(), ticker.calls.end(), "SelfCancel"), 1);
}

TEST_F(TimeTest, TimerCallsOfADestroyedBehaviourAreDropped) {
    ticker.invoke("Ping", 0.2f);
    ticker.gameObject().destroy();
    engine.run(5, kFrame); // must not call into the deleted behaviour
    // The timer was due at 0.2 s, within the 0.5 s that ran. Its entry has to be gone, not merely
    // skipped.
    EXPECT_EQ(engine.scheduler().totalTimers(), 0);
}

TEST_F(TimeTest, UnknownNamesAreLoggedWithClassAndNameAndDoNothing) {
    testing_support::LogCapture log;
    ticker.invoke("timescal", 1.0f);
    ticker.invokeRepeating("Nope", 0, 1);
    // A routine that cannot start gives a null id, which the caller can test.
    EXPECT_TRUE(ticker.startRoutine("NoSuchRoutine").isNull());
    EXPECT_FALSE(ticker.call("Missing"));
    // One error for each of the four bad names above, no more.
    EXPECT_EQ(log.errorCount(), 4);
    EXPECT_TRUE(log.contains("Ticker"));
    EXPECT_TRUE(log.contains("\"timescal\""));
    EXPECT_TRUE(log.contains("\"NoSuchRoutine\""));
    // Bad names are turned down when the call is made, so nothing is left to fail again in later
    // frames.
    EXPECT_EQ(engine.scheduler().totalTimers(), 0);
    engine.run(20, kFrame);
    EXPECT_TRUE(ticker.calls.empty());
}

TEST_F(TimeTest, RoutineFirstStepRunsAtOnceAndGameWaitsHoldWhilePaused) {
    RoutineId id = ticker.startRoutine("Wait");
    EXPECT_EQ(ticker.calls, (std::vector<std::string>{"wait-begin"}));
    EXPECT_TRUE(ticker.isRunning(id));
    engine.run(5, kFrame);
    engine.clock().setTimeScale(0);
    // Ten seconds of real time pass while the wait still stands at 0.5 s of its 1.0 s.
    engine.run(100, kFrame);
    EXPECT_EQ(ticker.calls.size(), 1u);
    engine.clock().setTimeScale(1);
    engine.run(4, kFrame); // 0.9 s of game time
    EXPECT_EQ(ticker.calls.size(), 1u);
    // Brings the wait to about 1.1 s, clear of rounding at exactly 1.0.
    engine.run(2, kFrame);
    EXPECT_EQ(ticker.calls.back(), "wait-end");
    EXPECT_FALSE(ticker.isRunning(id));
}

TEST_F(TimeTest, RealClockWaitsRunWhileTheGameClockIsStopped) {
    std::vector<std::string> log;
    // The pointers are parameters, not captures: a coroutine copies its parameters into its frame,
    // while captures stay in the lambda object and could be gone when it resumes.
    auto flight = [](std::vector<std::string>* out, Engine* e) -> Routine {
        e->clock().setTimeScale(0);
        co_await realSeconds(0.5f);
        out->push_back("arrived");
        e->clock().setTimeScale(1);
        co_await seconds(0.25f);
        out->push_back("after");
    };
    // The first part runs inside this call, so the game clock is already stopped when the first
    // frame begins.
    ticker.startRoutine(flight(&log, &engine));
    engine.run(4, kFrame);
    EXPECT_TRUE(log.empty());
    engine.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"arrived"}));
    // The 0.25 s wait begins in the frame where the clock restarts. Two frames give 0.2 s, and the
    // third passes it at 0.3 s.
    engine.run(2, kFrame);
    EXPECT_EQ(log.size(), 1u);
    engine.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"arrived", "after"}));
}

TEST_F(TimeTest, NextFrameUntilAndInnerRoutines) {
    std::vector<int> trace;
    bool gate = false;
    auto inner = [](std::vector<int>* t) -> Routine {
        t->push_back(10);
        co_await nextFrame();
        t->push_back(11);
    };
    // inner is captured by reference, which holds because both lambdas stay in scope until the
    // last step of the test.
    auto outer = [&inner](std::vector<int>* t, bool* g) -> Routine {
        t->push_back(1);
        co_await nextFrame();
        t->push_back(2);
        co_await until([g] { return *g; });
        t->push_back(3);
        co_await inner(t);
        t->push_back(4);
    };
    ticker.startRoutine(outer(&trace, &gate));
    EXPECT_EQ(trace, (std::vector<int>{1}));
    engine.step(kFrame);
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
    engine.run(3, kFrame);
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
    gate = true;
    engine.step(kFrame);
    // The open gate lets outer go on, and awaiting inner starts it in the same frame, so 3 and 10
    // arrive together.
    EXPECT_EQ(trace, (std::vector<int>{1, 2, 3, 10}));
    engine.step(kFrame);
    // When inner ends, outer goes on in that same frame instead of losing one, so 4 follows 11
    // directly.
    EXPECT_EQ(trace, (std::vector<int>{1, 2, 3, 10, 11, 4}));
    EXPECT_EQ(ticker.runningRoutineCount(), 0);
}

TEST_F(TimeTest, StoppingByNameAndFromInsideTheRoutine) {
    ticker.startRoutine("Wait");
    ticker.startRoutine("Wait");
    EXPECT_EQ(ticker.runningRoutineCount(), 2);
    // Stops every running routine started under the name, here both.
    ticker.stopRoutine("Wait");
    EXPECT_EQ(ticker.runningRoutineCount(), 0);
    engine.run(20, kFrame);
    EXPECT_EQ(std::count(ticker.calls.begin(), ticker.calls.end(), "wait-end"), 0);

    int after = 0;
    auto selfStop = [](Ticker* t, int* n) -> Routine {
        co_await nextFrame();
        // Called from the routine being stopped, whose code is still executing, so it can only end
        // at its next suspension.
        t->stopAllRoutines();
        co_await nextFrame(); // the step ends here and the routine is gone
        ++*n;
    };
    ticker.startRoutine(selfStop(&ticker, &after));
    engine.run(5, kFrame);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(engine.scheduler().totalRunning(), 0);
}

TEST_F(TimeTest, RoutinesOnAnInactiveObjectDoNotStart) {
    testing_support::LogCapture log;
    ticker.gameObject().setActive(false);
    EXPECT_TRUE(ticker.startRoutine("Wait").isNull());
    // Not even "wait-begin" was recorded, so the body was never entered.
    EXPECT_TRUE(ticker.calls.empty());
    EXPECT_TRUE(log.contains("inactive"));
}

TEST_F(TimeTest, ManyWaitingRoutinesCostOnlyWhatFallsDue) {
    // 1,000 routines with spread-out wake times: each resumes exactly once, in its own frame.
    std::vector<int> resumedAt(1000, -1);
    int frame = 0;
    // Reads the frame number through a pointer when it wakes, not when it starts. The slots stay
    // valid because the vector has its full size from the beginning.
    auto sleeper = [](int* slot, const int* frameNo, float wait) -> Routine {
        co_await seconds(wait);
        *slot = *frameNo;
    };
    for (int i = 0; i < 1000; ++i)
        ticker.startRoutine(sleeper(&resumedAt[static_cast<size_t>(i)], &frame, 0.05f + 0.1f * (i % 10)));
    // Wake times lie halfway between frames, so rounding cannot move them: i = 3 waits 0.35 s and
    // resumes in frame 4, which is 1 + 3. Each of the first ten frames wakes 100 routines.
    for (frame = 1; frame <= 12; ++frame) engine.step(kFrame);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(resumedAt[static_cast<size_t>(i)], 1 + i % 10) << i;
}

} // namespace

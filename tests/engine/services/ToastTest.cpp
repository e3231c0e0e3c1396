// Toasts on the real clock: expiry by stepping frames at any time scale, replacement, bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/services/Services.h"
#include "support/LogCapture.h"

using namespace engine;
using testing_support::LogCapture;

namespace {

// Long frames keep the counts small: a short toast of 2 s is 20 steps.
constexpr float kFrame = 0.1f;

class ToastTest : public ::testing::Test {
protected:
    Engine engine;
    Services& services = engine.subsystem<Services>();
    // A cast to a reference throws if the default toast is of another type, so the tests cannot
    // run against the wrong one.
    LocalToast& toast = dynamic_cast<LocalToast&>(services.toast());
    void step(int frames = 1) { engine.run(frames, kFrame); }
};

TEST_F(ToastTest, AShortToastLastsTwoRealSecondsEvenWithTheGameClockStopped) {
    engine.clock().setTimeScale(0);
    toast.show("No Internet Connection");
    ASSERT_NE(toast.current(), nullptr);
    EXPECT_EQ(toast.current()->text, "No Internet Connection");
    EXPECT_FLOAT_EQ(toast.current()->seconds, kToastShortSeconds);
    // 5 steps leave 1.5 s, 14 more leave 0.1, and the 20th ends the toast.
    step(5);
    EXPECT_NEAR(toast.current()->remaining, 1.5f, 1e-5);
    step(14);
    ASSERT_NE(toast.current(), nullptr);
    step();
    EXPECT_EQ(toast.current(), nullptr);
}

TEST_F(ToastTest, ALongToastAndAnExplicitDuration) {
    toast.show("Saved", ToastLength::Long);
    // 34 steps are 3.4 s and the 35th ends it, so a long toast lasts 3.5 s.
    step(34);
    EXPECT_NE(toast.current(), nullptr);
    step();
    EXPECT_EQ(toast.current(), nullptr);
    toast.show("Quick", 0.25f);
    // 0.25 s is not a whole number of frames: two steps leave 0.05 s, and the third ends it.
    step(2);
    EXPECT_NE(toast.current(), nullptr);
    step();
    EXPECT_EQ(toast.current(), nullptr);
}

TEST_F(ToastTest, ANewMessageReplacesTheOneOnScreenWithItsFullTime) {
    toast.show("First");
    step(15);
    toast.show("Second");
    EXPECT_EQ(toast.current()->text, "Second");
    // "First" had 0.5 s left, which is dropped: "Second" is still up after 19 steps and goes at
    // its own 20th.
    step(19);
    EXPECT_EQ(toast.current()->text, "Second");
    step();
    EXPECT_EQ(toast.current(), nullptr);
    EXPECT_EQ(toast.shownCount(), 2);
}

// Shows its toast from update(), in the middle of a frame.
class Teller : public Behaviour {
protected:
    void update() override {
        // The flag keeps later frames from showing the toast again, which would restart its time.
        if (!m_told) engine().subsystem<Services>().toast().show("Told", 0.2f);
        m_told = true;
    }

private:
    bool m_told = false;
};

TEST_F(ToastTest, AMessageShownDuringAFrameCountsFromTheNextFrame) {
    engine.activeScene().createObject("Button").addComponent<Teller>();
    step(); // shown in this frame's update, after the services' update
    ASSERT_NE(toast.current(), nullptr);
    EXPECT_FLOAT_EQ(toast.current()->remaining, 0.2f);
    // The 0.2 s are still whole after the frame that showed it; this step leaves 0.1 and the next
    // ends it.
    step();
    EXPECT_NE(toast.current(), nullptr);
    step();
    EXPECT_EQ(toast.current(), nullptr);
}

TEST_F(ToastTest, EmptyTextsAndBadDurationsAreRefusedWithALogLine) {
    LogCapture log;
    toast.show("");
    EXPECT_EQ(toast.current(), nullptr);
    // A bad duration does not cost the message: it is shown for the short time instead. Only the
    // empty text is dropped.
    toast.show("Zero", 0.0f);
    EXPECT_FLOAT_EQ(toast.current()->seconds, kToastShortSeconds);
    toast.show("Negative", -3.0f);
    toast.show("NaN", NAN);
    toast.show("Forever", INFINITY);
    EXPECT_FLOAT_EQ(toast.current()->seconds, kToastShortSeconds);
    // Five refusals and four shown toasts make nine lines; the empty text has no line for being
    // shown.
    EXPECT_EQ(log.lines.size(), 5u * 2 - 1); // each refusal, and each shown toast's own line
}

} // namespace

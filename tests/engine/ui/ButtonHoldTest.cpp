// Press and release events of buttons: held controls (a brake pedal, a view button kept down).
#include "UiFixture.h"

namespace uitest {
namespace {

// All three signals write to one list, so the tests check their order relative to each other and
// not just how often each fires.
class ButtonHoldTest : public UiFixture {
protected:
    ButtonHoldTest() {
        button = &makeButton("Brake", anchoredAt({0, 0}, {400, 300}, {200, 100}));
        button->onPress.add([this] { events.push_back("press"); });
        button->onRelease.add([this] { events.push_back("release"); });
        button->onClick.add([this] { events.push_back("click"); });
    }
    Button* button;
    std::vector<std::string> events;
    // The button covers x 400..600 and y 300..400: this is its centre, and kOff lies outside it.
    static constexpr Vec2 kOn{500, 350};
    static constexpr Vec2 kOff{100, 100};
    using Events = std::vector<std::string>;
};

TEST_F(ButtonHoldTest, PressThenReleaseBeforeTheClick) {
    down(1, kOn);
    EXPECT_EQ(events, Events{"press"});
    step(5);
    EXPECT_EQ(events, Events{"press"});
    up(1, kOn);
    EXPECT_EQ(events, (Events{"press", "release", "click"}));
}

TEST_F(ButtonHoldTest, ReleasedElsewhereOrCancelledItStillLetsGoWithoutAClick) {
    down(1, kOn);
    move(1, kOff);
    up(1, kOff);
    EXPECT_EQ(events, (Events{"press", "release"}));
    events.clear();
    down(2, kOn);
    // Pushing only queues the cancel; the step after it delivers it.
    input.pushTouchCancel(2);
    step();
    EXPECT_EQ(events, (Events{"press", "release"}));
}

TEST_F(ButtonHoldTest, LosingTheButtonWhileHeldReleasesIt) {
    struct Case {
        const char* what;
        std::function<void(Button&)> take, give;
    };
    const Case cases[] = {
        {"deactivated", [](Button& b) { b.gameObject().setActive(false); }, [](Button& b) { b.gameObject().setActive(true); }},
        {"disabled", [](Button& b) { b.setEnabled(false); }, [](Button& b) { b.setEnabled(true); }},
        {"not interactable", [](Button& b) { b.setInteractable(false); }, [](Button& b) { b.setInteractable(true); }},
    };
    // Each case uses a new finger, so no touch state carries over from the one before.
    int finger = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        down(finger, kOn);
        // No step follows before the check, so the release has to be sent from within the change
        // itself. Waiting for the next frame would leave a held control on for that long, and a
        // deactivated button might get no update at all.
        c.take(*button);
        EXPECT_EQ(events, (Events{"press", "release"}));
        up(finger, kOn);
        EXPECT_EQ(events, (Events{"press", "release"})); // once only, and no click
        // The next case presses the same button, so it must be usable again, and the step lets the
        // change settle first.
        c.give(*button);
        step();
        ++finger;
    }
}

TEST_F(ButtonHoldTest, ANonInteractableButtonIsNeverPressed) {
    button->setInteractable(false);
    down(1, kOn);
    up(1, kOn);
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace uitest

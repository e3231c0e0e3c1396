// The slide show (timer, keys, cross-fades, Escape), the tutorial's prompts by taps, the level's
// cut-scene, the loading tip and the fade image.
#include <gtest/gtest.h>

#include <map>

#include "engine/input/KeyCodes.h"
#include "game/story/CameraFaider.h"
#include "game/story/SlideManager.h"
#include "game/story/StoryFixture.h"
#include "game/story/TUTORIALCONTROLLER.h"
#include "game/story/cutsceneManager.h"
#include "game/story/textLoader.h"

using namespace engine;
using namespace game;
using story_test::kFrame;

namespace {

// Drives the slide show, the tutorial, the cut-scene picker, the loading tip and the flash image
// through whole engine frames, using the shared story fixture. Scene objects are mostly built
// under an inactive root and switched on once their references are set, so the components start
// fully wired. Tests then push input or let game time pass, and read the components' public fields
// and the objects' active flags. With frames of 1/128 s, the expected times can be worked out by
// counting frames.
class SlideShowTest : public story_test::StoryFixture {
protected:
    SlideManager& show(int slides) {
        GameObject& root = object("Show", nullptr, false);
        auto& s = root.addComponent<SlideManager>();
        for (int i = 0; i < slides; ++i) s._slides.push_back(object("Slide" + std::to_string(i), &root, false));
        s._fadeSlide = object("Fade", &root).addComponent<Image>(ImageDesc{.color = {0, 0, 0, 0}});
        // Activation comes last, so the component cannot start before its slides and fade image
        // are in place.
        root.setActive(true);
        return s;
    }
    // The slides shown now, by index.
    std::vector<int> shown(const SlideManager& s) const {
        std::vector<int> out;
        for (size_t i = 0; i < s._slides.size(); ++i)
            if (s._slides[i]->activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
    // The release is pushed but no frame follows it, so the key still counts as newly pressed when
    // the test calls ListenForInput next.
    void press(Key key) {
        input().pushKey(key, true);
        frames(1);
        input().pushKey(key, false);
    }
};

TEST_F(SlideShowTest, ThreeSlidesStepZeroOneTwoOneTwoOnTheTimer) {
    auto& s = show(3);
    frames(1);
    EXPECT_EQ(s._fadeSlide->color(), (Color{0, 0, 0, 1})); // opaque black at start
    std::vector<int> steps;
    int last = s._currentSlide;
    // Eleven seconds hold five steps, near 2, 4, 6, 8 and 10 s. After the last slide the timer
    // returns to slide 1, not slide 0.
    for (int i = 0; i < 128 * 11; ++i) {
        frames(1);
        if (s._currentSlide != last) steps.push_back(last = s._currentSlide);
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 1, 2})); // one step every 2 s
    // Between steps the fade has cleared and only the current slide shows.
    EXPECT_EQ(shown(s), (std::vector<int>{2}));
}

TEST_F(SlideShowTest, ACrossFadeGoesToBlackSwapsTheSlideAndClearsInOneAndAHalfSeconds) {
    auto& s = show(2);
    frames(1);
    // The show starts opaque black. Clearing the image first lets the fade to black be measured
    // from alpha 0.
    s._fadeSlide->setColor({0, 0, 0, 0});
    s.NextSlide();
    EXPECT_TRUE(s._isTransitioning);
    seconds(0.375);
    // Each half of the fade lasts 0.75 s, so 0.375 s gives 0.5. One frame moves alpha by about
    // 0.0104, and the tolerance leaves room for one frame either way.
    EXPECT_NEAR(s._fadeSlide->color().a, 0.5f, 0.02f); // half way to black
    EXPECT_TRUE(shown(s).empty());                     // still the old picture (none)
    seconds(0.375 + 2 * kFrame);
    EXPECT_EQ(shown(s), (std::vector<int>{0}));
    seconds(0.75);
    EXPECT_EQ(s._fadeSlide->color().a, 0.0f); // lands exactly on clear
    EXPECT_FALSE(s._isTransitioning);
}

TEST_F(SlideShowTest, KeysStepWhenNoFadeRunsAndPreviousStopsAtTheFirstSlide) {
    auto& s = show(3);
    // The timer would otherwise step every 2 s and mix its steps with those of the keys.
    s.TimeNext = 1000; // keys only
    frames(1);
    press(keyFromCode(100)); // D
    s.ListenForInput();
    EXPECT_EQ(s._currentSlide, 0);
    press(keyFromCode(275)); // Right Arrow, during the fade: ignored
    s.ListenForInput();
    EXPECT_EQ(s._currentSlide, 0);
    // Longer than the 1.5 s fade, so the next key is accepted again.
    seconds(1.6);
    press(keyFromCode(32)); // Space
    s.ListenForInput();
    EXPECT_EQ(s._currentSlide, 1);
    seconds(1.6);
    press(keyFromCode(276)); // Left Arrow
    s.ListenForInput();
    EXPECT_EQ(s._currentSlide, 0);
    seconds(1.6);
    press(keyFromCode(97)); // A, at slide 0: nothing
    s.ListenForInput();
    // A step back from slide 0 must neither reach -1 nor start a fade, hence the check of the flag
    // as well.
    EXPECT_EQ(s._currentSlide, 0);
    EXPECT_FALSE(s._isTransitioning);
}

TEST_F(SlideShowTest, EscapeAsksTheQuitServiceAndNothingElseEndsTheGame) {
    auto& s = show(2);
    // A cast to a reference throws if the installed service is of another type, so the test fails
    // here and not on a wrong object.
    auto& quit = dynamic_cast<LocalQuit&>(eng->subsystem<Services>().quit());
    quit.clear();
    frames(1);
    s.ListenForInput();
    EXPECT_FALSE(quit.isQuitRequested());
    press(Key::Escape);
    s.ListenForInput();
    // Exactly one request also shows that the frame run inside press() does not handle Escape
    // itself; only the explicit ListenForInput call does.
    EXPECT_EQ(quit.requestCount(), 1);
}

TEST_F(SlideShowTest, AStepDuringAFadeEndsOnTheFinalSlide) {
    auto& s = show(3);
    s.TimeNext = 1000;
    frames(1);
    s.NextSlide();
    seconds(0.3);
    // Unlike the keys, a direct NextSlide call is not held back by a running fade. The index goes
    // from -1 to 0 and then to 1, before the first fade reaches its swap at 0.75 s.
    s.NextSlide(); // a second cross-fade on top of the first
    seconds(3);
    EXPECT_EQ(s._currentSlide, 1);
    EXPECT_EQ(shown(s), (std::vector<int>{1}));
    EXPECT_FALSE(s._isTransitioning);
}

TEST_F(SlideShowTest, AOneSlideShowStaysOnItsSlideAndNeverLeavesTheList) {
    auto& s = show(1);
    // Nine seconds cover four timer steps. Going on to slide 1, as longer shows do after their
    // last slide, would leave a list of one, so the index is checked on every frame.
    for (int i = 0; i < 128 * 9; ++i) {
        frames(1);
        ASSERT_GE(s._currentSlide, -1);
        ASSERT_LE(s._currentSlide, 0);
    }
    EXPECT_EQ(s._currentSlide, 0);
    EXPECT_EQ(shown(s), (std::vector<int>{0}));
}

TEST_F(SlideShowTest, AShowWithoutSlidesDoesNothing) {
    auto& s = show(0);
    // Long enough for two timer steps, neither of which may move the index from -1 or start a
    // fade.
    seconds(5);
    EXPECT_EQ(s._currentSlide, -1);
    EXPECT_FALSE(s._isTransitioning);
}

// ---- the tutorial ----------------------------------------------------------------------------

class TutorialTest : public story_test::StoryFixture {
protected:
    TutorialTest() {
        GameObject& root = object("Tutorial", nullptr, false);
        tutorial = root.addComponent<TUTORIALCONTROLLER>();
        for (const char* name : {"Pause", "Clock", "ZoomSlider", "FireButton"}) tutorial->Controls.push_back(object(name));
        // The zoom and fire buttons are also entries 2 and 3 of Controls, so the order of the
        // names above matters. Entries 0 and 1 stand for the controls with no prompt of their own.
        tutorial->ZoomBtn = tutorial->Controls[2];
        tutorial->FireBtn = tutorial->Controls[3];
        tutorial->TapToAim = object("TapToAim", &root, false);
        tutorial->Zoom = object("Zoom", &root, false);
        tutorial->Fire = object("Fire", &root, false);
        root.setActive(true);
    }
    bool on(const Ref<GameObject>& o) const { return o->activeSelf(); }
    void tapMouse() {
        // A mouse standing in for a finger: one click is a mouse press and a touch.
        input().pushMouseButton(MouseButton::Left, true, {500, 300});
        frames(1);
        input().pushMouseButton(MouseButton::Left, false, {500, 300});
        // The extra frames let the release be handled, so that the next tap begins as a first
        // touch again.
        frames(2);
    }
    void tapFinger() {
        input().pushTouchDown(42, {600, 300});
        frames(1);
        input().pushTouchUp(42, {600, 300});
        frames(2);
    }
    Ref<TUTORIALCONTROLLER> tutorial;
};

TEST_F(TutorialTest, ThreeTapsLeadThroughAimZoomAndFireAndTheControlsComeBack) {
    frames(1);
    EXPECT_EQ(tutorial->Flag, 0);
    EXPECT_FALSE(on(tutorial->Controls[0]));
    EXPECT_FALSE(on(tutorial->Controls[1]));
    EXPECT_TRUE(on(tutorial->ZoomBtn)); // shown at start
    EXPECT_FALSE(on(tutorial->FireBtn));
    // One frame is about 0.0078 s, just short of the 0.01 s delay. The wait below adds three more
    // frames and passes it.
    EXPECT_FALSE(on(tutorial->TapToAim)); // after 0.01 s
    seconds(0.02);
    EXPECT_TRUE(on(tutorial->TapToAim));

    tapMouse();
    EXPECT_EQ(tutorial->Flag, 1); // a click is one tap, though it is a press and a touch
    EXPECT_FALSE(on(tutorial->TapToAim));
    EXPECT_TRUE(on(tutorial->Zoom));
    EXPECT_FALSE(on(tutorial->FireBtn));

    // A touch without a mouse press has to advance the tutorial just as a click does.
    tapFinger();
    EXPECT_EQ(tutorial->Flag, 2);
    EXPECT_FALSE(on(tutorial->Zoom));
    EXPECT_TRUE(on(tutorial->Fire));
    EXPECT_TRUE(on(tutorial->FireBtn));
    EXPECT_FALSE(on(tutorial->Controls[0]));

    tapMouse();
    EXPECT_EQ(tutorial->Flag, 3);
    EXPECT_FALSE(on(tutorial->Fire));
    for (const auto& c : tutorial->Controls) EXPECT_TRUE(on(c)) << c->name();

    // Later taps change nothing.
    tapFinger();
    // Flag goes on counting taps after the last prompt, so code that reads it must accept values
    // above 3.
    EXPECT_EQ(tutorial->Flag, 4);
    EXPECT_FALSE(on(tutorial->Fire));
    EXPECT_FALSE(on(tutorial->Zoom));
}

TEST_F(TutorialTest, AHeldFingerCountsOnceAndASecondFingerDoesNotCount) {
    frames(1);
    input().pushTouchDown(1, {100, 100});
    frames(10);
    input().pushTouchDown(2, {200, 200}); // the second finger: not the first touch beginning
    frames(10);
    EXPECT_EQ(tutorial->Flag, 1);
}

// ---- the cut-scene, the tip, the fade image ----------------------------------------------------

class PresentationTest : public story_test::StoryFixture {};

TEST_F(PresentationTest, TheCutSceneOfTheCurrentLevelIsShownAndOthersStayAsTheyWere) {
    // Set before the root is activated, so the level is already known when the manager starts.
    GameManager::Instance().CurrentLevelNumber = 2;
    GameObject& root = object("Cutscenes", nullptr, false);
    auto& m = root.addComponent<cutsceneManager>();
    // Only Cut3 begins active. That tells "left alone" apart from "switched off" for entries that
    // do not belong to the level.
    for (int i = 0; i < 4; ++i) m.CutsceneObj.push_back(object("Cut" + std::to_string(i), nullptr, i == 3));
    root.setActive(true);
    frames(1);
    EXPECT_FALSE(m.CutsceneObj[0]->activeSelf());
    EXPECT_TRUE(m.CutsceneObj[2]->activeSelf());
    EXPECT_TRUE(m.CutsceneObj[3]->activeSelf()); // left as the scene has it
}

TEST_F(PresentationTest, ALevelPastTheCutSceneTableStartsWithoutOne) {
    // Index 60 in a table of one entry: the manager has to check the range before it reads the
    // table.
    GameManager::Instance().CurrentLevelNumber = 60;
    GameObject& root = object("Cutscenes", nullptr, false);
    auto& m = root.addComponent<cutsceneManager>();
    m.CutsceneObj.push_back(object("Cut0", nullptr, false));
    root.setActive(true);
    frames(2);
    EXPECT_FALSE(m.CutsceneObj[0]->activeSelf());
}

TEST_F(PresentationTest, ATipIsChosenUniformlyAndOneTipAlwaysShows) {
    std::map<std::string, int> seen;
    for (int run = 0; run < 300; ++run) {
        GameObject& o = object("Loading", nullptr, false);
        auto& tip = o.addComponent<textLoader>();
        // The first 299 runs choose among three tips, and the last has a single one, which must
        // show whatever is drawn.
        tip.textLr = run < 299 ? std::vector<std::string>{"a", "b", "c"} : std::vector<std::string>{"only"};
        tip.LoadingText = labelOn(object("Tip", &o));
        o.setActive(true);
        frames(1);
        ++seen[tip.LoadingText->text()];
        eng->destroy(o);
    }
    EXPECT_EQ(seen["only"], 1);
    // An even draw gives about 100 each. The bound of 70 leaves room for chance, and the fixture's
    // fixed random seed makes the counts repeatable.
    for (const char* t : {"a", "b", "c"}) EXPECT_GT(seen[t], 70) << t;
}

TEST_F(PresentationTest, TheFadeImageHidesAfterItsTimeAndTheFirstDueHideWins) {
    GameObject& o = object("Faider");
    auto& f = o.addComponent<CameraFaider>();
    f.FaiderImg = object("Flash", nullptr, false);
    f.FadeImg();
    EXPECT_TRUE(f.FaiderImg->activeSelf());
    seconds(0.5);
    // Half a second after the first flash. If this call restarted the wait, the image would still
    // be on at 1 s.
    f.FadeImg(); // a second flash while shown: the first hide still falls due at 1 s
    seconds(0.5 + kFrame);
    EXPECT_FALSE(f.FaiderImg->activeSelf());
    seconds(1);
    EXPECT_FALSE(f.FaiderImg->activeSelf());
}

} // namespace

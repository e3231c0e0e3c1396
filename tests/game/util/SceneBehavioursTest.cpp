// The small scene behaviours: spinners and movers, timed switches, the widget toggle, the random
// sound and the visibility test.
#include "UtilFixture.h"

#include <cmath>
#include <map>

#include "engine/render/Camera.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/Renderers.h"
#include "game/util/CameraEx.h"
#include "game/util/DisableObject.h"
#include "game/util/REMOVErOOT.h"
#include "game/util/RotateMe.h"
#include "game/util/RotationScript.h"
#include "game/util/UiHIderShow.h"
#include "game/util/destroyAfter.h"
#include "game/util/enableobject.h"
#include "game/util/ffSelf.h"
#include "game/util/move.h"
#include "game/util/offSelf.h"
#include "game/util/playsound.h"
#include "game/util/rotaTion.h"
#include "game/util/startAfterTime.h"

namespace util_test {
namespace {

using SceneBehavioursTest = UtilTest;

// The angle between two rotations, in degrees.
float degreesBetween(Quat a, Quat b) {
    // The dot product of two unit quaternions is the cosine of half the angle between them: for 90
    // degrees it is about 0.707, whose arc cosine is 45, doubled to 90. The absolute value is
    // needed because q and -q are the same rotation. The cap at 1 keeps a rounding error from
    // turning acos into NaN.
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

TEST_F(SceneBehavioursTest, SpinnersTurnAboutTheirOwnAxes) {
    // Each object starts turned 30 degrees about y, so "own axis" differs from the world's.
    const Quat start = quatFromEulerDegrees({0, 30, 0});
    GameObject& wheel = make("Wheel");
    wheel.transform().setRotation(start);
    wheel.addComponent<game::RotateMe>().Speed = 45; // degrees a second about its right axis
    GameObject& flag = make("Flag");
    flag.transform().setRotation(start);
    auto& turn = flag.addComponent<game::rotaTion>();
    turn.RotaeAxis = {0, 0, 1}; // 20 degrees a second about its forward axis at the default Speed
    GameObject& fan = make("Fan");
    fan.transform().setRotation(start);
    // No speed is set here, so the fan turns at the component's own default.
    fan.addComponent<game::RotationScript>();

    frames(50); // 1 s

    // Multiplying on the right applies the turn in the object's own frame. With the factors
    // swapped, it would be a turn about the world's axis, which differs because of the 30 degree
    // start.
    EXPECT_LT(degreesBetween(wheel.transform().rotation(), start * quatFromEulerDegrees({45, 0, 0})), 0.05f);
    EXPECT_LT(degreesBetween(flag.transform().rotation(), start * quatFromEulerDegrees({0, 0, 20})), 0.05f);
    // The fan turns 2 degrees a frame, whatever the frame's length.
    EXPECT_LT(degreesBetween(fan.transform().rotation(), start * quatFromEulerDegrees({0, 0, 100})), 0.05f);
    // Ten frames of 0.1 s are again one second, but only ten steps of 2 degrees, so 100 becomes
    // 120. A speed of 100 degrees a second would have reached 200.
    engine.run(10, 0.1f);
    EXPECT_LT(degreesBetween(fan.transform().rotation(), start * quatFromEulerDegrees({0, 0, 120})), 0.05f);
}

TEST_F(SceneBehavioursTest, MoverGoesAlongItsOwnForwardOnTheGameClock) {
    GameObject& bird = make("Bird", {1, 20, 0});
    bird.transform().setEulerAngles({0, 90, 0}); // facing +x
    bird.addComponent<game::move>();
    frames(100); // 2 s at 5 m/s
    // From x = 1, two seconds at 5 m/s end at 11.
    EXPECT_NEAR(bird.transform().position().x, 11, 1e-3f);
    EXPECT_NEAR(bird.transform().position().z, 0, 1e-3f);
    // Frames still run at time scale 0 but add no game time, so a mover that stepped a fixed
    // distance per frame would drift here.
    engine.clock().setTimeScale(0);
    frames(50);
    EXPECT_NEAR(bird.transform().position().x, 11, 1e-3f) << "a paused game holds the bird";
}

TEST_F(SceneBehavioursTest, DestroyAfterCountsGameTime) {
    struct Case {
        float destroyTime;
        int framesAlive; // frames after which the object still stands
    };
    // At 0.02 s a frame, 0.1 s is 5 frames and 5 s is 250. The object must stand one frame before
    // that and be gone one frame after it, which leaves room for rounding. With a time of 0 it
    // only has to be gone within two frames.
    for (const Case c : {Case{0, 0}, Case{0.1f, 4}, Case{5, 249}}) {
        GameObject& blood = make("Blood");
        blood.addComponent<game::destroyAfter>().destroyTime = c.destroyTime;
        // A Ref turns false once its object is destroyed, so it can be tested where the plain
        // reference could not.
        Ref<GameObject> ref(blood);
        frames(c.framesAlive);
        EXPECT_TRUE(ref) << c.destroyTime;
        frames(2);
        EXPECT_FALSE(ref) << c.destroyTime;
    }
}

TEST_F(SceneBehavioursTest, DisableObjectActsOnlyWhileItsOwnObjectIsActive) {
    GameObject& hint = make("Hint");
    GameObject& keeper = make("Keeper");
    keeper.addComponent<game::DisableObject>().DisObj = hint;
    GameObject& other = make("Other");
    other.setActive(false);
    GameObject& opener = make("Opener");
    opener.addComponent<game::enableobject>().onOBJ = other;

    frames(1);
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_TRUE(other.activeSelf());

    keeper.setActive(false);
    opener.setActive(false);
    // Both targets are set back by hand while their switches are off, so any change during the
    // next five frames would come from an inactive object.
    hint.setActive(true);
    other.setActive(false);
    frames(5);
    EXPECT_TRUE(hint.activeSelf()) << "an inactive keeper leaves its object alone";
    EXPECT_FALSE(other.activeSelf());

    keeper.setActive(true);
    opener.setActive(true);
    frames(1);
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_TRUE(other.activeSelf());
    // The keeper stays active this time. Hiding the hint again shows that it acts in each frame
    // and not just when enabled.
    hint.setActive(true);
    frames(1);
    EXPECT_FALSE(hint.activeSelf()) << "every frame";
}

TEST_F(SceneBehavioursTest, MissingReferencesAreSkippedWithOneLogLine) {
    GameObject& a = make("Keeper");
    a.addComponent<game::DisableObject>();
    GameObject& b = make("Opener");
    b.addComponent<game::enableobject>();
    GameObject& c = make("Effects");
    GameObject& smoke = make("Smoke");
    smoke.setActive(false);
    auto& late = c.addComponent<game::startAfterTime>();
    // The empty entry comes first, so the loop has to go on past it to reach the smoke.
    late.effects = {Ref<GameObject>{}, smoke};
    // Four seconds: enough for the delayed start to fire, and enough frames for a message logged
    // per frame to show up in the count.
    frames(200);
    EXPECT_TRUE(smoke.activeSelf()) << "the present entry still starts";
    int lines = 0;
    for (const auto& l : log.lines) lines += l.text.find("missing") != std::string::npos;
    // One line comes from each of the three components, every one of which lacks a single
    // reference.
    EXPECT_EQ(lines, 3) << "one line each, not one per frame";
}

TEST_F(SceneBehavioursTest, StartAfterTimeSwitchesEffectsOnThroughItsTimerCall) {
    GameObject& dust = make("Dust");
    dust.setActive(false);
    GameObject& flash = make("Flash");
    flash.setActive(false);
    GameObject& o = make("Starter");
    auto& late = o.addComponent<game::startAfterTime>();
    late.effects = {dust, flash};
    frames(1);
    // The pending call is looked up by its name, so renaming the method means changing this string
    // too.
    EXPECT_TRUE(late.isInvoking("OnObjects"));
    // The first frame plus 1.9 s makes 1.92 s, just before the 2 s delay ends; the next 0.2 s
    // carries it to 2.12 s.
    seconds(1.9f);
    EXPECT_FALSE(dust.activeSelf());
    seconds(0.2f);
    EXPECT_TRUE(dust.activeSelf());
    EXPECT_TRUE(flash.activeSelf());
}

TEST_F(SceneBehavioursTest, OffSelfWaitsOnTheGameClockOnce) {
    GameObject& warning = make("Warning");
    warning.addComponent<game::offSelf>().destroyTimer = 1;
    frames(10);
    engine.clock().setTimeScale(0);
    // Far more frames than the one-second wait needs, so a wait counted in frames or real frame
    // time would end here.
    frames(200);
    EXPECT_TRUE(warning.activeSelf()) << "the wait holds while paused";
    engine.clock().setTimeScale(1);
    // Game time is now 0.2 + 0.7 = 0.9 s, since the pause added nothing. The next 0.2 s passes the
    // limit of 1 s.
    seconds(0.7f);
    EXPECT_TRUE(warning.activeSelf());
    seconds(0.2f);
    EXPECT_FALSE(warning.activeSelf());
    // Enabling the object again must not start a second wait, unlike ffSelf in the next test.
    warning.setActive(true);
    seconds(3);
    EXPECT_TRUE(warning.activeSelf()) << "only once in its life";
}

TEST_F(SceneBehavioursTest, FfSelfWaitsAfterEveryEnablingAndAnEarlyOffCancels) {
    GameObject& hint = make("Hint");
    hint.addComponent<game::ffSelf>(); // 1 s
    seconds(0.5f);
    hint.setActive(false); // before the wait is over
    // The first wait would end 0.5 s from now. The hint is still on after 0.8 s, so switching it
    // off really dropped that wait, and the new one ends at 1 s.
    hint.setActive(true);  // a new wait of a whole second
    seconds(0.8f);
    EXPECT_TRUE(hint.activeSelf());
    seconds(0.25f);
    EXPECT_FALSE(hint.activeSelf());
    hint.setActive(true);
    seconds(0.9f);
    EXPECT_TRUE(hint.activeSelf());
    seconds(0.15f);
    EXPECT_FALSE(hint.activeSelf());
}

TEST_F(SceneBehavioursTest, RemoveRootKeepsTheWorldPlace) {
    GameObject& truck = make("Truck", {10, 0, 5});
    truck.transform().setEulerAngles({0, 90, 0});
    GameObject& smoke = make("Smoke", Vec3{0}, &truck.transform());
    smoke.transform().setLocalPosition({0, 1, 2});
    // The truck's quarter turn points its forward along +x, so the local offset (0, 1, 2) lands at
    // about (12, 1, 5). Clearing the parent while keeping local values would move the smoke to (0,
    // 1, 2).
    const Vec3 world = smoke.transform().position();
    smoke.addComponent<game::REMOVErOOT>();
    frames(1);
    EXPECT_EQ(smoke.transform().parent(), nullptr);
    EXPECT_NEAR(glm::length(smoke.transform().position() - world), 0, 1e-4f);
    // Moving the former parent shows that the link is really gone, not merely that the position
    // was right at the moment of parting.
    truck.transform().setPosition({50, 0, 0});
    EXPECT_NEAR(glm::length(smoke.transform().position() - world), 0, 1e-4f) << "no longer follows";
}

TEST_F(SceneBehavioursTest, HideShowButtonTogglesTheWidgetsAndTheSlider) {
    GameObject& fire = make("Fire");
    GameObject& pause = make("Pause");
    GameObject& slider = make("Slider");
    slider.setActive(false);
    GameObject& o = make("Toggle");
    auto& toggle = o.addComponent<game::UiHIderShow>();
    toggle.Ui = {fire, pause};
    toggle.Slider = slider;

    // The method is reached by name, as a string, so its odd spelling has to match exactly.
    ASSERT_TRUE(toggle.call("HIdeShowUI"));
    EXPECT_TRUE(toggle.IsCalle);
    EXPECT_FALSE(fire.activeSelf());
    EXPECT_FALSE(pause.activeSelf());
    // The slider always takes the opposite state to the widgets: on while they are hidden, off
    // while they show.
    EXPECT_TRUE(slider.activeSelf());
    toggle.call("HIdeShowUI");
    EXPECT_FALSE(toggle.IsCalle);
    EXPECT_TRUE(fire.activeSelf());
    EXPECT_TRUE(pause.activeSelf());
    EXPECT_FALSE(slider.activeSelf());

    toggle.Ui.push_back({});
    toggle.Slider = {};
    toggle.call("HIdeShowUI");
    EXPECT_FALSE(fire.activeSelf()) << "the present widgets still follow";
    // The empty widget entry and the empty slider are counted together in one message, which makes
    // 2.
    EXPECT_TRUE(log.contains("2 missing references skipped"));
}

TEST_F(SceneBehavioursTest, PlaysoundDrawsAmongTheFirstThreeClips) {
    struct Case {
        int clips;
        int expectedKinds; // distinct clips heard over many starts
    };
    // The number of different clips heard is the smaller of the list's length and 3, so shorter
    // lists must narrow the draw and not index past their end.
    for (const Case c : {Case{4, 3}, Case{3, 3}, Case{2, 2}, Case{1, 1}}) {
        // Starts recorded for the previous case would otherwise be counted in this one.
        audio->clearEvents();
        std::vector<std::shared_ptr<const AudioClip>> clips;
        for (int i = 0; i < c.clips; ++i) clips.push_back(clip("call" + std::to_string(i)));
        std::map<std::string, int> heard;
        for (int n = 0; n < 60; ++n) {
            // The sound is drawn once, when the component starts, so every draw needs a new
            // object.
            GameObject& bird = make("Bird");
            bird.addComponent<AudioSource>();
            bird.addComponent<game::playsound>().Adu = clips;
            frames(1);
            bird.destroy();
        }
        for (const VoiceEvent& e : audio->starts()) ++heard[e.clip];
        EXPECT_EQ(static_cast<int>(heard.size()), c.expectedKinds) << c.clips << " clips";
        EXPECT_EQ(heard.count("call3"), 0u) << "the fourth clip is never played";
        int total = 0;
        for (auto& [name, count] : heard) {
            total += count;
            // A third of the even share: with three clips 20 starts are expected and more than 6
            // required, with two clips 30 and more than 10. That allows for chance but catches a
            // clip that is hardly ever drawn.
            EXPECT_GT(count, 60 / c.expectedKinds / 3) << name << ": drawn about evenly";
        }
        EXPECT_EQ(total, 60) << "once per start";
    }
}

TEST_F(SceneBehavioursTest, PlaysoundWithoutClipsOrSourceLogsAndPlaysNothing) {
    GameObject& quiet = make("Quiet");
    quiet.addComponent<AudioSource>();
    quiet.addComponent<game::playsound>();
    // The opposite gap to the object above: this one has a clip but no source to play it through.
    GameObject& mute = make("Mute");
    mute.addComponent<game::playsound>().Adu = {clip("call")};
    frames(2);
    EXPECT_TRUE(audio->starts().empty());
    EXPECT_TRUE(log.contains("Adu holds no clips"));
    EXPECT_TRUE(log.contains("no audio source"));
}

TEST_F(SceneBehavioursTest, VisibilityIsTheBoxAgainstTheFrustum) {
    GameObject& eye = make("Eye");
    auto& camera = eye.addComponent<Camera>(CameraDesc{.fieldOfView = 60, .nearClip = 0.1f, .farClip = 100});
    MeshBuilder cube;
    cube.box({2, 2, 2}, Mat4(1), Vec4(1));
    const auto mesh = cube.build("cube");
    // The side plane's distance from the view axis 10 m ahead.
    const float side = 10 * std::tan(glm::radians(30.0f)) * camera.aspect();
    struct Case {
        Vec3 at;
        bool visible;
        const char* what;
    };
    for (const Case c : {Case{{0, 0, 10}, true, "ahead"}, Case{{0, 0, -10}, false, "behind"},
                         Case{{0, 0, 150}, false, "beyond the far plane"}, Case{{40, 0, 10}, false, "far to the side"},
                         // The centre lies outside the side plane, one corner inside.
                         Case{{side + 0.8f, 0, 10}, true, "partly inside"}}) {
        // The last case tells a box test from a centre test: its centre is 0.8 m outside the side
        // plane, so checking that point alone would call it hidden.
        GameObject& box = make(c.what, c.at);
        auto& renderer = box.addComponent<MeshRenderer>(MeshRendererDesc{.mesh = mesh});
        frames(1);
        EXPECT_EQ(game::CameraEx::IsObjectVisible(camera, renderer), c.visible) << c.what;
        box.destroy();
    }
}

} // namespace
} // namespace util_test

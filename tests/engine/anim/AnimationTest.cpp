// The clip player through real frames: wrap modes, cross-fades, clocks, enabling, bad names,
// missing and destroyed parts, clip events and the system's order.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AnimTestModel.h"
#include "engine/anim/Anim.h"
#include "support/LogCapture.h"

using namespace engine;
using anim_test::angleBetween;
using anim_test::constantX;
using anim_test::kFrame;
using anim_test::rampX;

namespace {

// Plays clips on a small model through stepped engine frames, then checks where the parts stand,
// what each clip's state says, what was logged and which events ran. A test usually adds one
// player to the model's root, starts a clip by name and steps the engine. Players are advanced and
// sampled inside a frame, so checks of a new pose come after a step. The expected numbers follow
// from counting frames, which makes the number and order of steps part of each test.
class AnimationTest : public ::testing::Test {
protected:
    // Automatic play is off unless asked for, so the test decides when the first clip starts.
    Animation& addAnimation(std::vector<ClipPtr> clips, bool playAutomatically = false) {
        return model.root->addComponent<Animation>(
            AnimationDesc{.clips = std::move(clips), .playAutomatically = playAutomatically});
    }
    // Local to the root, so this shows what the clip wrote to Body and nothing the root itself
    // does.
    float bodyX() const { return model.body->transform().localPosition().x; }

    // Members are constructed in this order and destroyed in reverse: the capture is there before
    // the engine and outlives it, and the model, which holds pointers into the engine's scene, is
    // built last.
    testing_support::LogCapture log;
    Engine engine;
    anim_test::Model model = anim_test::buildModel(engine);
};

// Records the clip events it receives, in order.
class EventSpy : public Behaviour {
public:
    // The list is borrowed and must outlive the last event. Several spies may share one list, and
    // the label tells their entries apart.
    explicit EventSpy(std::vector<std::string>* out, std::string label = "") : m_out(out), m_label(std::move(label)) {
        // The lambda copies the pointer and not the text, which works because string literals live
        // as long as the program.
        for (const char* op : {"Start", "Half", "End"})
            registerOp(op, [this, op] { m_out->push_back(m_label + op); });
    }

private:
    std::vector<std::string>* m_out;
    std::string m_label;
};

struct WrapFrames {
    WrapMode mode;
    int frames;        // of kFrame, after play
    float x;           // Body x for a clip 0 -> 1 over 1 s
    bool playing;
    float time;        // the state's time
};

TEST_F(AnimationTest, WrapModesAcrossFrames) {
    // The state's time is not folded: ten Loop frames make 1.25 s, while Body stands at 0.25.
    // Twelve PingPong frames make 1.5 s, so Body is on its way back at 0.5. A Once clip that has
    // finished reads time 0, because stopping resets its state, though Body keeps the end pose.
    const WrapFrames cases[] = {
        {WrapMode::Once, 2, 0.25f, true, 0.25f},
        {WrapMode::Once, 7, 0.875f, true, 0.875f},
        {WrapMode::Once, 8, 1.0f, false, 0},         // the end pose is written, then it stops
        {WrapMode::Once, 12, 1.0f, false, 0},        // and the part keeps it
        {WrapMode::Loop, 10, 0.25f, true, 1.25f},
        {WrapMode::Loop, 16, 0.0f, true, 2.0f},
        {WrapMode::PingPong, 12, 0.5f, true, 1.5f},
        {WrapMode::PingPong, 18, 0.25f, true, 2.25f},
        {WrapMode::ClampForever, 8, 1.0f, true, 1.0f},
        {WrapMode::ClampForever, 20, 1.0f, true, 2.5f}, // holds the end and keeps playing
    };
    for (const WrapFrames& c : cases) {
        // Each row gets its own engine and model, so a pose left by one mode cannot pass for the
        // result of the next.
        Engine e;
        anim_test::Model m = anim_test::buildModel(e);
        auto& anim = m.root->addComponent<Animation>(
            AnimationDesc{.clips = {rampX("ramp", "Body", 1, 1, c.mode)}, .playAutomatically = false});
        ASSERT_TRUE(anim.play("ramp"));
        e.run(c.frames, kFrame);
        // Failures below this line in the same round are reported with the row's mode and frame
        // count.
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", " << c.frames << " frames");
        EXPECT_NEAR(m.body->transform().localPosition().x, c.x, 1e-5f);
        EXPECT_EQ(anim.isPlaying(), c.playing);
        EXPECT_EQ(anim.isPlaying("ramp"), c.playing);
        EXPECT_FLOAT_EQ(anim.state("ramp")->time(), c.time);
    }
}

TEST_F(AnimationTest, ClipLengthAndNormalisedTimeAndSpeed) {
    Animation& anim = addAnimation({rampX("fire", "Body", 0.5f, 1, WrapMode::Once), rampX("slow", "Body", 2, 1, WrapMode::Loop)});
    EXPECT_FLOAT_EQ(anim.clipLength("fire"), 0.5f);
    EXPECT_FLOAT_EQ(anim.clipLength("slow"), 2);

    anim.play("slow");
    anim.state("slow")->setSpeed(2);
    engine.run(2, kFrame); // 0.25 s of game time at twice the speed
    EXPECT_FLOAT_EQ(anim.state("slow")->time(), 0.5f);
    EXPECT_FLOAT_EQ(anim.state("slow")->normalizedTime(), 0.25f);
    EXPECT_NEAR(bodyX(), 0.25f, 1e-5f);

    // Half of 2 s is 1 s, where the ramp has Body at 0.5. With speed 0 the three frames that
    // follow must not move it.
    anim.state("slow")->setNormalizedTime(0.5f);
    anim.state("slow")->setSpeed(0); // holds
    engine.run(3, kFrame);
    EXPECT_NEAR(bodyX(), 0.5f, 1e-5f);

    // Backwards: a Once clip started at its end runs down and stops at 0.
    anim.play("fire");
    anim.state("fire")->setTime(0.5f);
    anim.state("fire")->setSpeed(-1);
    // Three frames take 0.375 s off 0.5 s and leave 0.125 s, a quarter of the clip, so Body is at
    // 0.25. One more frame lands exactly on 0.
    engine.run(3, kFrame);
    EXPECT_NEAR(bodyX(), 0.25f, 1e-5f);
    EXPECT_TRUE(anim.isPlaying("fire"));
    engine.step(kFrame); // back at 0: the start pose, then it stops
    EXPECT_FALSE(anim.isPlaying("fire"));
    EXPECT_NEAR(bodyX(), 0, 1e-5f);
}

TEST_F(AnimationTest, PlayStopsTheOthersAndDoesNotRewindAPlayingClip) {
    Animation& anim = addAnimation({rampX("a", "Body", 1, 1, WrapMode::ClampForever), constantX("b", "Body", 5)});
    anim.play("a");
    engine.run(2, kFrame);
    // Called every frame (a death pose requested each update), the clip still runs through.
    for (int i = 0; i < 2; ++i) {
        anim.play("a");
        engine.step(kFrame);
    }
    // Two frames before the loop and two in it make 0.5 s. Had play() rewound the clip each time,
    // this would read 0.125.
    EXPECT_FLOAT_EQ(anim.state("a")->time(), 0.5f);
    anim.rewind("a");
    EXPECT_EQ(anim.state("a")->time(), 0);

    // Unlike a cross-fade, play() stops the other clip at once, before a frame has run.
    anim.play("b");
    EXPECT_FALSE(anim.isPlaying("a"));
    EXPECT_EQ(anim.state("a")->time(), 0);
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(bodyX(), 5);

    anim.stop();
    EXPECT_FALSE(anim.isPlaying());
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(bodyX(), 5); // a stopped clip leaves its parts where they were
}

TEST_F(AnimationTest, CrossFadeBlendsOverItsDuration) {
    Animation& anim = addAnimation({constantX("idle", "Body", 0), constantX("run", "Body", 10)});
    anim.play("idle");
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(bodyX(), 0);

    // The fade lasts eight frames, so the weight of "run" grows by 0.125 a frame, starting with
    // the first one. As "idle" holds x at 0, Body reads ten times that weight. The ninth entry
    // checks that it stays at 10 once the fade is over.
    const float expected[] = {1.25f, 2.5f, 3.75f, 5, 6.25f, 7.5f, 8.75f, 10, 10};
    for (int i = 0; i < 9; ++i) {
        // Asked again every frame, as a running deer does: the fade keeps its pace.
        ASSERT_TRUE(anim.crossFade("run", 1.0f));
        engine.step(kFrame);
        EXPECT_NEAR(bodyX(), expected[i], 1e-4f) << "frame " << i;
        EXPECT_NEAR(anim.state("run")->weight(), expected[i] / 10, 1e-5f);
    }
    EXPECT_FALSE(anim.isPlaying("idle")); // faded out, stopped
    EXPECT_EQ(anim.state("idle")->weight(), 0);
    // Nine frames are 1.125 s, counted from the first crossFade() call.
    EXPECT_FLOAT_EQ(anim.state("run")->time(), 9 * kFrame); // not rewound by the repeated calls
}

TEST_F(AnimationTest, CrossFadeFromRestAndRotationBlends) {
    // Moved before the player is added, so x = 3 is the rest value that the fade starts from.
    model.body->transform().setLocalPosition({3, 1, 0});
    const Quat quarter = glm::angleAxis(glm::radians(90.0f), kUp);
    auto turn = AnimationClip::create({.name = "turn", .length = 1, .wrapMode = WrapMode::Loop});
    turn->positionKey("Body", 0, {10, 1, 0}).rotationKey("Body", 0, quarter);
    Animation& anim = addAnimation({turn});

    // Nothing playing: the remainder of the weight comes from the rest pose.
    anim.crossFade("turn", 1.0f);
    // Four frames are half of the 1 s fade: half of 3 plus half of 10 is 6.5, and half of the
    // quarter turn is 45 degrees.
    engine.run(4, kFrame);
    EXPECT_NEAR(bodyX(), 0.5f * 3 + 0.5f * 10, 1e-4f);
    EXPECT_LT(angleBetween(model.body->transform().localRotation(), glm::angleAxis(glm::radians(45.0f), kUp)), 0.05f);
    engine.run(4, kFrame);
    EXPECT_NEAR(bodyX(), 10, 1e-4f);
    EXPECT_LT(angleBetween(model.body->transform().localRotation(), quarter), 0.05f);
}

TEST_F(AnimationTest, WeightsAboveOneAreNormalised) {
    Animation& anim = addAnimation({constantX("a", "Body", 2), constantX("b", "Body", 6)});
    anim.play("a");
    // A cross-fade keeps both clips playing, where play() would have stopped "a". The weights it
    // set are overwritten before a frame runs.
    anim.crossFade("b", 0.5f);
    anim.state("a")->setWeight(1);
    anim.state("b")->setWeight(1);
    engine.step(kFrame);
    // The weights add up to 2, so the sum is divided by it: (2 + 6) / 2 = 4, not 8.
    EXPECT_NEAR(bodyX(), 4, 1e-5f);
}

TEST_F(AnimationTest, TimeScaleZeroFreezesAndLeavesTheTransformUntouched) {
    Animation& anim = addAnimation({rampX("walk", "Body", 1, 1, WrapMode::Loop)});
    anim.play("walk");
    engine.run(2, kFrame);
    const float x = bodyX();
    engine.clock().setTimeScale(0); // pause, or the bullet camera's flight
    // Equal positions cannot tell an untouched transform from one rewritten with the same pose, so
    // the change stamp is compared too.
    const uint64_t stamp = model.body->transform().changeStamp();
    engine.run(10, kFrame);
    EXPECT_EQ(bodyX(), x);
    EXPECT_FLOAT_EQ(anim.state("walk")->time(), 0.25f);
    EXPECT_EQ(model.body->transform().changeStamp(), stamp);

    engine.clock().setTimeScale(0.5f);
    // Two frames at half speed add 0.125 s to the 0.25 s held during the pause.
    engine.run(2, kFrame);
    EXPECT_FLOAT_EQ(anim.state("walk")->time(), 0.375f);
}

TEST_F(AnimationTest, DisabledOrInactiveHoldsItsPoseAndResumesWhereItStood) {
    // The ramp covers 2 units in 2 s, so Body's x can be read as the clip time.
    Animation& anim = addAnimation({rampX("walk", "Body", 2, 2, WrapMode::Loop)});
    anim.play("walk");
    engine.run(2, kFrame);

    anim.setEnabled(false);
    // If these frames counted, the time would be 0.875 rather than 0.25.
    engine.run(5, kFrame);
    EXPECT_FLOAT_EQ(anim.state("walk")->time(), 0.25f);
    EXPECT_NEAR(bodyX(), 0.25f, 1e-5f);
    EXPECT_TRUE(anim.isPlaying()); // held, not stopped
    anim.setEnabled(true);
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(anim.state("walk")->time(), 0.375f);

    // Deactivating the whole object must hold the clip just as disabling the player did: only the
    // one frame after reactivation is added, taking 0.375 to 0.5.
    model.root->setActive(false);
    engine.run(4, kFrame);
    model.root->setActive(true);
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(anim.state("walk")->time(), 0.5f);
    EXPECT_NEAR(bodyX(), 0.5f, 1e-5f);
}

TEST_F(AnimationTest, PlaysTheDefaultClipAutomaticallyUnlessSomethingAlreadyPlays) {
    // The named default wins over the first clip in the list, so "eat" starts and not "idle".
    auto& automatic = model.root->addComponent<Animation>(
        AnimationDesc{.clips = {constantX("idle", "Body", 1), constantX("eat", "Body", 2)}, .defaultClip = "eat"});
    EXPECT_FALSE(automatic.isPlaying()); // not before start
    engine.step(kFrame);
    EXPECT_TRUE(automatic.isPlaying("eat"));
    EXPECT_FLOAT_EQ(bodyX(), 2);

    Engine e;
    anim_test::Model m = anim_test::buildModel(e);
    auto& first = m.root->addComponent<Animation>(AnimationDesc{.clips = {constantX("idle", "Body", 1), constantX("eat", "Body", 2)}});
    // With no default named, the first clip takes that part.
    EXPECT_EQ(first.defaultClip(), "idle");
    first.play("eat"); // game code got there before start
    e.step(kFrame);
    // The automatic start gives way to a clip that is already playing, even though the default is
    // another one.
    EXPECT_TRUE(first.isPlaying("eat"));
    EXPECT_FALSE(first.isPlaying("idle"));

    auto& manual = m.head->addComponent<Animation>(
        AnimationDesc{.clips = {constantX("idle", "", 1)}, .playAutomatically = false});
    e.step(kFrame);
    EXPECT_FALSE(manual.isPlaying());
}

TEST_F(AnimationTest, UnknownClipNamesAreLoggedOnceAndChangeNothing) {
    Animation& anim = addAnimation({constantX("idle", "Body", 1)});
    anim.play("idle");
    engine.step(kFrame);
    // Clears what was logged so far, so the line count below belongs to the unknown names alone.
    log.lines.clear();

    // All these calls share one log line, because the report is made once for each unknown name.
    // Queries answer with false, 0 or null, and stop() and removeClip() do nothing.
    EXPECT_FALSE(anim.play("Gun11_Fire"));
    EXPECT_FALSE(anim.crossFade("Gun11_Fire", 0.3f));
    EXPECT_FALSE(anim.isPlaying("Gun11_Fire"));
    EXPECT_EQ(anim.clipLength("Gun11_Fire"), 0);
    EXPECT_EQ(anim.state("Gun11_Fire"), nullptr);
    anim.stop("Gun11_Fire");
    anim.removeClip("Gun11_Fire");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text.find("'Deer'"), std::string::npos);
    EXPECT_NE(log.lines[0].text.find("'Gun11_Fire'"), std::string::npos);

    EXPECT_TRUE(anim.isPlaying("idle")); // nothing else happened
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(bodyX(), 1);

    anim.play("Other");
    EXPECT_EQ(log.lines.size(), 2u); // another name gets its own line
}

TEST_F(AnimationTest, AddingAndReplacingClips) {
    Animation& anim = addAnimation({});
    // Without a name, play() means the default clip, and here there is none to fall back on.
    EXPECT_FALSE(anim.play()); // no clips: logged
    EXPECT_TRUE(log.contains("without clips"));
    anim.addClip(nullptr);
    // One error in total, for the play() without clips and the null clip together.
    EXPECT_EQ(log.errorCount(), 1);

    // The second argument is the name this player files the clip under, so the clip's own name "x"
    // finds nothing.
    anim.addClip(constantX("x", "Body", 1), "Gun3_Fire");
    EXPECT_TRUE(anim.hasClip("Gun3_Fire"));
    EXPECT_FALSE(anim.hasClip("x"));
    anim.play("Gun3_Fire");
    anim.addClip(constantX("y", "Body", 7), "Gun3_Fire"); // replaces, and stops the old state
    EXPECT_EQ(anim.clipCount(), 1);
    EXPECT_FALSE(anim.isPlaying());
    anim.play("Gun3_Fire");
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(bodyX(), 7);
    anim.removeClip("Gun3_Fire");
    EXPECT_EQ(anim.clipCount(), 0);
    // The removed clip was still playing. This frame checks that the player can be stepped with no
    // clip left.
    engine.step(kFrame);
}

TEST_F(AnimationTest, RelativeTracksOffsetTheRestPose) {
    model.neck->transform().setLocalPosition({1, 2, 3});
    model.neck->transform().setLocalRotation(glm::angleAxis(glm::radians(30.0f), kUp));
    model.neck->transform().setLocalScale({2, 2, 2});
    auto nod = AnimationClip::create({.name = "nod", .length = 1, .wrapMode = WrapMode::Loop});
    // Relative keys combine with the rest pose: position adds, {1, 2, 3} + {0, 1, 0} = {1, 3, 3},
    // and scale multiplies by axis, {2, 2, 2} by {1, 1.5, 1} = {2, 3, 2}.
    nod->positionKey("Body/Neck", 0, {0, 1, 0})
        .rotationKey("Body/Neck", 0, glm::angleAxis(glm::radians(20.0f), kRight))
        .scaleKey("Body/Neck", 0, {1, 1.5f, 1})
        .setRelative("Body/Neck");
    Animation& anim = addAnimation({nod});
    anim.play("nod");
    engine.step(kFrame);
    const Transform& t = model.neck->transform();
    EXPECT_EQ(t.localPosition(), Vec3(1, 3, 3));
    // Quaternion products depend on order. The rest turn stands on the left, so the key's turn is
    // made in the neck's own rotated axes.
    EXPECT_LT(angleBetween(t.localRotation(), glm::angleAxis(glm::radians(30.0f), kUp) *
                                               glm::angleAxis(glm::radians(20.0f), kRight)),
              0.01f);
    EXPECT_EQ(t.localScale(), Vec3(2, 3, 2));
}

TEST_F(AnimationTest, MissingPartIsReportedOnceAndTheOthersStillMove) {
    auto clip = AnimationClip::create({.name = "wag", .length = 1, .wrapMode = WrapMode::Loop});
    clip->positionKey("Body/Tail", 0, Vec3(1)).positionKey("Body", 0, {4, 0, 0});
    Animation& anim = addAnimation({clip});
    anim.play("wag");
    engine.run(5, kFrame);
    EXPECT_FLOAT_EQ(bodyX(), 4);
    int warnings = 0;
    // A line counts only if it names the part, the clip and the animated object together. Five
    // frames with the part missing must give one such line.
    for (const auto& line : log.lines)
        warnings += line.text.find("'Body/Tail'") != std::string::npos && line.text.find("'wag'") != std::string::npos &&
                    line.text.find("'Deer'") != std::string::npos;
    EXPECT_EQ(warnings, 1);

    // A part that appears later is found and animated.
    GameObject& tail = engine.activeScene().createObject("Tail", &model.body->transform());
    // The player keeps looking for a missing part, so one created between frames takes its pose in
    // the very next step without a new play().
    engine.step(kFrame);
    EXPECT_EQ(tail.transform().localPosition(), Vec3(1));
}

TEST_F(AnimationTest, APartDestroyedWhileAnimatingIsSkippedAndItsSuccessorTakesOver) {
    auto clip = AnimationClip::create({.name = "eat", .length = 1, .wrapMode = WrapMode::Loop});
    clip->positionKey("Body/Neck", 0, {0, 0, 0}).positionKey("Body/Neck", 1, {0, 0, 1}).positionKey("Body", 0, {7, 0, 0});
    Animation& anim = addAnimation({clip});
    anim.play("eat");
    engine.run(2, kFrame);

    model.neck->destroy(); // its head with it
    engine.step(kFrame);   // deleted at the end of this frame
    engine.run(3, kFrame);
    // Body is keyed in the same clip, and losing the neck must not stop its track.
    EXPECT_FLOAT_EQ(bodyX(), 7);
    EXPECT_TRUE(anim.isPlaying());
    EXPECT_TRUE(log.contains("'Body/Neck'"));

    GameObject& neck = engine.activeScene().createObject("Neck", &model.body->transform());
    // The clip ran on while the neck was missing: 2 + 1 + 3 + 1 frames make 0.875 s, and z goes
    // from 0 to 1 in 1 s. The new object is matched by its path, not by identity.
    engine.step(kFrame); // time 0.875
    EXPECT_NEAR(neck.transform().localPosition().z, 0.875f, 1e-5f);
}

TEST_F(AnimationTest, TheAnimatedObjectItselfIsThePartWithAnEmptyPath) {
    // Automatic play is left on here, so the only clip starts by itself. The first step both
    // starts and advances it: two frames at 2 units a second give 0.5.
    auto& anim = model.head->addComponent<Animation>(
        AnimationDesc{.clips = {rampX("bob", "", 1, 2, WrapMode::Loop)}});
    engine.run(2, kFrame);
    EXPECT_TRUE(anim.isPlaying("bob"));
    EXPECT_NEAR(model.head->transform().localPosition().x, 0.5f, 1e-5f);
}

TEST_F(AnimationTest, ClipEventsRunTheObjectsOperationsWhenTimePassesThem) {
    std::vector<std::string> calls;
    model.root->addComponent<EventSpy>(&calls);
    auto clip = AnimationClip::create({.name = "cycle", .length = 1, .wrapMode = WrapMode::Loop});
    // The events are added out of time order on purpose. "Nobody" names an operation that the spy
    // does not have.
    clip->positionKey("Body", 0, Vec3(0)).event(0, "Start").event(0.5f, "Half").event(1, "End").event(0.75f, "Nobody");
    Animation& anim = addAnimation({clip});
    anim.play("cycle");
    engine.step(kFrame); // 0 .. 0.125: the event at 0 fires on the first advance
    EXPECT_EQ(calls, (std::vector<std::string>{"Start"}));
    engine.run(3, kFrame); // .. 0.5
    EXPECT_EQ(calls, (std::vector<std::string>{"Start", "Half"}));
    engine.run(4, kFrame); // .. 1.0: End, and the loop's start at the same instant
    EXPECT_EQ(calls, (std::vector<std::string>{"Start", "Half", "End", "Start"}));
    // The second round adds Half, End and the Start of the next loop: 4 + 3 = 7.
    engine.run(8, kFrame); // .. 2.0
    EXPECT_EQ(calls.size(), 7u);
    int nobody = 0;
    for (const auto& line : log.lines) nobody += line.text.find("'Nobody'") != std::string::npos;
    // The clip passed "Nobody" at 0.75 and again at 1.75, yet the missing operation is reported
    // once.
    EXPECT_EQ(nobody, 1);

    // A clip fading out fires no more events.
    calls.clear();
    anim.addClip(constantX("other", "Body", 1));
    // One second of a ten-second fade leaves "cycle" still playing, at a weight of about 0.9. It
    // passes all its event times in these eight frames, so silence comes from the fading and not
    // from a stop.
    anim.crossFade("other", 10);
    engine.run(8, kFrame);
    EXPECT_TRUE(calls.empty());
}

TEST_F(AnimationTest, EventsFollowPingPongAndOnceClips) {
    std::vector<std::string> calls;
    model.root->addComponent<EventSpy>(&calls);
    auto bounce = AnimationClip::create({.name = "bounce", .length = 1, .wrapMode = WrapMode::PingPong});
    bounce->positionKey("Body", 0, Vec3(0)).event(0.25f, "Half");
    auto once = AnimationClip::create({.name = "once", .length = 0.5f, .wrapMode = WrapMode::Once});
    once->positionKey("Body", 0, Vec3(0)).event(0.5f, "End");
    Animation& anim = addAnimation({bounce, once});
    anim.play("bounce");
    engine.run(16, kFrame); // forward past 0.25, back past it at 1.75
    EXPECT_EQ(calls.size(), 2u);

    calls.clear();
    anim.play("once");
    // The clip ends on the fourth frame; the last two check that the event does not fire again.
    // play() also stopped "bounce", so its events cannot add to the list.
    engine.run(6, kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"End"})); // at its end, once
    EXPECT_FALSE(anim.isPlaying());
}

TEST_F(AnimationTest, AThrowingEventIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour {
        Thrower() { registerOp("Boom", [] { throw std::runtime_error("bad"); }); }
    };
    model.root->addComponent<Thrower>();
    auto clip = AnimationClip::create({.name = "c", .length = 1, .wrapMode = WrapMode::Loop});
    // The event at 0.1 s falls inside the first frame, so the exception comes before the two later
    // frames whose progress is checked.
    clip->positionKey("Body", 0, {0, 0, 0}).positionKey("Body", 1, {1, 0, 0}).event(0.1f, "Boom");
    Animation& anim = addAnimation({clip});
    anim.play("c");
    engine.run(3, kFrame);
    EXPECT_TRUE(log.contains("'Boom' threw: bad"));
    // Three frames give 0.375, so the throw neither stopped the clip nor cost it a frame.
    EXPECT_NEAR(bodyX(), 0.375f, 1e-5f);
}

TEST_F(AnimationTest, PlayersAreSampledInCreationOrder) {
    std::vector<std::string> calls;
    auto clip = AnimationClip::create({.name = "c", .length = 1, .wrapMode = WrapMode::Loop});
    // An event at 0 fires on a player's first advance, so the order of the entries is the order in
    // which the players were sampled.
    clip->positionKey("", 0, Vec3(0)).event(0, "Start");
    // The first animal is inactive at first, so it joins the system after the second one.
    GameObject& first = engine.activeScene().createObject("First");
    first.setActive(false);
    first.addComponent<EventSpy>(&calls, "first:");
    first.addComponent<Animation>(AnimationDesc{.clips = {clip}});
    GameObject& second = engine.activeScene().createObject("Second");
    second.addComponent<EventSpy>(&calls, "second:");
    second.addComponent<Animation>(AnimationDesc{.clips = {clip}});
    // Both players are active before the first step, so they start in the same frame and only
    // their place in the system decides who comes first.
    first.setActive(true);
    engine.step(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:Start", "second:Start"}));

    AnimationSystem& system = engine.subsystem<AnimationSystem>();
    EXPECT_EQ(system.playerCount(), 2);
    first.destroy();
    // Destruction takes effect at the end of a frame, so the count is read after stepping rather
    // than straight after destroy().
    engine.run(2, kFrame);
    EXPECT_EQ(system.playerCount(), 1);
}

TEST_F(AnimationTest, APlayerCreatedDuringThePassStartsOnTheNextFrame) {
    // A clip event that builds another animated object while the system walks its players.
    struct Spawner : Behaviour {
        Animation* spawned = nullptr;
        explicit Spawner(ClipPtr clip) {
            registerOp("Spawn", [this, clip] {
                // The clip loops and its event fires again on each round; only the first one may
                // build the calf.
                if (spawned) return;
                GameObject& calf = gameObject().scene().createObject("Calf");
                // The walk clip addresses a part called "Body", so the calf needs a child of that
                // name.
                calf.scene().createObject("Body", &calf.transform());
                spawned = &calf.addComponent<Animation>(AnimationDesc{.clips = {clip}, .playAutomatically = false});
                // The clip is set playing right here, inside the pass, so a time still at 0 after
                // the step can only mean that the new player was not advanced.
                spawned->play(clip->name());
            });
        }
    };
    auto walk = rampX("walk", "Body", 1, 1, WrapMode::Loop);
    auto spawning = AnimationClip::create({.name = "spawning", .length = 1, .wrapMode = WrapMode::Loop});
    spawning->positionKey("Body", 0, Vec3(0)).event(0, "Spawn");
    Spawner& spawner = model.root->addComponent<Spawner>(walk);
    addAnimation({spawning}).play("spawning");
    AnimationSystem& system = engine.subsystem<AnimationSystem>();
    engine.step(kFrame);
    ASSERT_NE(spawner.spawned, nullptr);
    // The new player is registered at once, although this pass does not sample it.
    EXPECT_EQ(system.playerCount(), 2);
    EXPECT_EQ(spawner.spawned->state("walk")->time(), 0); // not sampled in the pass that made it
    engine.step(kFrame);
    // Exactly one frame has been added: the calf neither caught up on the frame it was made in nor
    // missed the next.
    EXPECT_FLOAT_EQ(spawner.spawned->state("walk")->time(), kFrame);
}

} // namespace

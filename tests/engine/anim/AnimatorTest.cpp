// The animator: triggers, parameters and conditions, exit times, cross-fades, bad names and bad
// controllers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "AnimTestModel.h"
#include "engine/anim/Anim.h"
#include "support/LogCapture.h"

using namespace engine;
using anim_test::constantX;
using anim_test::kFrame;
using anim_test::rampX;

namespace {

// An animal's controller: Idle, Walk and Run switch on their triggers; Dead comes from any state
// and is final, so triggers left set from the living states cannot pull a dead animal back up.
std::shared_ptr<AnimatorController> animalController(float fade = 0) {
    // Parameters and states go in before the transitions that name them, because addTransition
    // refuses a name the controller does not hold. No default state is set, so the first one
    // added, Idle, is where an animator starts.
    auto c = AnimatorController::create("animal");
    for (const char* t : {"Idle", "Walk", "Run", "Dead"}) c->addTrigger(t);
    c->addState({.name = "Idle", .clip = constantX("idle", "Body", 0)});
    c->addState({.name = "Walk", .clip = constantX("walk", "Body", 1)});
    c->addState({.name = "Run", .clip = constantX("run", "Body", 2)});
    c->addState({.name = "Dead", .clip = rampX("dead", "Body", 1, 5, WrapMode::Once)});
    const char* living[] = {"Idle", "Walk", "Run"};
    // Gives six transitions, one for each ordered pair of different living states. The string_view
    // makes the test compare text; two plain const char pointers would be compared by address.
    for (const char* from : living)
        for (const char* to : living)
            if (std::string_view(from) != to)
                c->addTransition({.from = from, .to = to, .conditions = {{.parameter = to}}, .duration = fade});
    // Dead is a target here and never a source, which is what makes it final for triggers. A
    // script can still leave it through play().
    c->addTransition({.from = "*", .to = "Dead", .conditions = {{.parameter = "Dead"}}, .duration = fade});
    return c;
}

// Members are built in this order and destroyed in reverse: the log capture is in place before the
// engine exists and outlasts it, and the model needs a finished engine to be built in.
class AnimatorTest : public ::testing::Test {
protected:
    Animator& addAnimator(std::shared_ptr<const AnimatorController> controller) {
        return model.root->addComponent<Animator>(AnimatorDesc{.controller = std::move(controller)});
    }
    // The clips here move Body along x to a different value for each state, so this one number
    // shows which clip is playing and, during a fade, how far the blend has got.
    float bodyX() const { return model.body->transform().localPosition().x; }

    testing_support::LogCapture log;
    Engine engine;
    anim_test::Model model = anim_test::buildModel(engine);
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndTriggersSwitchStatesInTheSameFrame) {
    Animator& anim = addAnimator(animalController());
    EXPECT_EQ(anim.currentState(), "Idle");
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(bodyX(), 0);

    anim.setTrigger("Walk");
    EXPECT_TRUE(anim.getBool("Walk"));
    engine.step(kFrame);
    EXPECT_EQ(anim.currentState(), "Walk");
    EXPECT_FLOAT_EQ(bodyX(), 1);
    EXPECT_FALSE(anim.getBool("Walk")); // consumed by the transition

    // Set every frame while already walking: no re-entry, the state's time runs on.
    for (int i = 0; i < 4; ++i) {
        // Walk has no transition to itself, so nothing consumes this trigger and it stays set. The
        // time checked below is the entry frame plus these four: 5 * 0.125 = 0.625 s.
        anim.setTrigger("Walk");
        engine.step(kFrame);
    }
    EXPECT_EQ(anim.currentState(), "Walk");
    EXPECT_FLOAT_EQ(anim.stateTime(), 5 * kFrame);

    // Walk's trigger is still set at this point and must not matter once Dead is reached. Four
    // frames are 0.5 s, half of the ramp from 0 to 5, hence 2.5.
    anim.setTrigger("Dead");
    engine.run(4, kFrame);
    EXPECT_EQ(anim.currentState(), "Dead");
    EXPECT_NEAR(bodyX(), 2.5f, 1e-5f);
    engine.run(20, kFrame);
    EXPECT_NEAR(bodyX(), 5, 1e-5f); // a Once clip holds its end inside a state
    // After 24 frames Dead has run 3 s of a 1 s clip. The pose stops at the clip's end, but
    // normalizedTime counts on past 1.
    EXPECT_GT(anim.normalizedTime(), 2.0f);
}

TEST_F(AnimatorTest, TransitionsCrossFadeOverTheirDuration) {
    Animator& anim = addAnimator(animalController(0.5f));
    engine.step(kFrame);
    anim.setTrigger("Run");
    // The fade of 0.5 s lasts four frames, so Run's weight goes 0.25, 0.5, 0.75, 1 between Idle's
    // x of 0 and Run's x of 2. The fourth frame completes it, so isInTransition is already false
    // at i = 3, while currentState names the target from the first frame on.
    const float expected[] = {0.5f, 1.0f, 1.5f, 2.0f, 2.0f};
    for (int i = 0; i < 5; ++i) {
        engine.step(kFrame);
        EXPECT_EQ(anim.currentState(), "Run");
        EXPECT_NEAR(bodyX(), expected[i], 1e-5f) << "frame " << i;
        EXPECT_EQ(anim.isInTransition(), i < 3) << "frame " << i;
    }
}

// Transitions are looked for at the start of a frame. The fade to Walk covers frames 1 to 4 and is
// still running when frame 4 starts, so the waiting Run trigger is taken in frame 5.
TEST_F(AnimatorTest, TriggersWaitWhileACrossFadeRunsAndUntilConsumed) {
    Animator& anim = addAnimator(animalController(0.5f));
    anim.setTrigger("Walk");
    engine.step(kFrame);
    ASSERT_TRUE(anim.isInTransition());
    anim.setTrigger("Run");
    engine.run(3, kFrame); // the fade to Walk ends in the third of these frames
    EXPECT_EQ(anim.currentState(), "Walk");
    EXPECT_TRUE(anim.getBool("Run"));
    engine.step(kFrame);
    EXPECT_EQ(anim.currentState(), "Run");
    EXPECT_FALSE(anim.getBool("Run"));

    anim.setTrigger("Idle");
    anim.resetTrigger("Idle");
    // The fade to Run needs three of these six frames. The other three are free to start a
    // transition, so Idle would be reached if resetTrigger had not withdrawn its trigger.
    engine.run(6, kFrame);
    EXPECT_EQ(anim.currentState(), "Run");
}

TEST_F(AnimatorTest, ExitTimeTransitionsWaitForTheSourceStateToPlayThrough) {
    auto c = AnimatorController::create("rifle");
    c->addTrigger("Fire");
    c->addState({.name = "Ready", .clip = constantX("ready", "Body", 0)});
    c->addState({.name = "Fire", .clip = rampX("fire", "Body", 1, 1, WrapMode::Once), .speed = 2});
    c->addTransition({.from = "Ready", .to = "Fire", .conditions = {{.parameter = "Fire"}}, .duration = 0});
    // An exit time is enough without any condition. It is counted in play-throughs of the source
    // state, not in seconds: at speed 2 this 1 s clip gets there after 0.5 s, which is four
    // frames.
    c->addTransition({.from = "Fire", .to = "Ready", .hasExitTime = true, .exitTime = 1, .duration = 0});
    Animator& anim = addAnimator(c);

    anim.setTrigger("Fire");
    engine.step(kFrame);
    EXPECT_EQ(anim.currentState(), "Fire");
    EXPECT_FLOAT_EQ(anim.stateTime(), 0.25f); // at the state's speed of 2
    engine.run(3, kFrame); // the state's time reaches 1 = its length
    EXPECT_EQ(anim.currentState(), "Fire");
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 1);
    engine.step(kFrame); // seen at the start of the next Animate phase
    EXPECT_EQ(anim.currentState(), "Ready");
    EXPECT_FLOAT_EQ(bodyX(), 0);
}

// One row of the table below: the parameter changes made on a new animator before its first frame,
// and the state expected after that frame.
struct ConditionCase {
    const char* what;
    std::function<void(Animator&)> set;
    const char* expectedState;
};

TEST_F(AnimatorTest, BoolIntAndFloatConditions) {
    auto c = AnimatorController::create("params");
    // Grounded has to start true, or the first transition, which fires when it is false, would
    // take every case to Fall.
    c->addBool("Grounded", true);
    c->addInt("Mode", 0);
    c->addFloat("Speed", 0);
    // States without a clip are enough here, since the cases check the state's name and not the
    // pose.
    for (const char* s : {"Stand", "Fall", "Gallop", "Trot", "Backwards"}) c->addState({.name = s});
    c->addTransition({.from = "Stand", .to = "Fall", .conditions = {{.parameter = "Grounded", .mode = ConditionMode::IfNot}}});
    // All conditions of one transition must hold, and transitions are tried in the order added.
    // Speed 4 with Mode 2 satisfies this one, Trot and the last one, and ends in Gallop because
    // Gallop comes first. With Mode 0 it fails on Mode and Trot is taken.
    c->addTransition({.from = "Stand", .to = "Gallop",
                      .conditions = {{.parameter = "Mode", .mode = ConditionMode::Equals, .threshold = 2},
                                     {.parameter = "Speed", .mode = ConditionMode::Greater, .threshold = 3}}});
    c->addTransition({.from = "Stand", .to = "Trot", .conditions = {{.parameter = "Speed", .mode = ConditionMode::Greater, .threshold = 0.5f}}});
    // Less is strict, so the starting Speed of 0 does not lead to Backwards.
    c->addTransition({.from = "Stand", .to = "Backwards", .conditions = {{.parameter = "Speed", .mode = ConditionMode::Less, .threshold = 0}}});
    // A second route to Fall, reached by Mode 2 with Speed 0: Gallop and Trot fail on Speed,
    // Backwards needs a negative one, and Grounded is still true.
    c->addTransition({.from = "Stand", .to = "Fall",
                      .conditions = {{.parameter = "Mode", .mode = ConditionMode::NotEqual, .threshold = 0},
                                     {.parameter = "Grounded", .mode = ConditionMode::If}}});
    // Stops the test here if a transition was refused, as the cases below would then fail for a
    // misleading reason.
    ASSERT_EQ(c->transitionCount(), 5);

    const ConditionCase cases[] = {
        {"nothing set", [](Animator&) {}, "Stand"},
        {"not grounded", [](Animator& a) { a.setBool("Grounded", false); }, "Fall"},
        {"slow", [](Animator& a) { a.setFloat("Speed", 0.25f); }, "Stand"},
        {"trotting speed", [](Animator& a) { a.setFloat("Speed", 1); }, "Trot"},
        {"fast but mode 0: the first that holds wins", [](Animator& a) { a.setFloat("Speed", 4); }, "Trot"},
        {"mode 2 and fast", [](Animator& a) { a.setInt("Mode", 2); a.setFloat("Speed", 4); }, "Gallop"},
        {"mode 2, slow", [](Animator& a) { a.setInt("Mode", 2); }, "Fall"},
        {"negative speed", [](Animator& a) { a.setFloat("Speed", -1); }, "Backwards"},
    };
    for (const ConditionCase& k : cases) {
        // Every case gets its own engine, model and animator but shares the controller. Parameter
        // values belong to the animator, so what one case sets does not reach the next.
        Engine e;
        anim_test::Model m = anim_test::buildModel(e);
        Animator& anim = m.root->addComponent<Animator>(AnimatorDesc{.controller = c});
        k.set(anim);
        e.step(kFrame);
        EXPECT_EQ(anim.currentState(), k.expectedState) << k.what;
    }
}

// The scan of transitions is skipped while nothing it reads changed; what fires, and when, is
// the same: a parameter set to the same value every frame, a change after a quiet spell, an exit
// time reached without any parameter change, and a transition added to the controller later.
TEST_F(AnimatorTest, TransitionsFireAsBeforeWhenTheScanIsSkippedInQuietFrames) {
    auto c = AnimatorController::create("quiet");
    c->addFloat("Speed");
    c->addState({.name = "Idle", .clip = constantX("idle", "Body", 0)});
    c->addState({.name = "Run", .clip = constantX("run", "Body", 2)});
    c->addState({.name = "Tired", .clip = constantX("tired", "Body", 3)});
    c->addTransition({.from = "Idle", .to = "Run", .conditions = {{.parameter = "Speed", .mode = ConditionMode::Greater, .threshold = 1}}, .duration = 0});
    c->addTransition({.from = "Run", .to = "Tired", .hasExitTime = true, .exitTime = 3, .duration = 0});
    Animator& anim = addAnimator(c);
    for (int i = 0; i < 30; ++i) {
        anim.setFloat("Speed", 0.5f); // the same value each frame
        engine.step(kFrame);
    }
    EXPECT_EQ(anim.currentState(), "Idle");
    anim.setFloat("Speed", 2);
    engine.step(kFrame);
    EXPECT_EQ(anim.currentState(), "Run");
    // "run" is one second long: three play-throughs, then Tired, with no parameter touched.
    int frames = 0;
    // The limit of 400 frames, or 50 s, ends the loop if the exit time is never noticed. The entry
    // frame already gave Run 0.125 s, so 23 more frames bring it to 3 s and the 24th makes the
    // switch: 24 * 0.125 = 3.
    while (anim.currentState() == "Run" && frames < 400) {
        engine.step(kFrame);
        ++frames;
    }
    EXPECT_EQ(anim.currentState(), "Tired");
    EXPECT_NEAR(frames * kFrame, 3.0f, 2 * kFrame);
    // A transition added while the animator waits in Tired is seen at once.
    engine.step(kFrame);
    // The animator shares this controller, so the edit reaches it while it runs. Speed is still 2
    // from before, so the condition holds at once and the new transition is the only change that
    // can cause another scan.
    c->addTransition({.from = "Tired", .to = "Idle", .conditions = {{.parameter = "Speed", .mode = ConditionMode::Greater, .threshold = 1}}, .duration = 0});
    engine.step(kFrame);
    EXPECT_EQ(anim.currentState(), "Idle");
}

TEST_F(AnimatorTest, UnknownOrMistypedNamesAreLoggedOnceAndDoNothing) {
    Animator& anim = addAnimator(animalController());
    engine.step(kFrame);
    // Drops whatever setup logged, so the line counts below start from zero.
    log.lines.clear();

    anim.setTrigger("Attack");
    anim.setTrigger("Attack");
    anim.resetTrigger("Attack");
    EXPECT_FALSE(anim.getBool("Attack"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text.find("'Attack'"), std::string::npos);
    EXPECT_NE(log.lines[0].text.find("'Deer'"), std::string::npos);
    EXPECT_NE(log.lines[0].text.find("'animal'"), std::string::npos);

    // Logging is once per name, not per call: setInt and getFloat on Walk add nothing to the line
    // from setFloat. In the same way play logs Swim and crossFade stays silent, which makes three
    // lines in total.
    anim.setFloat("Walk", 2); // a trigger, not a float
    anim.setInt("Walk", 2);
    EXPECT_EQ(anim.getFloat("Walk"), 0);
    EXPECT_EQ(log.lines.size(), 2u);
    anim.play("Swim");
    anim.crossFade("Swim", 0.2f);
    EXPECT_EQ(log.lines.size(), 3u);

    engine.run(3, kFrame);
    EXPECT_EQ(anim.currentState(), "Idle"); // nothing changed
    EXPECT_FALSE(anim.getBool("Walk"));
}

// A refused call returns false, logs one error and leaves the controller as it was. The twelve
// refusals below therefore give twelve errors, and the counts stay at two states, two parameters
// and one transition.
TEST_F(AnimatorTest, BadControllerEntriesAreLoggedAndLeftOut) {
    auto c = AnimatorController::create("broken");
    EXPECT_TRUE(c->addTrigger("Go"));
    EXPECT_TRUE(c->addBool("Flag"));
    EXPECT_FALSE(c->addInt("Go"));           // duplicate parameter
    EXPECT_TRUE(c->addState({.name = "A"}));
    EXPECT_TRUE(c->addState({.name = "B"}));
    EXPECT_FALSE(c->addState({.name = "A"})); // duplicate state
    EXPECT_FALSE(c->addState({.name = "*"})); // reserved
    // The condition is valid here and in the next call, so the unknown state name is the sole
    // cause of the refusal.
    EXPECT_FALSE(c->addTransition({.from = "A", .to = "Nowhere", .conditions = {{.parameter = "Go"}}}));
    EXPECT_FALSE(c->addTransition({.from = "Nowhere", .to = "B", .conditions = {{.parameter = "Go"}}}));
    EXPECT_FALSE(c->addTransition({.from = "A", .to = "B", .conditions = {{.parameter = "Missing"}}}));
    EXPECT_FALSE(c->addTransition({.from = "A", .to = "B"})); // could never wait for anything
    // The mode must suit the parameter's type: Greater is refused for a trigger, and Equals for a
    // bool.
    EXPECT_FALSE(c->addTransition({.from = "A", .to = "B", .conditions = {{.parameter = "Go", .mode = ConditionMode::Greater}}}));
    EXPECT_FALSE(c->addTransition({.from = "A", .to = "B", .conditions = {{.parameter = "Flag", .mode = ConditionMode::Equals}}}));
    EXPECT_FALSE(c->addTransition({.from = "A", .to = "B", .conditions = {{.parameter = "Go"}}, .duration = -1}));
    // An exit time is accepted for a named source state, as in the rifle test, but not for "*".
    EXPECT_FALSE(c->addTransition({.from = "*", .to = "B", .hasExitTime = true}));
    EXPECT_FALSE(c->setDefaultState("Nowhere"));
    EXPECT_TRUE(c->addTransition({.from = "A", .to = "B", .conditions = {{.parameter = "Go"}}}));
    EXPECT_EQ(log.errorCount(), 12);
    EXPECT_TRUE(log.contains("'broken'"));
    EXPECT_TRUE(log.contains("'Nowhere'"));
    EXPECT_EQ(c->stateCount(), 2);
    EXPECT_EQ(c->parameterCount(), 2);
    EXPECT_EQ(c->transitionCount(), 1);

    // What is left works.
    Animator& anim = addAnimator(c);
    anim.setTrigger("Go");
    engine.step(kFrame);
    EXPECT_EQ(anim.currentState(), "B");
}

TEST_F(AnimatorTest, WithoutAControllerItIsAReportedSceneErrorAndDoesNothing) {
    Animator& anim = model.root->addComponent<Animator>();
    EXPECT_EQ(anim.currentState(), "");
    const std::vector<std::string> problems = engine.activeScene().checkReferences();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("controller"), std::string::npos);
    engine.run(2, kFrame);
    anim.setTrigger("Dead");
    EXPECT_TRUE(log.contains("no controller"));
    EXPECT_TRUE(log.contains("'Dead'"));
    // Body is still at its rest position, so an animator without a controller writes no pose.
    EXPECT_EQ(model.body->transform().localPosition(), Vec3(0, 1, 0));

    // A controller can be given later, and its default state is current at once, before another
    // frame runs.
    anim.setController(animalController());
    EXPECT_EQ(anim.currentState(), "Idle");
}

TEST_F(AnimatorTest, DisabledOrPausedHoldsAndScriptedJumpsWork) {
    Animator& anim = addAnimator(animalController());
    anim.setTrigger("Dead");
    engine.run(2, kFrame);
    const float x = bodyX();

    anim.setEnabled(false);
    engine.run(4, kFrame);
    EXPECT_EQ(bodyX(), x);
    anim.setEnabled(true);
    // With a time scale of 0 the frames still run but no game time passes, so the state's time
    // stays at the two frames played before the animator was disabled.
    engine.clock().setTimeScale(0);
    engine.run(4, kFrame);
    EXPECT_EQ(bodyX(), x);
    EXPECT_FLOAT_EQ(anim.stateTime(), 2 * kFrame);
    engine.clock().setTimeScale(1);

    // play needs no transition and so can leave Dead. The Dead trigger was consumed on entry; were
    // it still set, the any-state transition would take the animator back in the next frame.
    anim.play("Walk");
    EXPECT_EQ(anim.currentState(), "Walk");
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(bodyX(), 1);
    // The fade takes two frames, so after one the pose is halfway between Walk's 1 and Run's 2.
    anim.crossFade("Run", 0.25f);
    engine.step(kFrame);
    EXPECT_NEAR(bodyX(), 1.5f, 1e-5f);

    anim.setSpeed(2);
    // Cuts off the fade that is still running and starts Dead from its beginning, although it was
    // left at 0.25 s. One frame at speed 2 is 0.25 s, and 5 * 0.25 = 1.25.
    anim.play("Dead");
    engine.step(kFrame);
    EXPECT_NEAR(bodyX(), 1.25f, 1e-5f); // two seconds per second of a 0 -> 5 ramp over 1 s
}

TEST_F(AnimatorTest, StateClipsFireTheirEvents) {
    // Counts calls of the operation that the clip's events name. It sits on the same object as the
    // animator.
    struct Spy : Behaviour {
        int steps = 0;
        Spy() { registerOp("FootStep", [this] { ++steps; }); }
    };
    Spy& spy = model.root->addComponent<Spy>();
    auto walk = AnimationClip::create({.name = "walk", .length = 1, .wrapMode = WrapMode::Loop});
    // Both events fall exactly on a frame boundary, 0.25 s being two frames and 0.75 s six. The
    // total of four over two loops thus also shows that an event on the boundary fires once, not
    // in both frames that touch it.
    walk->positionKey("Body", 0, Vec3(0)).event(0.25f, "FootStep").event(0.75f, "FootStep");
    auto c = AnimatorController::create("walker");
    c->addState({.name = "Walk", .clip = walk});
    addAnimator(c);
    engine.run(16, kFrame); // two strides
    EXPECT_EQ(spy.steps, 4);
}

} // namespace

// DeerDeathAndAnimHandler: the idle and eat cycle, running, the death pose with removal of the
// body, and the escape rule.
#include "AnimalTestSupport.h"

namespace animals_test {
namespace {

using game::DeerDeathAndAnimHandler;

// Drives DeerDeathAndAnimHandler frame by frame on small hand-built deer and reads the result from
// the clips, the root's position and whether the body still exists. Each test sets the handler's
// flags through deer() before the first frame, because the handler's start reads or clears state
// in that frame. Later changes, such as IsDeath or the game state's RunOnDeath, are made between
// frames and show in the next ones. Escape is shared by the whole class, so one deer can decide
// the fate of the others.
class DeerAnimationTest : public AnimalTest {
protected:
    struct Deer {
        GameObject* root;
        Animation* anim;
        DeerDeathAndAnimHandler* handler;
    };

    // setUp runs after the clips are assigned and before any frame, so start already sees the
    // flags it sets. The collider on the child model is separate from the box on the root.
    Deer deer(const char* name, Vec3 at, std::function<void(DeerDeathAndAnimHandler&)> setUp = {}) {
        GameObject& root = make(name, at);
        root.addComponent<BoxCollider>(BoxColliderDesc{.size = {1, 1, 1}});
        root.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true});
        GameObject& model = make("Model", Vec3{0}, &root.transform());
        model.addComponent<CapsuleCollider>();
        auto& anim = root.addComponent<Animation>(AnimationDesc{.playAutomatically = false});
        auto& handler = root.addComponent<DeerDeathAndAnimHandler>();
        handler.Idle = stillClip("Idle", 2);
        handler.Eat = stillClip("Eat", 2);
        handler.Run = stillClip("Run", 1);
        handler.DeathAnim = stillClip("Death", 1);
        if (setUp) setUp(handler);
        return {&root, &anim, &handler};
    }

    // The clip that has faded fully in.
    static std::string fullClip(Animation& anim) {
        // While two clips cross-fade neither has full weight, so the result can be an empty
        // string. Callers therefore sample well away from a hand-over.
        for (const char* name : {"Idle", "Eat", "Run", "Death"}) {
            const AnimationState* s = anim.hasClip(name) ? anim.state(name) : nullptr;
            if (s && s->isPlaying() && s->weight() >= 0.999f) return name;
        }
        return "";
    }
};

TEST_F(DeerAnimationTest, IdleAndEatCycleRunsFourSecondsIdleThenTwoSecondsEat) {
    Deer d = deer("Deer", {0, 0, 0}, [](auto& h) { h.IsUsingRandomAnims = true; });
    frames(1); // start: the cycle begins with the idle clip
    struct Mark {
        float at; // seconds after start
        const char* clip;
    };
    // Idle fills 0 to 4 s and eat 4 to 6 s, then the six-second cycle repeats: idle to 10 s, eat
    // to 12 s, idle again. The marks just after a change wait half a second for the fade to end.
    const Mark marks[] = {{0.5f, "Idle"}, {3.9f, "Idle"}, {4.5f, "Eat"},  {5.9f, "Eat"},
                          {6.5f, "Idle"}, {9.9f, "Idle"}, {10.5f, "Eat"}, {12.5f, "Idle"}};
    float now = 0;
    for (const Mark& m : marks) {
        seconds(m.at - now);
        now = m.at;
        EXPECT_EQ(fullClip(*d.anim), m.clip) << "at " << m.at << " s";
    }
    EXPECT_EQ(d.handler->runningRoutineCount(), 1) << "one hand-over at a time, no pile-up";
}

TEST_F(DeerAnimationTest, CycleStaysOffWithoutRandomAnims) {
    Deer d = deer("Deer", {0, 0, 0});
    seconds(5);
    EXPECT_FALSE(d.anim->isPlaying());
    EXPECT_EQ(d.handler->runningRoutineCount(), 0);
}

TEST_F(DeerAnimationTest, RunnerFromTheStartMovesForwardAtRunSpeed) {
    Deer d = deer("Deer", {0, 0, 0}, [](auto& h) {
        h.RunOnDeath = true;
        h.isRunOnStart = true;
    });
    d.root->transform().setEulerAngles({0, 90, 0}); // facing +x
    frames(1);
    EXPECT_NEAR(d.root->transform().position().x, 5 * kFrame, 1e-4f) << "runs from its first frame";
    seconds(2);
    const Vec3 p = d.root->transform().position();
    // One start frame of 0.02 s plus 2 s at 5 m/s gives 10.1 m along x. A z near 0 shows that the
    // run follows the facing direction.
    EXPECT_NEAR(p.x, 5 * (2 + kFrame), 1e-3f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    EXPECT_TRUE(d.anim->isPlaying("Run"));
}

TEST_F(DeerAnimationTest, RunningNeedsRunOnDeathAndEitherTheGameStateOrRunOnStart) {
    struct Case {
        const char* what;
        bool runOnDeath, runOnStart, gameRunOnDeath;
        bool runs;
    };
    // RunOnDeath is the permission and the other two flags are requests: the last case has both
    // requests and still stands, the third has permission but no request.
    const Case cases[] = {
        {"allowed, on start", true, true, false, true},
        {"allowed, game state raised", true, false, true, true},
        {"allowed, nothing asks", true, false, false, false},
        {"not allowed", false, true, true, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deer d = deer("Deer", {x, 0, 0}, [&](auto& h) {
            h.RunOnDeath = c.runOnDeath;
            h.isRunOnStart = c.runOnStart;
        });
        frames(1); // start clears the game state's RunOnDeath
        EXPECT_FALSE(gm().RunOnDeath);
        // Raised only after the first frame, since start would have wiped it. A deer that runs
        // covers about 5 m in the next second, well past the 1 m limit.
        gm().RunOnDeath = c.gameRunOnDeath;
        seconds(1);
        EXPECT_EQ(d.root->transform().position().z > 1, c.runs);
        gm().RunOnDeath = false;
        d.root->destroy();
        frames(1);
        x += 10;
    }
}

TEST_F(DeerAnimationTest, DeathHoldsTheDeathPoseSwitchesCollidersOffAndRemovesTheBodyAfterTwoSeconds) {
    Deer grazer = deer("Grazer", {0, 0, 0}, [](auto& h) { h.IsUsingRandomAnims = true; });
    Deer runner = deer("Runner", {10, 0, 0}, [](auto& h) {
        h.RunOnDeath = true;
        h.isRunOnStart = true;
    });
    // The removed bodies can only be asked about through Ref, which turns false when its object is
    // gone; the raw pointers in Deer must not be used after that.
    Ref<GameObject> grazerBody = grazer.root, runnerBody = runner.root;
    // Die during the eat phase: the hand-over back to idle must not raise the body again.
    seconds(4.5f);
    ASSERT_EQ(fullClip(*grazer.anim), "Eat");
    const float z = runner.root->transform().position().z;
    ASSERT_GT(z, 20);
    grazer.handler->IsDeath = true;
    runner.handler->IsDeath = true;
    frames(1);
    for (const Deer* d : {&grazer, &runner}) {
        EXPECT_TRUE(d->anim->isPlaying("Death"));
        EXPECT_EQ(d->anim->state("Death")->wrapMode(), WrapMode::ClampForever);
        EXPECT_FALSE(d->root->getComponent<BoxCollider>()->enabled());
        EXPECT_FALSE(d->handler->RunOnDeath);
        EXPECT_FALSE(d->handler->isRunOnStart);
        EXPECT_FALSE(d->handler->IsUsingRandomAnims);
    }
    // The idle and eat cycle has to be stopped as well as the flag cleared, or its pending
    // hand-over would count as a second routine here.
    EXPECT_EQ(grazer.handler->runningRoutineCount(), 1) << "only the removal is left";

    // With the frame above this is 1.92 s after death, still short of the 2 s removal; the further
    // 0.2 s passes it. The death clip lasts 1 s, so its pose is being held by ClampForever.
    seconds(1.9f);
    ASSERT_TRUE(grazerBody);
    ASSERT_TRUE(runnerBody);
    EXPECT_EQ(fullClip(*grazer.anim), "Death") << "held past its length, and the cycle stays stopped";
    EXPECT_NEAR(runner.root->transform().position().z, z, 1e-4f) << "a dead deer does not run";
    seconds(0.2f);
    EXPECT_FALSE(grazerBody);
    EXPECT_FALSE(runnerBody);
}

TEST_F(DeerAnimationTest, OneDeerInAnEscapeZoneRemovesEveryDeerIncludingLaterOnes) {
    GameObject& exit = make("Exit", {0, 0, 20});
    exit.setTag("GameOver");
    exit.addComponent<BoxCollider>(BoxColliderDesc{.size = {10, 4, 2}, .isTrigger = true});
    Deer runner = deer("Runner", {0, 0, 17}, [](auto& h) {
        h.RunOnDeath = true;
        h.isRunOnStart = true;
    });
    Deer grazer = deer("Grazer", {30, 0, 0});
    GameObject& later = make("Later");
    // Deactivated before the handler is added, so the handler has not started when the escape
    // happens.
    later.setActive(false);
    later.addComponent<DeerDeathAndAnimHandler>();
    Ref<GameObject> a = runner.root, b = grazer.root, c = &later;

    // The zone begins at z = 19 and the runner's box ends at 17.5. Five frames carry it 0.5 m, to
    // 18, so nothing has escaped yet.
    frames(5);
    ASSERT_TRUE(a);
    EXPECT_FALSE(DeerDeathAndAnimHandler::Escape);
    seconds(1); // 5 m/s: the runner reaches the zone
    EXPECT_TRUE(DeerDeathAndAnimHandler::Escape);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    // The class-wide flag is still raised, so a deer that wakes now is removed although it never
    // touched the zone.
    later.setActive(true);
    frames(2);
    EXPECT_FALSE(c);
}

} // namespace
} // namespace animals_test

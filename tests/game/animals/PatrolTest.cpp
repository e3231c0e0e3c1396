// Patrol and Patrol1 on a flat navigation mesh: the idle pose until the first shot, the death
// step and kill camera, the 20 s walk/pause/run rhythm, runners fleeing once the player has fired,
// the escape volumes; and the waypoint walker.
#include "AnimalTestSupport.h"
#include "game/animals/deathCall.h"
#include "game/animals/navemeshmanager.h"

namespace animals_test {
namespace {

using game::Patrol;
using game::Patrol1;
using game::PlayerShooting;

// Runs Patrol, Patrol1 and navemeshmanager on flat ground and checks them through the agent, the
// animator triggers and the distance covered. Tests in which an animal walks call bakeNavigation
// before they place it; the two that only shoot a standing animal do without. A kill takes two
// steps, as in the game: DeerDeath with a ray hit counts it and turns the colliders off, then the
// Dead flag makes the next frame run the death step. The alert, the shot flags and the kill
// counters are shared state, so tests that loop over cases reset them for each round.
class PatrolTest : public AnimalTest {
protected:
    PatrolTest() {
        make("Ground").addComponent<FlatGround>(40.0f);
        make("Player", {0, 0, -30}).setTag("Player");
    }

    GameObject& point(Vec3 at) { return make("Point", at); }

    struct Walker {
        GameObject* root;
        NavMeshAgent* agent;
        Animator* animator;
    };
    // An animal with an agent, an animator, a box collider on itself and a body zone below it.
    Walker walker(const char* name, Vec3 at, bool dynamicBody = false) {
        GameObject& root = make(name, at);
        // At 50 m/s² the agent reaches its speed within a few frames, so distances can be worked
        // out as speed times time.
        auto& agent = root.addComponent<NavMeshAgent>(NavMeshAgentDesc{.speed = 3.5f, .acceleration = 50});
        auto& animator = root.addComponent<Animator>(AnimatorDesc{.controller = triggerController()});
        root.addComponent<BoxCollider>(BoxColliderDesc{.center = {0, 1, 0}, .size = {1, 1, 1}});
        // A test that checks the switch to kinematic at death must ask for a dynamic body, because
        // the default one is kinematic from the start. Without gravity it does not fall before it
        // is shot.
        root.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = !dynamicBody, .useGravity = false});
        root.addComponent<MinimapMarker>();
        return {&root, &agent, &animator};
    }
    // Children 0..3 of a Patrol animal: a body zone, a head zone, the kill camera, an extra object.
    void rig(GameObject& animal, bool withCamera = true) {
        // Order of creation matters, because the death code finds the kill camera as child 2 and
        // the object to hide as child 3. The body capsule reaches from 0.6 to 1.4 m and the head
        // from 1.7 to 2.3 m, so a level ray at height 1 or 2 meets only one of them.
        GameObject& body = zone(animal, "Body", "Target", {0, 1, 0});
        body.addComponent<CapsuleCollider>(
            CapsuleColliderDesc{.radius = 0.4f, .height = 2, .direction = Axis::Z});
        GameObject& head = zone(animal, "Head", "Head", {0, 2, 0.8f});
        head.addComponent<SphereCollider>(SphereColliderDesc{.radius = 0.3f});
        if (withCamera)
            killCamera(animal);
        else
            make("NotACamera", Vec3{0}, &animal.transform()).setActive(false);
        make("Extra", Vec3{0}, &animal.transform());
    }
    float flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }
};

// ---- Patrol ------------------------------------------------------------------------------------

TEST_F(PatrolTest, WalksToItsFirstPointOnlyAndWaitsThere) {
    bakeNavigation();
    Walker w = walker("Deer", {0, 0, 0});
    auto& patrol = w.root->addComponent<Patrol>();
    GameObject& first = point({8, 0, 0});
    patrol.points = {&first, &point({-8, 0, 8})};
    // The 8 m to the first point take about 2.3 s at 3.5 m/s, so the animal has long arrived.
    seconds(6);
    EXPECT_LT(flatDistance(w.root->transform().position(), first.transform().position()), 0.6f);
    EXPECT_FALSE(w.agent->autoBraking());
    // The index already names the second point although the animal is not sent there.
    EXPECT_EQ(patrol.destPoint, 1);
    EXPECT_EQ(patrol.Player.get(), engine.findWithTag("Player"));
    // The second point is about 18 m away, some 5 s of walking, so an animal that had been sent on
    // would be far from the first by now.
    seconds(6);
    EXPECT_LT(flatDistance(w.root->transform().position(), first.transform().position()), 0.6f) << "stays";
}

TEST_F(PatrolTest, EmptyRouteStaysWhereItIs) {
    bakeNavigation();
    Walker w = walker("Deer", {3, 0, 3});
    w.root->addComponent<Patrol>();
    seconds(3);
    EXPECT_LT(flatDistance(w.root->transform().position(), {3, 0, 3}), 0.05f);
}

TEST_F(PatrolTest, IdleAnimalHoldsItsIdlePoseUntilThePlayerFires) {
    bakeNavigation();
    Walker w = walker("Deer", {0, 0, 0});
    auto& patrol = w.root->addComponent<Patrol>();
    patrol.idle = true;
    patrol.points = {&point({8, 0, 0})};
    frames(1);
    for (int k = 0; k < 20; ++k) {
        frames(1);
        // The trigger is taken in every round, so this holds only if Patrol sets it anew on each
        // frame.
        ASSERT_TRUE(takeTrigger(*w.animator, "Idle")) << "frame " << k;
    }
    EXPECT_FLOAT_EQ(w.agent->speed(), 0);
    EXPECT_LT(flatDistance(w.root->transform().position(), {0, 0, 0}), 0.05f);

    gm().IsFired = true;
    frames(1);
    // Drops a trigger that may be left from before the alert, so that the check below sees only
    // the five frames that follow.
    takeTrigger(*w.animator, "Idle");
    frames(5);
    EXPECT_FALSE(takeTrigger(*w.animator, "Idle")) << "alerted: the idle pose is left";
}

TEST_F(PatrolTest, StartClearsTheAlertAndIsFireddStartsAlerted) {
    bakeNavigation();
    gm().IsFired = true;
    walker("Calm", {0, 0, 0}).root->addComponent<Patrol>();
    frames(1);
    EXPECT_FALSE(gm().IsFired);

    auto& alerted = walker("Alert", {5, 0, 0}).root->addComponent<Patrol>();
    // Must be set before the first frame, because start decides there whether the alert is cleared
    // or raised.
    alerted.IsFIREDDD = true;
    frames(1);
    EXPECT_TRUE(gm().IsFired);
}

TEST_F(PatrolTest, DeerDeathCountsTheShotZoneAndSwitchesTheCollidersOff) {
    float x = -20;
    for (const ShotZone& c : shotZones()) {
        SCOPED_TRACE(c.what);
        game::resetProcess();
        gm().TotalDeerToKill = 5;
        // Earlier animals stay in the scene, so each round stands 10 m further along x, out of the
        // line of the next shot.
        Walker w = walker("Deer", {x, 0, 0}, /*dynamicBody=*/true);
        auto& patrol = w.root->addComponent<Patrol>();
        rig(*w.root);
        frames(1);
        auto hits = shoot({x, 1, -10});
        ASSERT_EQ(hits.size(), 1u);
        c.flag = true;
        // No frame runs between this call and the checks, so the count, the cleared flag, the
        // disabled colliders and the kinematic body are all the work of DeerDeath itself and not
        // of the death step.
        patrol.DeerDeath(hits[0]);
        patrol.Dead = true;
        EXPECT_FALSE(c.flag);
        EXPECT_EQ(gm().*c.counter, 1);
        EXPECT_EQ(gm().KillTotal(), 1);
        // Every zone is off: neither the body nor the sphere head can be counted again.
        EXPECT_TRUE(shoot({x, 1, -10}).empty());
        EXPECT_TRUE(shoot({x, 2, -10}).empty());
        EXPECT_FALSE(w.root->getComponent<BoxCollider>()->enabled());
        EXPECT_TRUE(w.root->getComponent<Rigidbody>()->isKinematic());
        x += 10;
    }
}

TEST_F(PatrolTest, DeadAnimalGoesLimpOnceAndSwitchesItselfOff) {
    bakeNavigation();
    Walker w = walker("Deer", {0, 0, 0});
    auto& patrol = w.root->addComponent<Patrol>();
    patrol.points = {&point({20, 0, 0})};
    rig(*w.root);
    gm().TotalDeerToKill = 3;
    seconds(1);
    const Vec3 at = w.root->transform().position();

    PlayerShooting::bodyShot = true;
    // The animal has walked for a second, so the shot is aimed at its present x. A miss makes
    // at(0) throw instead of reading past the end.
    patrol.DeerDeath(shoot({at.x, 1, -10}).at(0));
    patrol.Dead = true;
    frames(1);
    EXPECT_TRUE(takeTrigger(*w.animator, "Dead"));
    EXPECT_EQ(w.root->tag(), "Dead");
    EXPECT_FALSE(w.agent->enabled());
    EXPECT_FLOAT_EQ(w.agent->speed(), 0);
    EXPECT_TRUE(w.agent->autoBraking());
    EXPECT_FALSE(w.root->getComponent<MinimapMarker>()->isActive());
    EXPECT_FALSE(w.root->transform().child(3)->gameObject().activeSelf());
    EXPECT_FALSE(patrol.enabled());
    // The target is three and only one kill is counted, so the delayed camera call must not be
    // scheduled.
    EXPECT_FALSE(patrol.isInvoking("Cameraa")) << "one kill of three";

    // Long enough for a walking animal to cover 7 m, so staying within 0.3 m shows that it really
    // stopped.
    seconds(2);
    EXPECT_FALSE(takeTrigger(*w.animator, "Dead")) << "the death step ran once";
    EXPECT_LT(flatDistance(w.root->transform().position(), at), 0.3f);
}

TEST_F(PatrolTest, KillCameraOnlyWhenTheTargetIsMetAndChildTwoCarriesACamera) {
    struct Case {
        const char* what;
        bool camera;
        int target;
        bool shown;
    };
    const Case cases[] = {
        {"target met, camera", true, 1, true},
        {"target met, no camera", false, 1, false},
        {"target not met", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::resetProcess();
        GameObject& playerRigObject = playerRig();
        Walker w = walker("Deer", {0, 0, 0});
        auto& patrol = w.root->addComponent<Patrol>();
        rig(*w.root, c.camera);
        gm().TotalDeerToKill = c.target;
        frames(1);
        PlayerShooting::HeadSHOT = true;
        patrol.DeerDeath(shoot({0, 2, -10}).at(0));
        patrol.Dead = true;
        frames(1);
        GameObject& child2 = w.root->transform().child(2)->gameObject();
        // The camera is due 1.8 s after the death step. These 88 frames end at 1.76 s and the next
        // three at 1.82 s, one check on each side.
        frames(88); // 1.76 s after the death step
        EXPECT_FALSE(child2.activeSelf());
        frames(3);
        EXPECT_EQ(child2.activeSelf(), c.shown);
        EXPECT_EQ(playerRigObject.activeSelf(), !c.shown);
        // Both are removed and a frame is run, because the next round puts a new animal on the
        // same spot and makes its own player rig.
        w.root->destroy();
        playerRigObject.destroy();
        frames(1);
    }
}

TEST_F(PatrolTest, EnteringAnEscapeVolumeRaisesTheClassFlag) {
    bakeNavigation();
    // The volume covers x from 9 to 11 and z from -5 to 5, so both routes pass through it. The
    // deer's box touches it after 8.5 m, about 2.4 s; the herd animal needs 4.5 s for its 4.5 m,
    // still inside its ten seconds of walking.
    GameObject& exit = make("Exit", {10, 1, 0});
    exit.setTag("GameOver");
    exit.addComponent<BoxCollider>(BoxColliderDesc{.size = {2, 4, 10}, .isTrigger = true});
    Walker deer = walker("Deer", {0, 0, -2});
    deer.root->addComponent<Patrol>().points = {&point({14, 0, -2})};
    Walker herd = walker("Herd", {4, 0, 2}); // walks at 1 m/s
    herd.root->addComponent<Patrol1>().points = {&point({14, 0, 2})};
    frames(1);
    EXPECT_FALSE(Patrol::Escape);
    EXPECT_FALSE(Patrol1::Escape);
    seconds(8);
    // The two classes keep separate flags, so each needs an animal of its own to raise it.
    EXPECT_TRUE(Patrol::Escape);
    EXPECT_TRUE(Patrol1::Escape);
}

// ---- Patrol1 -----------------------------------------------------------------------------------

TEST_F(PatrolTest, HerdRhythmWalksTenSecondsPausesFiveRunsFiveAndStartsOver) {
    bakeNavigation();
    Walker w = walker("Herd", {-30, 0, 0});
    auto& herd = w.root->addComponent<Patrol1>();
    // The first point is 65 m away, while one cycle covers about 10 m walking and 20 m running.
    // The animal does not arrive during the test, so only the rhythm changes its speed.
    herd.points = {&point({35, 0, 0}), &point({-35, 0, 0})};
    frames(1);
    EXPECT_TRUE(takeTrigger(*w.animator, "Walk"));
    struct Mark {
        float at;
        const char* trigger;
        float speed;
        bool autoBraking;
    };
    // Most marks sit 0.1 s before or after a phase change at 10, 15 or 20 s; the last two show the
    // second cycle repeating the first.
    const Mark marks[] = {
        {5, "Walk", 1, false},     {9.9f, "Walk", 1, false}, {10.1f, "Idle", 0, true},
        {14.9f, "Idle", 0, true},  {15.1f, "Run", 4, false}, {19.9f, "Run", 4, false},
        {20.5f, "Walk", 1, false}, {30.5f, "Idle", 0, true},
    };
    float now = 0;
    for (const Mark& m : marks) {
        seconds(m.at - now);
        now = m.at;
        SCOPED_TRACE(m.at);
        // Clears what earlier frames left, so the single frame that follows has to set the trigger
        // itself. That frame is added to the running time to keep the later marks exact.
        takeTrigger(*w.animator, m.trigger);
        frames(1);
        now += kFrame;
        EXPECT_TRUE(takeTrigger(*w.animator, m.trigger)) << "set on every frame of the phase";
        EXPECT_FLOAT_EQ(w.agent->speed(), m.speed);
        EXPECT_EQ(w.agent->autoBraking(), m.autoBraking);
    }
    // The counter restarts at 20 s, so 30.5 s after the start it stands at about 10.5.
    EXPECT_NEAR(herd.MoveTime, 10.5f, 0.1f);
}

TEST_F(PatrolTest, HerdRouteLoops) {
    bakeNavigation();
    Walker w = walker("Herd", {0, 0, 0});
    auto& herd = w.root->addComponent<Patrol1>();
    GameObject& a = point({3, 0, 0});
    GameObject& b = point({3, 0, 3});
    herd.points = {&a, &b};
    frames(1);
    auto closeTo = [&](GameObject& p) {
        return flatDistance(w.root->transform().position(), p.transform().position()) < 0.6f;
    };
    // Each stage is looked at only once the one before it is reached, so the animal must visit a,
    // then b, then a again. The 9 m take about 9 s at walking speed, well within the limit.
    bool reachedA = false, reachedB = false, backAtA = false;
    for (int k = 0; k < 1500 && !backAtA; ++k) { // 30 s at walking speed 1
        frames(1);
        if (!reachedA)
            reachedA = closeTo(a);
        else if (!reachedB)
            reachedB = closeTo(b);
        else
            backAtA = closeTo(a);
    }
    EXPECT_TRUE(reachedA);
    EXPECT_TRUE(reachedB);
    EXPECT_TRUE(backAtA);
}

TEST_F(PatrolTest, AlertFreezesTheRhythmAndRunnersFleeToTheirEscapePoint) {
    bakeNavigation();
    GameObject& escape = point({30, 0, 30});
    Walker runner = walker("Runner", {-30, 0, 0});
    auto& fleeing = runner.root->addComponent<Patrol1>();
    fleeing.points = {&point({35, 0, 0}), &point({-35, 0, 0})};
    fleeing.Runner = true;
    fleeing.EscapePoint = &escape;
    Walker stayer = walker("Stayer", {-30, 0, -10});
    auto& staying = stayer.root->addComponent<Patrol1>();
    staying.points = {&point({35, 0, -10}), &point({-35, 0, -10})};
    // The pause lasts from 10 to 15 s and has speed 0, so the phase that gets frozen is easy to
    // tell from walking or fleeing.
    seconds(12); // into the pause

    gm().IsFired = true; // the first shot
    frames(1);
    const float frozen = staying.MoveTime;
    seconds(5);
    // Without the freeze the five seconds would have carried the counter from 12 to 17, into the
    // running phase.
    EXPECT_FLOAT_EQ(staying.MoveTime, frozen);
    EXPECT_FLOAT_EQ(staying.agent->speed(), 0) << "a non-runner keeps the speed of its phase";
    EXPECT_FALSE(staying.isOnRun);

    EXPECT_TRUE(fleeing.isOnRun);
    EXPECT_FLOAT_EQ(runner.agent->speed(), 4);
    EXPECT_FALSE(runner.agent->autoBraking());
    EXPECT_LT(flatDistance(runner.agent->destination(), escape.transform().position()), 0.6f);
    // From about x = -20 the escape point is some 58 m away, roughly 15 s at 4 m/s, so the runner
    // has time to spare.
    seconds(20);
    EXPECT_LT(flatDistance(runner.root->transform().position(), escape.transform().position()), 1.0f);
}

TEST_F(PatrolTest, APatrolAnimalPlacedAfterTheShotCalmsTheRunnersUntilTheNextShot) {
    bakeNavigation();
    GameObject& escape = point({30, 0, 30});
    Walker runner = walker("Runner", {-30, 0, 0});
    auto& herd = runner.root->addComponent<Patrol1>();
    herd.points = {&point({35, 0, 0})};
    herd.Runner = true;
    herd.EscapePoint = &escape;
    seconds(1);
    gm().IsFired = true;
    seconds(1);
    const float heldAt = herd.MoveTime;
    EXPECT_FLOAT_EQ(runner.agent->speed(), 4);

    // The alert belongs to the game state and not to one animal, so this start also ends the
    // flight of a herd animal elsewhere.
    walker("Spawned", {0, 0, -20}).root->addComponent<Patrol>(); // clears the alert when it starts
    frames(1);
    EXPECT_FALSE(gm().IsFired);
    seconds(2);
    // The counter was held at about 1 s and goes on from there to about 3 s, still in the walking
    // phase, hence speed 1 below.
    EXPECT_GT(herd.MoveTime, heldAt + 1.5f) << "the rhythm runs again";
    EXPECT_FLOAT_EQ(runner.agent->speed(), 1) << "walking, not fleeing";

    gm().IsFired = true;
    frames(1);
    EXPECT_FLOAT_EQ(runner.agent->speed(), 4);
}

TEST_F(PatrolTest, HuntOverFreezesTheRhythmAndStopsTheFlight) {
    bakeNavigation();
    Walker w = walker("Runner", {-30, 0, 0});
    auto& herd = w.root->addComponent<Patrol1>();
    herd.points = {&point({35, 0, 0})};
    herd.Runner = true;
    herd.EscapePoint = &point({30, 0, 30});
    seconds(3);
    // Both flags are raised before the next frame, so the end of the hunt has to win over the
    // alert: the counter stays put and no flight begins.
    gm().GAMESTOPED = true;
    gm().IsFired = true;
    const float heldAt = herd.MoveTime;
    seconds(3);
    EXPECT_FLOAT_EQ(herd.MoveTime, heldAt);
    EXPECT_FALSE(herd.isOnRun);
}

TEST_F(PatrolTest, HerdAnimalKilledThroughDeathCallStopsAndGoesLimp) {
    bakeNavigation();
    Walker w = walker("Herd", {-30, 0, 0});
    auto& herd = w.root->addComponent<Patrol1>();
    herd.points = {&point({35, 0, 0})};
    auto& death = w.root->addComponent<game::deathCall>();
    rig(*w.root);
    gm().TotalDeerToKill = 4;
    seconds(2);

    const Vec3 at = w.root->transform().position();
    PlayerShooting::bodyShot = true;
    death.DeerDeath(shoot({at.x, 1, -10}).at(0));
    death.Dead();
    // Dead() passes the death on to Patrol1 at once; the herd's own death step then runs in the
    // next frame.
    EXPECT_TRUE(herd.Dead);
    frames(1);
    EXPECT_TRUE(takeTrigger(*w.animator, "Dead"));
    EXPECT_EQ(w.root->tag(), "Dead");
    EXPECT_FALSE(w.agent->enabled());
    EXPECT_FALSE(herd.enabled());
    seconds(3);
    EXPECT_LT(flatDistance(w.root->transform().position(), at), 0.3f);
    // Two components take part in this death, yet the kill is counted only once.
    EXPECT_EQ(gm().DeerDied, 1);
}

// ---- navemeshmanager ---------------------------------------------------------------------------

TEST_F(PatrolTest, WaypointWalkerLoopsAtGroundLevelAndLogsEachNewIndex) {
    bakeNavigation();
    testing_support::LogCapture log;
    // Slowed on purpose, so that the check after the first frame proves that the walker sets the
    // time scale back to 1.
    engine.clock().setTimeScale(0.5f);
    GameObject& walkerObject = make("Criminal", {0, 0, 0});
    walkerObject.addComponent<NavMeshAgent>(NavMeshAgentDesc{.speed = 4, .acceleration = 50});
    auto& walk = walkerObject.addComponent<game::navemeshmanager>();
    // Raised waypoints: the walker aims at the ground below them, and comes within reach there.
    walk.WayPonints = {&point({8, 1.5f, 0}), &point({8, 1.5f, 8}), &point({0, 1.5f, 8})};
    frames(1);
    EXPECT_FLOAT_EQ(engine.clock().timeScale(), 1);
    // Records only changes of the index. The four changes need about 35 m of walking, roughly 9 s
    // at 4 m/s, and the loop allows 20 s.
    std::vector<int> order;
    for (int k = 0; k < 1000 && order.size() < 4; ++k) {
        const int before = walk.index;
        frames(1);
        if (walk.index != before) order.push_back(walk.index);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_TRUE(log.contains("criminal index 1"));
    EXPECT_TRUE(log.contains("criminal index 0"));
}

TEST_F(PatrolTest, SingleWaypointIsKeptAndLogsIndexZeroEachFrameWithinReach) {
    bakeNavigation();
    GameObject& walkerObject = make("Criminal", {0, 0, 0});
    walkerObject.addComponent<NavMeshAgent>();
    auto& walk = walkerObject.addComponent<game::navemeshmanager>();
    walk.WayPonints = {&point({1, 0, 0})};
    frames(1);
    // Capturing starts after the first frame, so exactly the ten frames below are counted. With
    // one waypoint the next index wraps back to 0, and the walker is within reach of it from the
    // start.
    testing_support::LogCapture log;
    frames(10);
    int lines = 0;
    for (const auto& line : log.lines)
        lines += line.text == "criminal index 0";
    EXPECT_EQ(lines, 10);
    EXPECT_EQ(walk.index, 0);
}

} // namespace
} // namespace animals_test

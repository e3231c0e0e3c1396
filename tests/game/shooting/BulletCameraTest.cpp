// The bullet launcher's flight on the real clock with the game clock stopped, its hand-back to the
// play screen, and the action camera's stepped sequence with its physical bullet.
#include <cmath>

#include "ShootingFixture.h"
#include "game/shooting/ActionCamera.h"
#include "game/shooting/BulletTravel.h"
#include "support/LogCapture.h"

using namespace game;

namespace shooting_test {
namespace {

// --- the bullet launcher ----------------------------------------------------------------------------

class LauncherTest : public ShootingFixture {
protected:
    // The base SetUp must come first, because it creates the screen whose flag is changed here.
    void SetUp() override {
        ShootingFixture::SetUp();
        // Keep EnemyHit for the test to see: the shooting component takes it only in started play.
        screen->IsGameStarted = false;
    }
    engine::GameObject* flyingBullet() const { return eng->find("FlyingBullet"); }

    // One snapshot is taken after each step. The bullet's position is NaN when no object named
    // FlyingBullet exists, so a test must not compare it without thinking of that case.
    struct Frame {
        double elapsed; // real seconds since FireBullet
        int state;
        Vec3 camera;
        Vec3 bullet;
        bool enemyHit;
        float timeScale;
    };
    // Fires from the barrel's point along +z and records every frame until arrival (or 10 s).
    std::vector<Frame> fly(Vec3 from, Vec3 to) {
        // The start time is read after the shot and before the first step, so the first entry
        // already has one frame on it. The loop stops after recording the arrival, which makes the
        // last entry the arrival frame. A flight that never arrives also returns, so callers check
        // enemyHit on that entry first.
        launcher->FireBullet(from, to, engine::Quat{1, 0, 0, 0});
        const double start = eng->clock().realTime();
        std::vector<Frame> frames;
        for (int i = 0; i < 300; ++i) {
            step();
            engine::GameObject* b = flyingBullet();
            frames.push_back({eng->clock().realTime() - start, launcher->State, bulletCam->transform().position(),
                              b ? b->transform().position() : Vec3(NAN), CreateBullet::EnemyHit,
                              eng->clock().timeScale()});
            if (CreateBullet::EnemyHit) break;
        }
        return frames;
    }
};

TEST_F(LauncherTest, FireBulletStopsTheClockAndTakesTheView) {
    launcher->FireBullet({0, 1, 0}, {0, 1, 60}, engine::Quat{1, 0, 0, 0});
    EXPECT_EQ(eng->clock().timeScale(), 0);
    EXPECT_TRUE(bulletCam->enabled());
    EXPECT_TRUE(screen->BulletCamActive);
    EXPECT_EQ(launcher->State, 1);
    EXPECT_NEAR(launcher->Distance, 60, 1e-4);
    // 60 units in 6 units of flight time is a speed of 10. The flight clock runs three times as
    // fast as real time, so those 6 take 2 real seconds.
    EXPECT_NEAR(launcher->StartToTargetTime, 6, 1e-4);
    ASSERT_NE(flyingBullet(), nullptr);
    // All of this is read before a step, so FireBullet sets it up itself. Along the shot the
    // bullet begins 0.8 behind the given point and StartPos lies 0.6 ahead of it; the camera sits
    // 0.3 to the side and 0.35 further back than the bullet.
    EXPECT_NEAR(glm::distance(flyingBullet()->transform().position(), Vec3(0, 1, -0.8f)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(launcher->StartPos, Vec3(0, 1, 0.6f)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(bulletCam->transform().position(), Vec3(-0.3f, 1, -0.8f - 0.35f)), 0, 1e-5);
    step();
    EXPECT_FALSE(aim->activeSelf()) << "the crosshair is hidden during the flight";
}

TEST_F(LauncherTest, SixtyUnitsTakeTwoSecondsOutAndTwoSecondsOfFlight) {
    const double gameTimeBefore = eng->clock().time();
    const auto frames = fly({0, 1, 0}, {0, 1, 60});
    ASSERT_TRUE(frames.back().enemyHit);

    // EnemyHit on the first frame after 4 real seconds; the game clock stood still all the way.
    EXPECT_GT(frames.back().elapsed, 4.0);
    EXPECT_LE(frames.back().elapsed, 4.0 + 2 * kFrame + 1e-6);
    // The last entry is left out because it is the arrival frame, where EnemyHit is set and the
    // time scale is 1 again.
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        EXPECT_EQ(frames[i].timeScale, 0);
        EXPECT_FALSE(frames[i].enemyHit);
        if (frames[i].state == 1) {
            EXPECT_LE(frames[i].elapsed, 2.0 + kFrame + 1e-6);
        }
    }
    EXPECT_EQ(frames.back().timeScale, 1);
    EXPECT_EQ(eng->clock().time(), gameTimeBefore) << "the arrival frame began with the clock stopped too";

    // The camera follows in flight and stops 0.2 / 3 real seconds before arrival.
    // The frame that leaves the barrel restarts the phase clock.
    double flightStart = -1;
    for (const Frame& f : frames)
        if (f.state == 2) {
            flightStart = f.elapsed;
            break;
        }
    ASSERT_GT(flightStart, 1.9);
    int followed = 0, held = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        // Pairs that include the change from the barrel to the flight are skipped; the camera's
        // move there does not belong to following.
        if (frames[i].state != 2 || frames[i - 1].state != 2) continue;
        // This turns real seconds into flight time. The camera stops at 5.8 of 6, and the limits
        // below leave three frames before that moment and one after it unchecked, since the frames
        // do not fall exactly on it.
        const double flight = (frames[i].elapsed - flightStart) * 3;
        const float moved = glm::distance(frames[i].camera, frames[i - 1].camera);
        if (flight < 5.8 - 3 * kFrame * 3) {
            EXPECT_GT(moved, 0) << "flight time " << flight;
            ++followed;
        } else if (flight > 5.8 + 3 * kFrame) {
            EXPECT_EQ(moved, 0) << "flight time " << flight;
            ++held;
        }
    }
    // These counts keep the loop from passing without having compared anything. Two seconds of
    // flight give far more than 40 frames, even without the margin.
    EXPECT_GT(followed, 40);
    EXPECT_GE(held, 1);
}

TEST_F(LauncherTest, AHitAtTheMuzzleIsNotFollowedInFlight) {
    // A distance of 1.5 at speed 10 is 0.15 of flight time, or 0.05 real seconds after the 2
    // seconds in the barrel. That is shorter than the last 0.2 in which the camera stands still,
    // so it never follows.
    const auto frames = fly({0, 1, 0}, {0, 1, 1.5f});
    ASSERT_TRUE(frames.back().enemyHit);
    EXPECT_LE(frames.back().elapsed, 2.05 + 2 * kFrame);
    // The camera stays where the barrel phase left it (in the frame that switched to the flight).
    Vec3 leftAt{NAN};
    int flightFrames = 0;
    for (const Frame& f : frames) {
        if (f.state != 2) continue;
        // NaN marks that no flight frame has been seen yet. The first one gives the position that
        // all later ones must match exactly.
        if (std::isnan(leftAt.x)) leftAt = f.camera;
        EXPECT_EQ(f.camera, leftAt);
        ++flightFrames;
    }
    EXPECT_GE(flightFrames, 1);
}

TEST_F(LauncherTest, AZeroDistanceArrivesWithoutNaNs) {
    // With start and target at the same point there is no direction to normalise and no length to
    // divide by, and one NaN would spread into the positions of bullet and camera.
    const auto frames = fly({0, 1, 0}, {0, 1, 0});
    ASSERT_TRUE(frames.back().enemyHit);
    for (const Frame& f : frames) {
        // State 3 is left out because the bullet may be gone by then, and fly() itself records NaN
        // for a missing bullet.
        if (f.state != 3) {
            EXPECT_TRUE(std::isfinite(f.bullet.x) && std::isfinite(f.camera.z));
        }
    }
}

TEST_F(LauncherTest, ArrivalRestartsTheClockAndHandsTheViewBackHalfASecondLater) {
    const auto frames = fly({0, 1, 0}, {0, 1, 30});
    ASSERT_TRUE(frames.back().enemyHit);
    EXPECT_EQ(eng->clock().timeScale(), 1);
    step(); // destruction is at the end of the frame
    EXPECT_EQ(flyingBullet(), nullptr);
    EXPECT_TRUE(screen->BulletCamActive);
    // The two checks lie on either side of the half second: one frame and 0.4 s are before it,
    // another 0.1 s is past it.
    stepSeconds(0.4f); // 0.43 s after arrival
    EXPECT_TRUE(screen->BulletCamActive);
    stepSeconds(0.1f);
    EXPECT_FALSE(screen->BulletCamActive);
    EXPECT_FALSE(bulletCam->enabled());
    EXPECT_TRUE(mainCam->enabled());
    EXPECT_TRUE(aim->activeSelf());
}

TEST_F(LauncherTest, ANewShotReplacesABulletStillInTheAir) {
    launcher->FireBullet({0, 1, 0}, {0, 1, 60}, engine::Quat{1, 0, 0, 0});
    // After ten frames the first bullet is still in its two seconds in the barrel. The second shot
    // must remove it and begin again at state 1, and the step that follows lets the removal take
    // effect before bullets are counted by name.
    step(10);
    launcher->FireBullet({0, 1, 0}, {0, 1, 20}, engine::Quat{1, 0, 0, 0});
    EXPECT_EQ(launcher->State, 1);
    step();
    int bullets = 0;
    for (engine::GameObject* o : eng->activeScene().allObjects()) bullets += o->name() == "FlyingBullet";
    EXPECT_EQ(bullets, 1);
}

TEST_F(LauncherTest, AMissingBulletModelStillFliesAndRestartsTheClock) {
    testing_support::LogCapture log;
    // The flight runs on the launcher's own values and not on the model, so it must end without
    // one. If it did not, the game clock stopped by FireBullet would never start again.
    launcher->BulletModel = "NoSuchPrefab";
    const auto frames = fly({0, 1, 0}, {0, 1, 30});
    ASSERT_TRUE(frames.back().enemyHit);
    EXPECT_EQ(eng->clock().timeScale(), 1);
    EXPECT_TRUE(log.contains("NoSuchPrefab"));
}

// --- the action camera ----------------------------------------------------------------------------------

class ActionFixture : public ShootingFixture {
protected:
    ActionCamera* action = nullptr;
    GameObject *actionCam = nullptr, *gunView = nullptr, *hud = nullptr, *actionGun = nullptr;
    // The prefab builder below reads these two when a bullet is made, not when it is registered. A
    // test can therefore change them after SetUp, as long as it does so before the bullet appears.
    float fromDistance = 50;
    float destroyTime = 10;

    void SetUp() override {
        ShootingFixture::SetUp();
        eng->registerPrefab("ActionBullet", [this](engine::Scene& s, engine::Transform* parent) -> GameObject& {
            GameObject& b = s.createObject("ActionBullet", parent);
            b.addComponent<engine::SphereCollider>(engine::SphereColliderDesc{.radius = 0.5f});
            // Without gravity the bullet keeps its height of 1 and meets the objects placed
            // straight ahead of the muzzle.
            b.addComponent<engine::Rigidbody>(engine::RigidbodyDesc{.useGravity = false});
            auto& travel = b.addComponent<BulletTravel>();
            travel.BloodPAaarticles = "BloodSplash";
            travel.fromDistance = fromDistance;
            travel.DestroyTime = destroyTime;
            return b;
        });
        // The effects are empty objects that carry only a name, which is enough for countNamed()
        // to tell whether and how often they were made.
        for (const char* name : {"BloodSplash", "MuzzleSparks"})
            eng->registerPrefab(name, [name](engine::Scene& s, engine::Transform* parent) -> GameObject& {
                return s.createObject(name, parent);
            });

        GameObject& holder = object("ActionCameraRig");
        action = &holder.addComponent<ActionCamera>();
        actionCam = &object("ActionCam");
        actionCam->addComponent<engine::Camera>();
        // The action camera starts inactive, so finding it active later means that the sequence
        // switched it on.
        actionCam->setActive(false);
        gunView = &object("GunView");
        hud = &object("Hud");
        actionGun = &object("ActionGun");
        GameObject& muzzlePoint = object("MuzzlePoint");
        muzzlePoint.transform().setPosition({0, 1, 0});
        GameObject& cameraPoint = object("CameraPoint");
        cameraPoint.transform().setPosition({1, 1.5f, -2});

        action->Bullet = "ActionBullet";
        action->BulletParticles = "MuzzleSparks";
        action->MainCamera = &mainCam->gameObject();
        action->Camera = actionCam;
        action->gunViewCamera = gunView;
        action->BulletInstTransform = &muzzlePoint;
        action->cameraInstTransform = &cameraPoint;
        action->CanvasObj = &object("Canvas");
        action->DisableObjects = {hud};
        action->ActionGun = actionGun;
        // Which threshold applies depends on the bullet's fromDistance. At 50 it is 10, which lies
        // below 50, and the steps advance one by one; at 30 it is 60, which lies above 30, and the
        // sequence jumps to step 6.
        action->lastStepDistanceMini = 10;
        action->lastStepDistanceMaxi = 60;
        // Steps leave at 1, 2, 3, 4, 5 and 50 units; each has its own time scale.
        for (int i = 0; i < 6; ++i)
            action->actioncamsettings.push_back(ActionCamSettings{
                .Stepdistance = i < 5 ? 2.0f * float(i + 1) : 100.0f,
                .SteptimeScale = 1.0f - 0.1f * float(i),
                .StepCamDistance = {0, 0.5f, -1},
                .StepBulletScale = Vec3(0.2f + 0.01f * float(i)),
                .FieldOfView = 30,
                .BulletSpeed = 10,
            });
        // The component starts in this step, after all its references are set, so it reports
        // nothing missing.
        step();
    }

    int countNamed(std::string_view name) const {
        int n = 0;
        // An object marked as destroyed can still be in the scene's list until the frame ends, so
        // it is not counted.
        for (engine::GameObject* o : eng->activeScene().allObjects()) n += o->name() == name && !o->isDestroyed();
        return n;
    }
    // Steps until the sequence has ended (or `limit` frames); returns the frames stepped.
    int runSequence(int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            step();
            // The end needs both signs: the flag is off and the bullet is gone. Counting starts at
            // 1, so an end in the first step still differs from -1, which means the limit was
            // reached.
            if (!action->StartActionCamera && !action->bullet) return i;
        }
        return -1;
    }
};

// One row describes what the bullet strikes and what the game state must hold afterwards. The
// first field is only the name of the test case.
struct ContactCase {
    const char* name;
    const char* objectName;
    const char* tag;
    bool opponentDies;
    int deerDied;
    int blood;
};

class ActionContactTest : public ActionFixture, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ActionContactTest, ContactEndsTheSequence) {
    const ContactCase& c = GetParam();
    GameObject& struck = tagged(c.objectName, c.tag);
    // The box is 0.5 deep around z = 4, so its near face is at 3.75. That leaves the bullet enough
    // way for the checks on the camera change and the muzzle effect before it strikes.
    struck.transform().setPosition({0, 1, 4});
    struck.addComponent<engine::BoxCollider>(engine::BoxColliderDesc{.size = {3, 3, 0.5f}});

    action->ActionCamCalling();
    step();
    // The view has gone over to the action camera.
    ASSERT_NE(action->bullet.get(), nullptr);
    EXPECT_FALSE(mainCam->enabled());
    // The listener goes off together with its camera and comes back with it, as the last check of
    // this test shows.
    EXPECT_FALSE(mainCam->gameObject().getComponent<engine::AudioListener>()->enabled());
    EXPECT_TRUE(actionCam->activeSelf());
    EXPECT_FALSE(gunView->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_EQ(countNamed("MuzzleSparks"), 0) << "the muzzle effect follows after a short pause";
    step(5);
    EXPECT_EQ(countNamed("MuzzleSparks"), 1);

    ASSERT_GT(runSequence(), 0);
    const GameManager& gm = GameManager::Instance();
    EXPECT_EQ(gm.isOpponentDie, c.opponentDies);
    EXPECT_EQ(gm.DeerDied, c.deerDied);
    EXPECT_FALSE(gm.IsHitted) << "the reset clears it";
    EXPECT_EQ(countNamed("BloodSplash"), c.blood);
    EXPECT_EQ(eng->clock().timeScale(), 1);
    // Steps count from 1, so this is the starting value and a new sequence can begin from it.
    EXPECT_EQ(action->CurrentStep, 1);
    EXPECT_TRUE(hud->activeSelf());
    step();
    EXPECT_EQ(countNamed("ActionBullet"), 0);

    // The normal cameras return ActionCameTime (1 s) later.
    stepSeconds(0.9f);
    EXPECT_TRUE(actionCam->activeSelf());
    EXPECT_FALSE(mainCam->enabled());
    stepSeconds(0.2f);
    EXPECT_FALSE(actionCam->activeSelf());
    EXPECT_TRUE(gunView->activeSelf());
    EXPECT_TRUE(mainCam->enabled());
    EXPECT_TRUE(mainCam->gameObject().getComponent<engine::AudioListener>()->enabled());
}

// The tag decides the result, not the object's name. Opponent and BigOpponent2 both count as an
// opponent's death, Enemy adds one to DeerDied, and the other two only end the sequence, without
// blood.
INSTANTIATE_TEST_SUITE_P(Struck, ActionContactTest,
                         ::testing::Values(ContactCase{"Opponent", "Raptor", "Opponent", true, 0, 1},
                                           ContactCase{"OpponentInTag", "Raptor", "BigOpponent2", true, 0, 1},
                                           ContactCase{"Enemy", "Deer", "Enemy", false, 1, 1},
                                           ContactCase{"Terrain", "Terrain", "Untagged", false, 0, 0},
                                           ContactCase{"Finish", "Wall", "Finish", false, 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ActionFixture, StepsFollowTheDistanceFlown) {
    fromDistance = 50; // above the "mini" threshold of 10: the steps advance one by one
    destroyTime = 1.2f;
    action->ActionCamCalling();
    int highest = 1;
    for (int i = 0; i < 200 && (action->StartActionCamera || action->bullet); ++i) {
        step();
        // Once the sequence has ended, the step is back at 1 and the clock at normal speed, so the
        // comparisons below would no longer fit.
        if (!action->StartActionCamera) break;
        const int current = action->CurrentStep;
        EXPECT_GE(current, highest) << "steps only go forward";
        highest = std::max(highest, current);
        // Steps count from 1 and the table from 0: step 1 uses row 0 with a time scale of 1.0,
        // step 5 uses row 4 with 0.6.
        EXPECT_NEAR(eng->clock().timeScale(), action->actioncamsettings[size_t(current - 1)].SteptimeScale, 1e-6);
        if (engine::GameObject* b = action->bullet.get()) {
            EXPECT_EQ(b->transform().localScale(), action->actioncamsettings[size_t(current - 1)].StepBulletScale);
        }
        if (current > 2) {
            EXPECT_FALSE(actionGun->activeSelf());
        }
    }
    EXPECT_EQ(highest, 5) << "the last step before the end of the table";
    // The bullet's life ran out: the sequence ended.
    EXPECT_FALSE(action->StartActionCamera);
    EXPECT_EQ(action->bullet.get(), nullptr);
    EXPECT_EQ(eng->clock().timeScale(), 1);
}

TEST_F(ActionFixture, ANearShotJumpsToStepSix) {
    fromDistance = 30; // at most 40: the "maxi" threshold of 60 applies, above fromDistance
    action->ActionCamCalling();
    for (int i = 0; i < 200 && action->CurrentStep != ActionCamera::kJumpStep; ++i) step();
    ASSERT_EQ(action->CurrentStep, ActionCamera::kJumpStep);
    EXPECT_FALSE(actionGun->activeSelf());
    // The jump only changes the step number. The settings of row 5 are applied by the following
    // frame, so the time scale is read after one more step.
    step();
    EXPECT_NEAR(eng->clock().timeScale(), action->actioncamsettings[5].SteptimeScale, 1e-6);
    EXPECT_GT(action->Traveldistance, 1.0f);
}

TEST_F(ActionFixture, AShortStepTableEndsTheSequenceWithAnError) {
    // Three rows are enough for the first step but not for the jump, which needs row 5. The
    // sequence must end and restore the clock instead of reading past the table.
    action->actioncamsettings.resize(3);
    fromDistance = 30; // jumps to step 6, which the table lacks
    testing_support::LogCapture log;
    action->ActionCamCalling();
    ASSERT_GT(runSequence(), 0);
    EXPECT_TRUE(log.contains("step 6 is missing"));
    EXPECT_EQ(eng->clock().timeScale(), 1);

    engine::ReferenceCheck check;
    // The short table can also be found without firing: the reference check names the field. Its
    // other messages do not matter here, so one match is enough.
    action->checkReferences(check);
    bool named = false;
    for (const std::string& p : check.problems()) named |= p.find("actioncamsettings") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(ActionFixture, MissingCamerasAreReportedAtStart) {
    testing_support::LogCapture log;
    GameObject& holder = object("Bare");
    // The rig from SetUp has already started, so the two errors come from this empty component
    // alone, one for the main camera and one for the canvas.
    holder.addComponent<ActionCamera>();
    step();
    EXPECT_TRUE(log.contains("Assign the Main camera in inspector"));
    EXPECT_TRUE(log.contains("Assign the Canvas in inspector"));
    EXPECT_EQ(log.errorCount(), 2);
}

TEST_F(ActionFixture, AMissingBulletPrefabEndsTheSequenceOnce) {
    action->Bullet = "NoSuchBullet";
    testing_support::LogCapture log;
    action->ActionCamCalling();
    // Several frames run after the failure, so a sequence that tried again each frame would leave
    // more than one report.
    step(5);
    EXPECT_FALSE(action->StartActionCamera);
    EXPECT_TRUE(mainCam->enabled()) << "the view never left the main camera";
    int reports = 0;
    for (const auto& l : log.lines) reports += l.text.find("could not be made") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(ActionFixture, TheLastPartTimerClearsTheFlag) {
    action->ActionCamCalling();
    step(8);
    ASSERT_TRUE(action->bulletTravel);
    // The flag is set by hand in place of a bullet reaching its last part, which needs the bullet
    // to exist first. The next step ends the sequence and starts the timer that clears the flag.
    action->bulletTravel->isLastPartActive = true;
    step();
    EXPECT_FALSE(action->StartActionCamera);
    EXPECT_TRUE(action->isInvoking("LastPartFalseFunc"));
    EXPECT_NEAR(actionCam->getComponent<engine::Camera>()->fieldOfView(), 40, 1e-3) << "factor CamFOVSpeed = 1";
    // One second of game time, at the time scale of the step the bullet had reached.
    stepSeconds(1.05f / eng->clock().timeScale());
    EXPECT_FALSE(action->bulletTravel->isLastPartActive);
    EXPECT_FALSE(action->isInvoking("LastPartFalseFunc"));
}

} // namespace
} // namespace shooting_test

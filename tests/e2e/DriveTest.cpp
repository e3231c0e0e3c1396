// The drive to the stand on the real snow and desert grounds, through input only: walk to the
// pickup, get in, drive more than 100 m over the terrain, stop on the parking brake, pull back
// above and below 20 km/h, cycle the views, get out at the stand and win the level.
#include <gtest/gtest.h>

#include <filesystem>

#include "HuntFixture.h"

#include "content/Scenes.h"
#include "content/scenes/HuntVehicle.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/services/RecordingServices.h"
#include "engine/services/Services.h"
#include "engine/ui/UiSystem.h"
#include "game/driving/PickupFeedback.h"
#include "game/driving/SelectCharStyled.h"
#include "game/driving/car.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/SavedKeys.h"
#include "tools/sim/DriveBot.h"
#include "tools/sim/HuntDriver.h"

using namespace engine;

namespace {

// The metres the pickup covers over the ground, frame by frame, whoever moves it.
class Odometer final : public Component {
public:
    float metres = 0;

protected:
    void lateUpdate() override {
        const Vec3 at = gameObject().transform().position();
        if (m_started) metres += glm::length(at - m_last);
        m_last = at;
        m_started = true;
    }

private:
    Vec3 m_last{0};
    bool m_started = false;
};

class DriveTest : public e2e::HuntFixture {
protected:
    DriveTest() : HuntFixture({.folder = "ws-drive", .randomSeed = 3}) {}
    void prepareStore(PrefStore& store) override { store.setInt(game::SavedKeys::carOwned(0), 1); }

    sim::HuntDriver& startLevel(int level, const char* scene) {
        game::GameManager::Instance().CurrentLevelNumber = level;
        prefs->setInt(game::SavedKeys::LevelUnlock, level);
        EXPECT_TRUE(eng->loadScene(scene, true));
        driver = std::make_unique<sim::HuntDriver>(*eng);
        driver->frames(5);
        // The flight to the stand ends by itself; then play on the briefing.
        for (int i = 0; i < 600 && !driver->tapNamed("PlayButton"); ++i) driver->frames(1);
        EXPECT_NE(active("PlayScreen"), nullptr);
        driver->frames(10);
        return *driver;
    }
    game::car* vehicle() {
        GameObject* p = eng->activeScene().find(content::drive::kPickup);
        return p ? p->getComponent<game::car>() : nullptr;
    }
    float forwardKmh() {
        game::car* c = vehicle();
        return glm::dot(c->gameObject().getComponent<Rigidbody>()->velocity(), c->transform().forward()) * 3.6f;
    }
    float lightAlpha() {
        Transform* light = vehicle()->transform().find("Body/BackLightL");
        return light->gameObject().getComponent<MeshRenderer>()->material().getColor("_TintColor").a;
    }
};

TEST_F(DriveTest, WalkDriveStopReverseLookAroundGetOutAndWinOnTheSnow) {
    sim::HuntDriver& d = startLevel(21, "DemoScene 1");
    game::GameManager& gm = game::GameManager::Instance();
    sim::DriveBot bot(d);
    ASSERT_TRUE(bot.hasDrive());
    GameObject* player = eng->findWithTag("Player");
    ASSERT_NE(player, nullptr);
    GameObject* stand = eng->activeScene().find("PlayerRoot/Spawn21");
    ASSERT_NE(stand, nullptr);
    EXPECT_GT(glm::length(player->transform().position() - stand->transform().position()), 80); // on foot, far off

    // Walk over and get in.
    ASSERT_TRUE(bot.walkToPickup()) << bot.note();
    ASSERT_TRUE(bot.getIn()) << bot.note();
    ASSERT_NE(vehicle(), nullptr);
    Odometer& odometer = vehicle()->gameObject().addComponent<Odometer>();
    EXPECT_TRUE(gm.IsSniperControls);
    EXPECT_FALSE(player->activeSelf());
    ASSERT_NE(vehicle(), nullptr);
    EXPECT_TRUE(vehicle()->isActiveAndEnabled());
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject().name(), content::drive::kDriveCamera);
    EXPECT_EQ(active(content::drive::kDriveButton), nullptr);
    ASSERT_NE(active(content::drive::kDrivingControls), nullptr);
    EXPECT_EQ(active("FireButton"), nullptr); // the rifle's controls are put away

    // Drive more than 100 m toward the stand, over the snow's hills.
    const Vec3 from = vehicle()->transform().position();
    GameObject* parking = eng->activeScene().find(content::drive::kParkingZone);
    ASSERT_NE(parking, nullptr);
    ASSERT_TRUE(bot.driveTo(parking->transform().position(), 40, 50)) << bot.note();
    EXPECT_GT(glm::length(vehicle()->transform().position() - from), 60);
    EXPECT_GT(bot.metresDriven(), 60);
    auto* feedback = vehicle()->gameObject().getComponent<game::PickupFeedback>();
    ASSERT_NE(feedback, nullptr);
    EXPECT_TRUE(feedback->engineSound->isPlaying());
    EXPECT_GT(feedback->engineSound->pitch(), 1.2f);
    EXPECT_EQ(active(content::drive::kSpeedText)->getComponent<Label>()->text(),
              fmt::format("{} km/h", static_cast<int>(std::lround(vehicle()->speed))));

    // Pull back at speed: only the drag, the brake lights stay dim.
    ASSERT_GT(vehicle()->speed, 25);
    bot.hold(Key::W, false);
    bot.hold(Key::A, false);
    bot.hold(Key::D, false);
    bot.hold(Key::S, true);
    d.frames(25);
    ASSERT_GT(vehicle()->speed, 20);
    EXPECT_FLOAT_EQ(vehicle()->torque, -vehicle()->Fdrag);
    EXPECT_FALSE(vehicle()->braked);
    // The hand brake takes it below 20 km/h (the snow here runs downhill, and the drag alone does
    // not slow it); then, still pulling back, it stops and rolls backwards: the reverse torque, with
    // the drag against it.
    bot.hold(Key::Space, true);
    for (int n = 0; n < 600 && vehicle()->speed > 15; ++n) d.frames(1);
    bot.hold(Key::Space, false);
    for (int n = 0; n < 1200 && forwardKmh() > -3; ++n) d.frames(1);
    ASSERT_LT(forwardKmh(), -3);
    ASSERT_LE(vehicle()->speed, 20);
    EXPECT_NEAR(vehicle()->torque, -vehicle()->maxTorque * 1 + vehicle()->Fdrag, 1e-2f);
    bot.hold(Key::S, false);

    // Stop: the parking brake holds it, brake lights at full.
    ASSERT_TRUE(bot.stop()) << bot.note();
    d.seconds(1);
    const Vec3 parked = vehicle()->transform().position();
    d.seconds(3);
    EXPECT_TRUE(vehicle()->braked);
    EXPECT_LT(vehicle()->speed, 1);
    EXPECT_FLOAT_EQ(lightAlpha(), 1.0f);
    EXPECT_LT(glm::length(vehicle()->transform().position() - parked), 0.05f);

    // Views: the cab with the hands, the high view, back behind.
    Transform* cab = vehicle()->transform().find("CabView");
    for (int view : {1, 2, 0}) {
        bot.hold(Key::C, true);
        d.frames(1);
        bot.hold(Key::C, false);
        d.frames(1);
        EXPECT_EQ(vehicle()->i, view);
        EXPECT_EQ(vehicle()->hands->activeSelf(), view == 1);
        if (view == 1) {
            EXPECT_LT(glm::length(Camera::main()->transform().position() - cab->position()), 1e-3f);
        }
    }
    // The view button held cycles every frame; the camera button steps once.
    auto& ui = eng->subsystem<UiSystem>();
    GameObject* viewButton = active("ViewButton");
    ASSERT_NE(viewButton, nullptr);
    const auto finger = ui.pressWidget(*viewButton);
    ASSERT_TRUE(finger.has_value());
    d.frames(3); // the press lands in the first of them
    EXPECT_EQ(vehicle()->i, 0);  // three views on: 1, 2, 0
    eng->subsystem<Input>().pushTouchUp(*finger, *ui.screenCentre(*viewButton));
    d.frames(2);
    EXPECT_EQ(vehicle()->i, 0);
    EXPECT_FALSE(vehicle()->isCameSwitchCall);
    ASSERT_TRUE(eng->subsystem<UiSystem>().clickWidget(*active("CamButton")));
    d.frames(4);
    EXPECT_EQ(vehicle()->i, 1);
    ASSERT_TRUE(eng->subsystem<UiSystem>().clickWidget(*active("CamButton")));
    d.frames(4);
    EXPECT_EQ(vehicle()->i, 2);
    ASSERT_TRUE(eng->subsystem<UiSystem>().clickWidget(*active("CamButton")));
    d.frames(4);
    EXPECT_EQ(vehicle()->i, 0);

    // On to the stand, out, and hunt.
    ASSERT_TRUE(bot.driveTo(parking->transform().position(), 2.5f, 20)) << bot.note();
    ASSERT_TRUE(bot.stop()) << bot.note();
    ASSERT_TRUE(bot.getOut()) << bot.note();
    EXPECT_GT(odometer.metres, 100) << "driven over the snow from the trailhead to the stand";
    EXPECT_FALSE(gm.IsSniperControls);
    EXPECT_TRUE(player->activeSelf());
    EXPECT_LT(glm::length(player->transform().position() - stand->transform().position()), 1e-3f);
    EXPECT_TRUE(vehicle()->gameObject().getComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(vehicle()->enabled());
    EXPECT_EQ(active(content::drive::kWalkControls), nullptr);
    EXPECT_NE(active("FireButton"), nullptr);
    EXPECT_EQ(Camera::main()->gameObject().name(), "MainCamera");

    // The rest is the hunt, as the bot plays it (its play button is already pressed).
    sim::HuntBot hunter(d);
    const sim::LevelRun run = hunter.play();
    EXPECT_TRUE(run.won) << run.note;
}

// The pickup waits parked at its trailhead, and a herd's route may cross where it stands. The
// animals walk through it: their bodies and hit zones neither shove it off its parking brake nor
// stop it dead as a wall would.
TEST_F(DriveTest, AnAnimalWalkingIntoTheParkedPickupDoesNotShoveIt) {
    sim::HuntDriver& d = startLevel(21, "DemoScene 1");
    sim::DriveBot bot(d);
    ASSERT_TRUE(bot.walkToPickup()) << bot.note();
    // It waited on its parking brake through the hunt's opening, settled on its springs: getting in
    // neither drops it nor lets it roll.
    const Vec3 waiting = vehicle()->transform().position();
    ASSERT_TRUE(bot.getIn()) << bot.note();
    d.frames(30); // the walk's throttle eases back to 0 first
    EXPECT_TRUE(vehicle()->braked) << vehicle()->speed << " km/h";
    d.seconds(2);
    EXPECT_LT(glm::length(vehicle()->transform().position() - waiting), 0.05f);
    ASSERT_TRUE(vehicle()->braked) << vehicle()->speed << " km/h";
    GameObject* animal = nullptr;
    for (GameObject* o : eng->activeScene().allObjects())
        if (o->activeInHierarchy() && o->getComponent<NavMeshAgent>() && o->getComponent<Rigidbody>()) animal = o;
    ASSERT_NE(animal, nullptr);
    auto* agent = animal->getComponent<NavMeshAgent>();
    Transform& pickup = vehicle()->transform();
    // From beside the pickup's flank, through it, to the other side.
    ASSERT_TRUE(agent->warp(pickup.position() - pickup.right() * 6.0f));
    ASSERT_TRUE(agent->setDestination(pickup.position() + pickup.right() * 6.0f));
    const Vec3 parked = pickup.position();
    float nearest = 1e9f;
    for (int n = 0; n < 300; ++n) {
        d.frames(1);
        nearest = std::min(nearest, glm::length(animal->transform().position() - pickup.position()));
    }
    EXPECT_LT(nearest, 1.5f) << "the animal came through";
    EXPECT_LT(glm::length(pickup.position() - parked), 0.05f);
    EXPECT_TRUE(vehicle()->braked);
}

TEST_F(DriveTest, TheBotDrivesToTheStandAndWinsInTheDesert) {
    game::GameManager::Instance().CurrentLevelNumber = 41;
    prefs->setInt(game::SavedKeys::LevelUnlock, 41);
    ASSERT_TRUE(eng->loadScene("DemoScene 2", true));
    driver = std::make_unique<sim::HuntDriver>(*eng);
    sim::HuntBot bot(*driver);
    const sim::LevelRun run = bot.play();
    EXPECT_TRUE(run.won) << run.note;
    EXPECT_FALSE(game::GameManager::Instance().IsSniperControls);
}

TEST_F(DriveTest, WithoutAVehicleTheLevelStartsOnTheStand) {
    prefs->setInt(game::SavedKeys::carOwned(0), 0);
    sim::HuntDriver& d = startLevel(21, "DemoScene 1");
    sim::DriveBot bot(d);
    EXPECT_FALSE(bot.hasDrive());
    EXPECT_EQ(active(content::drive::kPickup), nullptr);
    GameObject* player = eng->findWithTag("Player");
    GameObject* stand = eng->activeScene().find("PlayerRoot/Spawn21");
    EXPECT_LT(glm::length(player->transform().position() - stand->transform().position()), 1e-3f);
}

TEST_F(DriveTest, ALevelWithoutADriveKeepsThePickupAway) {
    sim::HuntDriver& d = startLevel(22, "DemoScene 1");
    sim::DriveBot bot(d);
    EXPECT_FALSE(bot.hasDrive());
    EXPECT_EQ(active(content::drive::kPickup), nullptr);
    EXPECT_EQ(active(content::drive::kDriveButton), nullptr);
}

} // namespace

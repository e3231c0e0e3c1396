// What the driver hears and reads, and the garage's purchases.
#include <cmath>

#include "DrivingFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/ui/Widgets.h"
#include "game/driving/CarOwnership.h"
#include "game/driving/CarShop.h"
#include "game/driving/PickupFeedback.h"
#include "game/driving/car.h"
#include "game/menus/SoundManager.h"
#include "game/state/SavedKeys.h"
#include "support/LogCapture.h"

namespace driving_test {
namespace {

// Turns a hand-set vehicle state into engine pitch, skid sound and speed text, and garage
// purchases into coins and ownership. FeedbackTest writes speed and braking on a controller, runs
// one frame and reads the audio sources and the label. ShopTest calls the shop directly, then
// reads back the coins, the saved ownership and the driven vehicle. The clips hold 800 samples at
// 8000 Hz, a tenth of a second, so a sound that is to last must loop.
std::shared_ptr<const AudioClip> tone(std::string name) {
    return AudioClip::create({.name = std::move(name), .sampleRate = 8000, .samples16 = std::vector<int16_t>(800, 100)});
}

class FeedbackTest : public DrivingFixture {
protected:
    // The backend goes in before build() creates a source, so the sources play through it from the
    // start.
    FeedbackTest() { eng.subsystem<AudioSystem>().emplaceBackend<RecordingAudioBackend>(); }
    // A controller with no wheels or body: the test sets its public state as the physics would.
    void build() {
        // The feedback is added before its vehicle, sounds and label are assigned; the batch holds
        // its set-up back until they are.
        eng.beginBatch();
        GameObject& root = object("Pickup");
        vehicle = &root.addComponent<game::car>();
        vehicle->controlled = false; // nothing overwrites the speed the test sets
        feedback = &root.addComponent<game::PickupFeedback>();
        feedback->vehicle = *vehicle;
        engineSound = &object("Engine").addComponent<AudioSource>(AudioSourceDesc{.clip = tone("engine"), .loop = true});
        skidSound = &object("Skid").addComponent<AudioSource>(AudioSourceDesc{.clip = tone("skid"), .loop = true});
        feedback->engineSound = *engineSound;
        feedback->skidSound = *skidSound;
        text = &object("SpeedText").addComponent<Label>();
        feedback->speedText = *text;
        eng.endBatch();
    }
    // Null until build() runs; the scene owns the objects behind these pointers.
    game::car* vehicle = nullptr;
    game::PickupFeedback* feedback = nullptr;
    AudioSource *engineSound = nullptr, *skidSound = nullptr;
    Label* text = nullptr;
};

TEST_F(FeedbackTest, TheEngineRisesWithSpeedAndFallsSilentWhenTheControllerIsOff) {
    build();
    vehicle->speed = 0;
    frames(1);
    EXPECT_TRUE(engineSound->isPlaying());
    const float idle = engineSound->pitch();
    // The fraction shows that the label carries whole km/h: 60.4 reads as 60.
    vehicle->speed = 60.4f;
    frames(1);
    EXPECT_GT(engineSound->pitch(), idle + 0.8f);
    EXPECT_EQ(text->text(), "60 km/h");
    // The controller goes off, not the feedback, which must notice this and stop the sound itself.
    vehicle->setEnabled(false);
    frames(1);
    EXPECT_FALSE(engineSound->isPlaying());
    EXPECT_LT(game::PickupFeedback::enginePitch(0, 0), game::PickupFeedback::enginePitch(30, 0));
    EXPECT_LT(game::PickupFeedback::enginePitch(30, 0), game::PickupFeedback::enginePitch(30, 1));
}

TEST_F(FeedbackTest, TyresSkidWhenBrakingHardButNotWhenParked) {
    build();
    struct Case {
        float kmh;
        bool braked;
        bool skids;
    };
    // One vehicle goes through the cases in order, so the second also proves that the skid begun
    // by the first stops.
    for (Case c : {Case{40, true, true}, Case{5, true, false}, Case{40, false, false}, Case{0, true, false}}) {
        SCOPED_TRACE(c.kmh);
        vehicle->speed = c.kmh;
        vehicle->braked = c.braked;
        frames(1);
        EXPECT_EQ(feedback->skidding(), c.skids);
        EXPECT_EQ(skidSound->isPlaying(), c.skids);
    }
}

class ShopTest : public DrivingFixture {
protected:
    // The sound manager is set up before the batch, so it exists when the shop's own set-up runs.
    ShopTest() {
        GameObject& sounds = object("Sounds");
        sounds.addComponent<AudioSource>();
        sounds.addComponent<game::SoundManager>();
        eng.beginBatch();
        nomoney = &object("Nomoney");
        nomoney->setActive(false);
        shop = &object("Garage").addComponent<game::CarShop>();
        // The index is the vehicle number: vehicle 0 costs 1500, vehicle 1 costs 4000.
        shop->Prices = {1500, 4000};
        shop->Nomoney = *nomoney;
        eng.endBatch();
    }
    GameObject* nomoney = nullptr;
    game::CarShop* shop = nullptr;
};

TEST_F(ShopTest, BuysWithEnoughCoinsAndRefusesOtherwise) {
    game::GameManager& gm = game::GameManager::Instance();
    gm.SetCoins(2000);
    // Called by name, so the test also fails if the method is not reachable that way. 2000 coins
    // do not cover 4000.
    ASSERT_TRUE(shop->call("PurchaseCar", 1));
    EXPECT_FALSE(game::Car::isOwned(1));
    EXPECT_EQ(gm.GetCoins(), 2000);
    EXPECT_TRUE(nomoney->activeSelf());
    seconds(0.6f);
    EXPECT_FALSE(nomoney->activeSelf());
    // -1 stands for no vehicle; a refused purchase must not choose one.
    EXPECT_EQ(game::CarShop::drivenVehicle(), -1);

    shop->PurchaseCar(0);
    EXPECT_TRUE(game::Car::isOwned(0));
    EXPECT_EQ(gm.GetCoins(), 500);
    EXPECT_EQ(game::CarShop::drivenVehicle(), 0); // the first vehicle goes to the hunts
    shop->PurchaseCar(0);                          // owned: nothing more is taken
    EXPECT_EQ(gm.GetCoins(), 500);

    gm.SetCoins(5000);
    shop->PurchaseCar(1);
    EXPECT_EQ(game::CarShop::drivenVehicle(), 0); // buying does not change the choice
    shop->SelectCar(1);
    EXPECT_EQ(game::CarShop::drivenVehicle(), 1);
    // Ownership is cleared in the store behind the shop's back, so drivenVehicle() has to check it
    // when asked.
    prefs->setInt(game::SavedKeys::carOwned(1), 0);
    EXPECT_EQ(game::CarShop::drivenVehicle(), -1); // a choice no longer owned takes nothing
}

TEST_F(ShopTest, AVehicleWithoutAPriceIsReportedAndNothingIsTaken) {
    testing_support::LogCapture log;
    game::GameManager::Instance().SetCoins(9000);
    // With two prices, 7 lies past the end and -1 before the start; 9000 coins would cover either
    // price, so lack of money cannot explain the unchanged balance.
    shop->PurchaseCar(7);
    shop->PurchaseCar(-1);
    EXPECT_TRUE(log.contains("no price for vehicle 7"));
    EXPECT_EQ(game::GameManager::Instance().GetCoins(), 9000);
}

} // namespace
} // namespace driving_test

#pragma once
// A small hunt scene for the shooting tests: a rifle barrel ("WeaponBarrel") at the origin looking
// along +z with PlayerShooting, the rifle rigs of the level controller with their clips, the play
// screen, the cameras, the bullet launcher ("BulletScript"), a sound manager on the recording audio
// backend, and helpers for animals with hit-zone colliders on "PossibleTarget".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ai/Combat.h"
#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Widgets.h"
#include "game/animals/Patrol.h"
#include "game/hunt/PlayScreenController.h"
#include "game/hunt/gameHandler.h"
#include "game/menus/SoundManager.h"
#include "game/shooting/CreateBullet.h"
#include "game/shooting/PlayerShooting.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/SavedKeys.h"

namespace shooting_test {

constexpr float kFrame = 1.0f / 30.0f; // real seconds per frame
constexpr int kTargetLayer = 8;
constexpr int kRigCount = 11;           // weapon indexes 0..10; 10 has a model but no clips of its own

inline std::shared_ptr<const engine::AudioClip> makeSound(std::string name) {
    std::vector<int16_t> samples(800, 100); // 0.1 s at 8 kHz
    return engine::AudioClip::create({.name = std::move(name), .sampleRate = 8000, .samples16 = std::move(samples)});
}

class ShootingFixture : public ::testing::Test {
protected:
    using Vec3 = engine::Vec3;
    using GameObject = engine::GameObject;

    std::unique_ptr<engine::PrefStore> store = engine::makeMemoryPrefStore();
    std::unique_ptr<engine::Engine> owned;
    engine::Engine* eng = nullptr;
    engine::RecordingAudioBackend* rec = nullptr;

    game::PlayerShooting* shooting = nullptr;
    game::PlayScreenController* screen = nullptr;
    game::CreateBullet* launcher = nullptr;
    game::gameHandler* handler = nullptr;
    engine::Button* fireButton = nullptr;
    engine::Slider* zoomSlider = nullptr;
    engine::Image* aimImage = nullptr;
    engine::Camera *mainCam = nullptr, *zoomCam = nullptr, *bulletCam = nullptr;
    GameObject *barrel = nullptr, *muzzle = nullptr, *crossNormal = nullptr, *crossDetected = nullptr;
    GameObject* aim = nullptr;
    std::vector<engine::Animation*> rigs;
    std::vector<GameObject*> readout;

    void SetUp() override {
        game::resetProcess();
        engine::setLayerName(kTargetLayer, "PossibleTarget");
        owned = std::make_unique<engine::Engine>(engine::EngineDesc{.dataFolder = {}, .randomSeed = 7, .prefs = store.get()});
        eng = owned.get();
        rec = &eng->subsystem<engine::AudioSystem>().emplaceBackend<engine::RecordingAudioBackend>();
        registerPrefabs();
        build();
        eng->step(kFrame); // starts
    }

    void TearDown() override {
        owned.reset();
        game::resetProcess();
    }

    GameObject& object(std::string name, engine::Transform* parent = nullptr) {
        return eng->activeScene().createObject(std::move(name), parent);
    }
    GameObject& tagged(std::string name, std::string tag, engine::Transform* parent = nullptr) {
        GameObject& o = object(std::move(name), parent);
        o.setTag(std::move(tag));
        return o;
    }

    void registerPrefabs() {
        eng->registerPrefab("BulletIcon", [](engine::Scene& s, engine::Transform* parent) -> GameObject& {
            return s.createObject("BulletIcon", parent);
        });
        eng->registerPrefab("BloodFx", [](engine::Scene& s, engine::Transform* parent) -> GameObject& {
            return s.createObject("BloodFx", parent);
        });
        eng->registerPrefab("BulletModel", [](engine::Scene& s, engine::Transform* parent) -> GameObject& {
            GameObject& root = s.createObject("FlyingBullet", parent);
            s.createObject("Model", &root.transform());
            return root;
        });
    }

    static engine::ClipPtr clip(std::string name) {
        auto c = engine::AnimationClip::create({.name = std::move(name), .length = 1});
        c->positionKey("Bolt", 0, {0, 0, 0}).positionKey("Bolt", 1, {0, 0, -0.1f});
        return c;
    }

    void build() {
        // Level controller: inactive, so its level start stays out of these tests; only its rifle
        // rigs are used.
        GameObject& scripts = object("Scripts");
        scripts.setActive(false);
        handler = &scripts.addComponent<game::gameHandler>();
        game::gameHandler::_instancee = handler;
        for (int i = 0; i < kRigCount; ++i) {
            GameObject& rig = object(fmt::format("Rifle{}", i));
            object("Bolt", &rig.transform());
            // Each rig carries the clips of the number its model has: rig 0 is the "Gun3" model.
            static constexpr int kModelNumber[kRigCount] = {3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
            const std::string number = fmt::format("Gun{}", kModelNumber[i]);
            auto& animation = rig.addComponent<engine::Animation>(engine::AnimationDesc{
                .clips = {clip(number + "_Fire"), clip(number + "_Reload")}, .playAutomatically = false});
            rigs.push_back(&animation);
            handler->PlayerWihWeapon.push_back(&rig);
        }

        GameObject& mainCamObject = tagged("Main Camera", "MainCamera");
        mainCam = &mainCamObject.addComponent<engine::Camera>();
        mainCamObject.addComponent<engine::AudioListener>();
        zoomCam = &tagged("Zoom Camera", "ZoomCam").addComponent<engine::Camera>();
        bulletCam = &tagged("Bullet Camera", "BulletCam").addComponent<engine::Camera>();

        GameObject& sounds = object("Sounds");
        sounds.addComponent<engine::AudioSource>();
        auto& manager = sounds.addComponent<game::SoundManager>();
        manager.DeerrDeathSound = makeSound("DeerDeath");
        manager.HeadShot = makeSound("HeadShot");
        manager.BodyShot = makeSound("BodyShot");
        manager.ShootSound = makeSound("Shot");

        aim = &object("Aim");
        aimImage = &aim->addComponent<engine::Image>();
        GameObject& sliderObject = object("ZoomSlider");
        zoomSlider = &sliderObject.addComponent<engine::Slider>(engine::SliderDesc{.minValue = 1, .maxValue = 4, .value = 1});
        GameObject& holder = object("FireButton");
        fireButton = &holder.addComponent<engine::Button>();
        crossNormal = &object("CrossHairNormal");
        crossDetected = &object("CrossHairDetected");
        crossDetected->setActive(false);
        muzzle = &object("MuzzleFlash");
        muzzle->setActive(false);

        GameObject& screenObject = object("PlayScreen");
        screen = &screenObject.addComponent<game::PlayScreenController>();
        screen->ZoomSlider = zoomSlider;
        screen->Aim = aim;

        GameObject& launcherObject = tagged("BulletLauncher", "BulletScript");
        launcher = &launcherObject.addComponent<game::CreateBullet>();
        launcher->PlayScreenCtrl = screen;
        launcher->Aim = aim;
        launcher->BulletModel = "BulletModel";

        barrel = &tagged("Barrel", "WeaponBarrel");
        barrel->transform().setPosition({0, 1, 0});
        shooting = &barrel->addComponent<game::PlayerShooting>();
        shooting->PlayScreenCtrl = screen;
        shooting->ZoomSlider = zoomSlider;
        shooting->Bullet = "BulletIcon";
        shooting->BulletHolder = &holder;
        shooting->Blood = "BloodFx";
        shooting->Aim = aim;
        shooting->MuzleFlash = muzzle;
        shooting->CrossHairNormal = crossNormal;
        shooting->CrossHairDetected = crossDetected;
        for (int i = 0; i < 5; ++i) {
            GameObject& icon = object(fmt::format("Bullet{}", i));
            icon.addComponent<engine::Image>();
            readout.push_back(&icon);
            shooting->bullets.push_back(&icon);
        }
    }

    // --- animals ------------------------------------------------------------------------------

    // An animal root straight ahead of the barrel, `distance` metres away.
    GameObject& animal(std::string name, float distance) {
        GameObject& root = object(std::move(name));
        root.transform().setPosition({0, 1, distance});
        return root;
    }
    // A hit zone: a box on "PossibleTarget" with `tag`, `along` metres in front of the animal's
    // centre (negative: nearer the rifle).
    GameObject& zone(GameObject& owner, std::string tag, float along = 0, Vec3 size = Vec3(0.5f)) {
        GameObject& z = tagged(tag + "Zone", tag, &owner.transform());
        z.transform().setLocalPosition({0, 0, along});
        z.setLayer(kTargetLayer);
        z.addComponent<engine::BoxCollider>(engine::BoxColliderDesc{.size = size});
        return z;
    }

    // --- driving --------------------------------------------------------------------------------

    void step(int frames = 1) { eng->run(frames, kFrame); }
    // Steps whole frames covering at least `seconds` of real time.
    void stepSeconds(float seconds) { step(int(seconds / kFrame + 0.999f)); }
    // Steps until the launcher's bullet has arrived and the shooting component has taken the
    // hand-over (or `limit` frames). Returns the frames stepped.
    int stepUntilArrived(int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            step();
            if (launcher->State == 3 && !game::CreateBullet::EnemyHit) return i;
        }
        return -1;
    }
    // Past the fire-rate wait of started play.
    void warmUp() { stepSeconds(0.4f); }

    void setWeapon(int index) { store->setInt(game::SavedKeys::Weapons, index); }
    int sounds(std::string_view clip) const { return int(rec->startsOf(clip).size()); }
};

} // namespace shooting_test

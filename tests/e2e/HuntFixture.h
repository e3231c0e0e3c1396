#pragma once
// The set-up every end-to-end test of the game shares: a clean process, a test folder of its own, a
// preference store (in memory, or the real one on disk), the engine with a seeded random source,
// recorded audio and outside services, the game's scenes registered, and a driver that plays
// through the input path. A test says how it differs (folder prefix, seed, what the store holds,
// the window) in a HuntFixtureDesc.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/TestFolder.h"

#include "content/Scenes.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/RecordingServices.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/SavedKeys.h"
#include "tools/sim/HuntDriver.h"

namespace e2e {

struct HuntFixtureDesc {
    const char* folder = "ws-e2e"; // prefix of the test's own temporary folder
    uint64_t randomSeed = 3;
    bool huntedBefore = true;      // "FirstTime" saved: no first-hunt tutorial on the way
    bool returningPlayer = false;  // "Privacy" saved too: no privacy or name panel in the menu
    bool recordingServices = true; // false: the test installs its own in installServices()
    bool storeOnDisk = false;      // the real store in the test's folder, closed and opened again by restartGame()
    sim::DriverSettings driverSettings{}; // the driver's frame time and window
};

class HuntFixture : public ::testing::Test {
protected:
    explicit HuntFixture(HuntFixtureDesc desc = {}) : m_desc(desc) {}

    void SetUp() override {
        game::resetProcess();
        folder = testing_support::testFolder(m_desc.folder);
        testing_support::removeTestFolder(folder);
        std::filesystem::create_directories(folder);
        startGame();
    }
    void TearDown() override {
        stopGame();
        testing_support::removeTestFolder(folder);
    }

    // The game quits and starts again on the same folder and store, as a player restarts it: a new
    // engine, the process state cleared, the store (on disk) closed and opened again.
    void restartGame() {
        stopGame();
        startGame();
    }

    // Hooks for what a test's store or services hold beyond the description, before the game is
    // registered.
    virtual void prepareStore(engine::PrefStore&) {}
    virtual void installServices(engine::Services&) {}

    // Loads the main menu and lets it settle for `settle` frames.
    bool openMenu(int settle = 3) {
        if (!eng->loadScene("mainMenu", true)) return false;
        driver->frames(settle);
        return true;
    }

    // The hunt scene of the level's ground.
    static const char* huntScene(int level) { return level <= 20 ? "DemoScene" : level <= 40 ? "DemoScene 1" : "DemoScene 2"; }

    // Loads the level's hunt (unlocked up to it) with a fresh driver, and with `enter` goes in past
    // the flight to the stand and a preview and presses play on the briefing, as a player does.
    // The driver keeps the description's settings unless the test gives others.
    sim::HuntDriver& startHunt(int level, bool enter = true, std::optional<sim::DriverSettings> settings = std::nullopt) {
        game::GameManager::Instance().CurrentLevelNumber = level;
        prefs->setInt(game::SavedKeys::LevelUnlock, std::max(level, prefs->getInt(game::SavedKeys::LevelUnlock)));
        EXPECT_TRUE(eng->loadScene(huntScene(level), true));
        loadedAt = eng->clock().time();
        driver = std::make_unique<sim::HuntDriver>(*eng, settings.value_or(m_desc.driverSettings));
        driver->frames(5);
        if (enter) {
            EXPECT_TRUE(driver->enterHunt());
            driver->frames(10);
        }
        return *driver;
    }

    // Animal `index` of the level's group in the running hunt.
    engine::GameObject* animal(int level, int index) {
        engine::GameObject* group = eng->activeScene().find("Levels/Level" + std::to_string(level));
        if (!group || index >= group->transform().childCount()) return nullptr;
        return &group->child(index)->gameObject();
    }
    // Where a part of the object is, asked afresh each time (for HuntDriver::aim); nothing once the
    // object or the part is gone.
    static std::function<std::optional<engine::Vec3>()> partOf(engine::GameObject* object, const char* path) {
        engine::Ref<engine::GameObject> ref(object);
        return [ref, path]() -> std::optional<engine::Vec3> {
            if (!ref) return std::nullopt;
            engine::Transform* t = ref->transform().find(path);
            return t ? std::optional<engine::Vec3>(t->position()) : std::nullopt;
        };
    }

    // Where an animal's head zone is in its model.
    static constexpr const char* kHeadZone = "Model/Body/Neck/Head/HeadZone";
    // Scopes in and turns the rifle until the animal's head sits in the crosshair, as a player
    // lines up a head shot.
    bool aimAtHead(engine::GameObject* target, float zoom = 3.5f) {
        return driver->setZoom(zoom) && driver->aim(partOf(target, kHeadZone), 3, 20);
    }

    // The first object of this name that is active in the running scene.
    engine::GameObject* active(std::string_view name) {
        for (engine::GameObject* o : eng->activeScene().allObjects())
            if (!o->isDestroyed() && o->activeInHierarchy() && o->name() == name) return o;
        return nullptr;
    }
    // The same, also among the objects that outlive scene loads (ad screens, the loading screen).
    engine::GameObject* activeAnywhere(std::string_view name) {
        for (engine::Scene* s : {&eng->activeScene(), &eng->persistentScene()})
            for (engine::GameObject* o : s->allObjects())
                if (!o->isDestroyed() && o->activeInHierarchy() && o->name() == name) return o;
        return nullptr;
    }
    // The first object of this name in the running scene, shown or not.
    engine::GameObject* named(std::string_view name) {
        for (engine::GameObject* o : eng->activeScene().allObjects())
            if (o->name() == name) return o;
        return nullptr;
    }
    // The interlude after a won level is up (the one of its two panels the level shows).
    bool interludeShown() { return active("UnlockPannel0") || active("UnlockPannel1"); }
    // The text of the first label of this name in the running scene, shown or not.
    std::string label(std::string_view name) {
        for (engine::GameObject* o : eng->activeScene().allObjects())
            if (o->name() == name)
                if (auto* l = o->getComponent<engine::Label>()) return l->text();
        return "<none>";
    }
    // Steps frames (as a player waits on the loading screen) until the scene runs.
    bool waitForScene(std::string_view name, float seconds = 20) {
        for (float t = 0; t < seconds && eng->activeScene().name() != name; t += 1.0f / 60) driver->frames(1);
        return eng->activeScene().name() == name;
    }

    std::filesystem::path folder;
    std::unique_ptr<engine::PrefStore> prefs; // in memory unless the description puts it on disk
    std::unique_ptr<engine::Engine> eng;
    engine::RecordingAudioBackend* audio = nullptr;
    std::unique_ptr<engine::RecordingServices> services;
    std::unique_ptr<sim::HuntDriver> driver;
    double loadedAt = 0; // game time when startHunt loaded the scene

private:
    void startGame() {
        if (m_desc.storeOnDisk) prefs = engine::openSqlitePrefStore(folder);
        else if (!prefs) prefs = engine::makeMemoryPrefStore();
        ASSERT_NE(prefs, nullptr) << "no preference store in " << folder;
        if (m_desc.huntedBefore) prefs->setInt(game::SavedKeys::FirstTime, 1);
        if (m_desc.returningPlayer) prefs->setInt(game::SavedKeys::Privacy, 1);
        prepareStore(*prefs);
        eng = std::make_unique<engine::Engine>(
            engine::EngineDesc{.dataFolder = folder, .randomSeed = m_desc.randomSeed, .prefs = prefs.get()});
        audio = &eng->subsystem<engine::AudioSystem>().emplaceBackend<engine::RecordingAudioBackend>();
        if (m_desc.recordingServices)
            services = std::make_unique<engine::RecordingServices>(eng->subsystem<engine::Services>().installRecordingFakes());
        installServices(eng->subsystem<engine::Services>());
        ASSERT_TRUE(content::registerGame(*eng));
        driver = std::make_unique<sim::HuntDriver>(*eng, m_desc.driverSettings);
    }
    void stopGame() {
        driver.reset();
        services.reset(); // it refers to the engine's fakes
        audio = nullptr;
        eng.reset();
        if (m_desc.storeOnDisk) prefs.reset();
        game::resetProcess();
    }

    HuntFixtureDesc m_desc;
};

} // namespace e2e

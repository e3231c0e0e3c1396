#pragma once
// A small engine for the menu tests: a memory preference store, the recording services, a
// recording audio backend, and a sound manager whose button clip is "click", so each test can count
// the button sounds. The hunt scenes and the menu scene are registered with trivial builders, so
// loads can be followed by the active scene's name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "game/menus/Item_Selecter.h"
#include "game/menus/SoundManager.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/LevelCatalogue.h"
#include "support/ShippedCatalogue.h"
#include "game/state/SavedKeys.h"

namespace menus_test {

constexpr float kFrame = 0.02f;

inline std::shared_ptr<const engine::AudioClip> makeSound(std::string name) {
    std::vector<int16_t> samples(800, 100);
    return engine::AudioClip::create({.name = std::move(name), .sampleRate = 8000, .samples16 = std::move(samples)});
}

class MenuFixture : public ::testing::Test {
protected:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using LabelRef = engine::Ref<engine::Label>;

    MenuFixture() {
        game::resetProcess();
        testing_support::installShippedCatalogue();
        rec = std::make_unique<engine::RecordingServices>(eng.subsystem<engine::Services>().installRecordingFakes());
        audio = &eng.subsystem<engine::AudioSystem>().emplaceBackend<engine::RecordingAudioBackend>();
        eng.registerScene("mainMenu", [](engine::SceneBuild& b) { b.scene().createObject("Marker"); });
        const game::LevelCatalogue& catalogue = game::LevelCatalogue::current();
        for (int e = 0; e < catalogue.environmentCount(); ++e)
            eng.registerScene(catalogue.sceneOfEnvironment(e), [](engine::SceneBuild& b) { b.scene().createObject("Marker"); });
    }
    ~MenuFixture() override { game::resetProcess(); }

    // A sound manager on the active scene, playing "click" for each button press.
    game::SoundManager& addSoundManager() {
        engine::GameObject& o = eng.activeScene().createObject("Sounds");
        o.addComponent<engine::AudioSource>();
        auto& manager = o.addComponent<game::SoundManager>();
        manager.PressButtonClip = makeSound("click");
        return manager;
    }

    ObjectRef object(std::string name, bool active = true, engine::Transform* parent = nullptr) {
        engine::GameObject& o = eng.activeScene().createObject(std::move(name), parent);
        o.setActive(active);
        return o;
    }
    ObjectRef child(const ObjectRef& parent, std::string name, bool active = true) {
        return object(std::move(name), active, &parent->transform());
    }
    LabelRef label(std::string name, engine::Transform* parent = nullptr) {
        return eng.activeScene().createObject(std::move(name), parent).addComponent<engine::Label>();
    }

    int clicks() const { return static_cast<int>(audio->startsOf("click").size()); }
    static bool shown(const ObjectRef& o) { return o && o->activeSelf(); }
    static int shownCount(const std::vector<ObjectRef>& list) {
        int n = 0;
        for (const auto& o : list) n += shown(o);
        return n;
    }

    void frames(int n) { eng.run(n, kFrame); }
    // Steps until the active scene is `name`, at most `limit` frames; true when it got there.
    bool runUntilScene(const std::string& name, int limit = 200) {
        for (int i = 0; i < limit && eng.activeScene().name() != name; ++i) eng.step(kFrame);
        return eng.activeScene().name() == name;
    }

    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    engine::Engine eng{engine::EngineDesc{.randomSeed = 3, .prefs = prefs.get()}};
    std::unique_ptr<engine::RecordingServices> rec;
    engine::RecordingAudioBackend* audio = nullptr;
};

} // namespace menus_test

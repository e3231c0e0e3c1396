// Every scene of the game builds without a missing reference or an error, and a broken data file
// stops the build with a message that names the file, the level and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TestFolder.h"
#include "content/LevelTable.h"
#include "content/Scenes.h"
#include "content/art/Sprites.h"
#include "content/scenes/HuntScene.h"
#include "engine/ui/Widgets.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderWorld.h"
#include "engine/prefs/PrefStore.h"
#include "game/loading/AsynLoadingScreen.h"
#include "game/state/GameReset.h"
#include "game/state/LevelCatalogue.h"
#include "support/LogCapture.h"

namespace {

class SceneBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::resetProcess();
        folder = testing_support::testFolder("ws-scenes");
        testing_support::removeTestFolder(folder);
        std::filesystem::create_directories(folder);
        engine = std::make_unique<engine::Engine>(engine::EngineDesc{.dataFolder = folder, .prefs = prefs.get()});
        ASSERT_TRUE(content::registerGame(*engine));
    }
    void TearDown() override {
        engine.reset();
        testing_support::removeTestFolder(folder);
        game::resetProcess();
    }
    std::filesystem::path folder;
    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    std::unique_ptr<engine::Engine> engine;
};

TEST_F(SceneBuildTest, EverySceneBuildsWithoutErrorsOrMissingReferences) {
    for (int i = 0; i < engine->sceneCount(); ++i) {
        testing_support::LogCapture log;
        const std::string name = engine->sceneName(i);
        ASSERT_TRUE(engine->loadScene(name, true)) << name;
        EXPECT_EQ(engine->activeScene().name(), name);
        for (const auto& line : log.lines) EXPECT_NE(line.level, engine::LogLevel::Error) << name << ": " << line.text;
        EXPECT_TRUE(engine->activeScene().checkReferences().empty()) << name;
        engine->run(3, 1.0f / 60);
    }
}

// A sprite a widget names but nobody makes draws as a flat square: every name a scene uses must
// be one the game's art makes.
TEST_F(SceneBuildTest, EverySpriteASceneNamesIsMade) {
    const auto& made = art::spriteNames();
    auto check = [&](const std::string& scene, const engine::GameObject& o, const std::string& sprite) {
        if (sprite.empty()) return;
        // Pictures the game makes while it runs (a downloaded or cached icon) count as made.
        const bool registered = engine->subsystem<engine::RenderWorld>().sprites().contains(sprite);
        EXPECT_TRUE(std::find(made.begin(), made.end(), sprite) != made.end() || registered)
            << scene << ": " << o.path() << " names the sprite \"" << sprite << "\", which is never made";
    };
    for (int i = 0; i < engine->sceneCount(); ++i) {
        const std::string name = engine->sceneName(i);
        ASSERT_TRUE(engine->loadScene(name, true)) << name;
        engine->run(2, 1.0f / 60); // panels that fill themselves in at start
        for (engine::GameObject* o : engine->activeScene().allObjects()) {
            for (const engine::Image* image : o->getComponents<engine::Image>()) check(name, *o, image->sprite());
            for (const engine::Slider* slider : o->getComponents<engine::Slider>()) {
                check(name, *o, slider->desc().backgroundSprite);
                check(name, *o, slider->desc().fillSprite);
                check(name, *o, slider->desc().handleSprite);
            }
        }
    }
}

TEST_F(SceneBuildTest, HuntScenesHoldTheObjectsTheGameFindsByTagAndName) {
    ASSERT_TRUE(engine->loadScene("DemoScene", true));
    engine->step(1.0f / 60);
    EXPECT_NE(engine->find("Scripts"), nullptr);
    EXPECT_NE(engine->find("Terrain"), nullptr);
    // Some of them wait inactive until play starts: look at every object.
    for (const char* tag : {"Player", "PlayerPos", "MainCamera", "ZoomCam", "BulletCam", "WeaponBarrel", "BulletScript"}) {
        int count = 0;
        for (engine::GameObject* o : engine->activeScene().allObjects()) count += o->tag() == tag;
        EXPECT_GE(count, 1) << tag;
    }
}

TEST_F(SceneBuildTest, ABadLevelTableStopsTheHuntBuildAndNamesFileLevelAndField) {
    // A copy of the data with one bad entry: level 3 with a negative time.
    const auto data = folder / "data";
    std::filesystem::copy(content::dataFolder(), data);
    std::ifstream in(data / "levels.toml");
    std::stringstream text;
    text << in.rdbuf();
    std::string table = text.str();
    const std::string good = "number = 3\ntime = ";
    const size_t at = table.find(good);
    ASSERT_NE(at, std::string::npos);
    table.insert(at + good.size(), "-");
    std::ofstream(data / "levels.toml") << table;
    content::setDataFolder(data);

    ASSERT_TRUE(engine->loadScene("mainMenu", true));
    testing_support::LogCapture log;
    engine->loadScene("DemoScene", true);
    content::setDataFolder({});
    EXPECT_EQ(engine->activeScene().name(), "mainMenu"); // the menu goes on
    EXPECT_TRUE(log.contains("levels.toml: level 3: field \"time\"")) << (log.lines.empty() ? "" : log.lines[0].text);
}

// The lodge's hunt board starts hunts 1 to 3; each goes to the scene the level catalogue gives
// that level, whatever the scene is called. Its trophies are the catalogue's hunts.
TEST_F(SceneBuildTest, TheLodgeBoardLoadsTheSceneTheCatalogueGivesEachOfItsHunts) {
    const game::LevelCatalogue shipped = game::LevelCatalogue::current();
    auto ground = [](std::string scene, int level) {
        return game::HuntEnvironment{.name = scene, .scene = scene, .firstLevel = level, .lastLevel = level,
                                     .seriesFirst = {level}, .targets = {1}};
    };
    game::LevelCatalogue::install(game::LevelCatalogue({.environments = {ground("Marsh", 1), ground("Ridge", 2), ground("Dunes", 3)}}));
    const bool built = engine->loadScene("Lodge", true);
    game::LevelCatalogue::install(shipped);
    ASSERT_TRUE(built);
    const game::AsynLoadingScreen* loader = nullptr;
    for (engine::GameObject* o : engine->activeScene().allObjects())
        if (o->name() == "AsyncLoading") loader = o->getComponent<game::AsynLoadingScreen>();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GamePlaySceneName1, "Marsh");
    EXPECT_EQ(loader->GamePlaySceneName2, "Ridge");
    EXPECT_EQ(loader->GamePlaySceneName3, "Dunes");
    // The trophy stand holds one trophy for each hunt the catalogue knows.
    int trophies = 0;
    for (engine::GameObject* o : engine->activeScene().allObjects()) trophies += o->name().starts_with("Trophy") && o->name() != "Trophy";
    EXPECT_EQ(trophies, 3);
}

} // namespace

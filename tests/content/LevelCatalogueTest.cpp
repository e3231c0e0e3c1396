// The level catalogue: the shipped file against the game's table of scenes, environments, series
// and kill targets, and bad files that must be refused with the file and the field named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "support/TestFolder.h"
#include "content/LevelCatalogueFile.h"
#include "content/LevelTable.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "support/LogCapture.h"
#include "support/ShippedCatalogue.h"

using namespace content;

namespace {

// Loads the file once and shares it between the tests. If loading failed, each call reports the
// error and returns an empty catalogue, so callers fail on their own checks instead of reading
// through a null pointer. Both objects are static, which keeps the returned reference valid.
const game::LevelCatalogue& shipped() {
    static const LevelCatalogueResult result = loadLevelCatalogue(dataFolder() / kCatalogueFile);
    EXPECT_TRUE(result) << result.error;
    static const game::LevelCatalogue empty;
    return result ? *result.catalogue : empty;
}

TEST(LevelCatalogue, KillTargetsAreTheGamesTable) {
    // Only the exceptions are listed; a level in neither set, apart from level 1, has a target of
    // 2.
    const std::set<int> three = {3, 6, 8, 9, 14, 19, 22, 25, 27, 28, 30, 33, 35, 42, 45, 47, 48, 50, 53, 55};
    const std::set<int> four = {10, 20, 40, 60};
    const game::LevelCatalogue& c = shipped();
    // An ASSERT, as the loops after it make sense only for a catalogue of this size.
    ASSERT_EQ(c.lastLevel(), 60);
    for (int level = 1; level <= 60; ++level) {
        // Level 1 gives 1, level 10 gives 4, level 3 gives 3 and level 2 gives 2.
        const int expected = level == 1 ? 1 : four.count(level) ? 4 : three.count(level) ? 3 : 2;
        EXPECT_EQ(c.killTarget(level), expected) << level;
    }
    // No target outside the hunt levels: the tutorial and unknown numbers keep theirs.
    for (int level : {0, -1, 61}) EXPECT_EQ(c.killTarget(level), 0) << level;
}

// Checks the lookups in both directions: from a level to its environment, scene and series, and
// from those back to their first and last levels.
TEST(LevelCatalogue, EveryLevelHasItsEnvironmentsSceneAndSeries) {
    const game::LevelCatalogue& c = shipped();
    ASSERT_EQ(c.environmentCount(), 3);
    const char* scenes[] = {"DemoScene", "DemoScene 1", "DemoScene 2"};
    for (int level = 1; level <= 60; ++level) {
        // Levels count from 1 and environments from 0, hence the minus one: level 20 gives 19 / 20
        // = 0, level 21 gives 1 and level 60 gives 2.
        const int environment = (level - 1) / 20;
        EXPECT_EQ(c.environmentOf(level), environment) << level;
        EXPECT_EQ(c.sceneOf(level), scenes[environment]) << level;
        // Ten levels to a series: level 10 is in series 0 and level 11 in series 1.
        EXPECT_EQ(c.seriesOf(level), (level - 1) / 10) << level;
    }
    for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(c.firstLevel(e), 20 * e + 1);
        EXPECT_EQ(c.lastLevel(e), 20 * e + 20);
        EXPECT_TRUE(c.isHuntScene(scenes[e]));
    }
    EXPECT_EQ(c.environmentName(0), "forest");
    EXPECT_EQ(c.environmentName(1), "snow");
    EXPECT_EQ(c.environmentName(2), "desert");
    ASSERT_EQ(c.seriesCount(), 6);
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(c.firstLevelOfSeries(s), 10 * s + 1);
        EXPECT_EQ(c.lastLevelOfSeries(s), 10 * s + 10);
        // Two series to an environment: 0 and 1 are the forest's, 2 and 3 the snow's, 4 and 5 the
        // desert's.
        EXPECT_EQ(c.environmentOfSeries(s), s / 2);
    }
    // The tutorial plays in the forest's scene; other numbers have no scene.
    EXPECT_EQ(c.sceneOf(0), "DemoScene");
    EXPECT_TRUE(c.holdsTutorial(0));
    EXPECT_FALSE(c.holdsTutorial(1));
    EXPECT_EQ(c.sceneOf(61), "");
    EXPECT_EQ(c.sceneOf(-1), "");
    // An unknown level gives -1, which no environment has as its index, so a caller can tell it
    // from environment 0.
    EXPECT_EQ(c.environmentOf(61), -1);
    EXPECT_FALSE(c.isHuntScene("mainMenu"));
    EXPECT_FALSE(c.isHuntLevel(0));
}

TEST(LevelCatalogue, TheShippedCatalogueCoversTheLevelTable) {
    const auto table = loadLevelTable(dataFolder() / "levels.toml");
    ASSERT_TRUE(table) << table.error;
    // The table also has an entry for level 0, the tutorial, so it holds one more than the last
    // level number: 61 entries for levels up to 60.
    EXPECT_EQ(static_cast<int>(table.table->levels.size()), shipped().lastLevel() + 1);
}

// Builds one environment entry that is valid unless its arguments make it bad. Scene and layout
// come from the name: "a" gives "Scene a" and "a.toml". The only series begins at `first`. Pass
// `targets` to replace the default list.
std::string environment(const std::string& name, int first, int last, const std::string& extra = {},
                        const std::string& targets = {}) {
    std::string t = targets;
    // One target of 2 for each level, so levels 1 to 3 give "2, 2, 2" and the count matches the
    // range.
    if (t.empty())
        for (int l = first; l <= last; ++l) t += (t.empty() ? "" : ", ") + std::string("2");
    std::string text = "[[environment]]\nname = \"" + name + "\"\nscene = \"Scene " + name + "\"\nlayout = \"" + name +
                       ".toml\"\nfirst = " + std::to_string(first) + "\nlast = " + std::to_string(last) +
                       "\nseries = [" + std::to_string(first) + "]\ntargets = [" + t + "]\n";
    return text + extra + "\n";
}

TEST(LevelCatalogue, AGoodFileGivesScenesLayoutsAndTheTutorial) {
    // The tutorial line goes first because a TOML key after an [[environment]] header would belong
    // to that environment. It names "b", the second one, so the check on sceneOf(0) cannot pass by
    // falling back to the first environment.
    const auto result = parseLevelCatalogue("tutorial = \"b\"\n" + environment("a", 1, 3) + environment("b", 4, 5),
                                            "catalogue.toml");
    ASSERT_TRUE(result) << result.error;
    // The layouts keep the order of the environments in the file.
    EXPECT_EQ(result.layouts, (std::vector<std::string>{"a.toml", "b.toml"}));
    EXPECT_EQ(result.catalogue->sceneOf(0), "Scene b");
    EXPECT_EQ(result.catalogue->sceneOf(3), "Scene a");
    EXPECT_EQ(result.catalogue->lastLevel(), 5);
}

TEST(LevelCatalogue, BadFilesNameTheFileTheEnvironmentAndTheField) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::string head = "tutorial = \"a\"\n";
    // Levels must run on without a gap: after "a" with 1 to 3, "b" must start at 4, not 5. Entries
    // are counted from 1 in these messages, so the 0 in "2, 0, 2" is entry 2. An environment
    // without a name is given by its number instead.
    const Case cases[] = {
        {"[[environment]\nname = 1", "catalogue.toml:1:"},
        {head, "catalogue.toml: no [[environment]] entries"},
        {head + environment("a", 2, 3), "environment \"a\": field \"first\" must be 1"},
        {head + environment("a", 1, 3) + environment("b", 5, 6), "environment \"b\": field \"first\" must be 4"},
        {head + environment("a", 1, 3) + environment("a", 4, 6), "environment \"a\": field \"name\" is listed twice"},
        {head + environment("a", 1, 0), "environment \"a\": field \"last\" must be 1..999"},
        {head + environment("a", 1, 3, "", "2, 2"), "environment \"a\": field \"targets\" lists 2 targets for the 3 levels 1..3"},
        {head + environment("a", 1, 3, "", "2, 0, 2"), "environment \"a\": field \"targets\" entry 2 must be 1..50"},
        {head + environment("a", 1, 3, "", "2, \"x\", 2"), "field \"targets\" entry 2 is not an integer"},
        {head + "[[environment]]\nname = \"a\"\nlayout = \"a.toml\"\nfirst = 1\nlast = 1\nseries = [1]\ntargets = [1]\n",
         "environment \"a\": field \"scene\" is missing"},
        {head + "[[environment]]\nscene = \"S\"\n", "environment 1: field \"name\" is missing"},
        {"tutorial = \"nowhere\"\n" + environment("a", 1, 2), "field \"tutorial\" names \"nowhere\""},
        {environment("a", 1, 2), "catalogue.toml: field \"tutorial\" is missing"},
    };
    for (const Case& c : cases) {
        const auto result = parseLevelCatalogue(c.text, "catalogue.toml");
        EXPECT_FALSE(result) << c.expected;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    }
}

// The environment holds levels 1 to 4, and each list breaks one rule: 2 is not the first level,
// the repeated 3 does not increase, and 5 lies past the last level.
TEST(LevelCatalogue, SeriesMustStartTheEnvironmentAndIncrease) {
    auto withSeries = [](const std::string& series) {
        return "tutorial = \"a\"\n[[environment]]\nname = \"a\"\nscene = \"S\"\nlayout = \"a.toml\"\nfirst = 1\nlast = 4\nseries = [" +
               series + "]\ntargets = [1, 1, 1, 1]\n";
    };
    // The first pair spells out its type so that the type of the list can be deduced; the bare
    // braces after it convert to the same pair.
    for (auto [series, expected] : {std::pair<const char*, const char*>{"2, 3", "must begin with the first level 1"},
                                    {"1, 3, 3", "field \"series\" must increase"},
                                    {"1, 5", "field \"series\" entry 2 must be 1..4"}}) {
        const auto result = parseLevelCatalogue(withSeries(series), "catalogue.toml");
        EXPECT_FALSE(result) << series;
        EXPECT_NE(result.error.find(expected), std::string::npos) << result.error;
    }
}

TEST(LevelCatalogue, ABadCatalogueRegistersNoGameAndKeepsTheInstalledOne) {
    // Puts a known catalogue in place first, so that the last check can tell whether the failed
    // registration replaced it.
    testing_support::installShippedCatalogue();
    const testing_support::ScopedTestFolder own("ws-catalogue");
    const std::filesystem::path& folder = own.path();
    std::filesystem::create_directories(folder / "data");
    std::filesystem::copy(dataFolder(), folder / "data", std::filesystem::copy_options::overwrite_existing);
    // The file parses as TOML but lists no environments, so the catalogue is refused for its
    // content.
    std::ofstream(folder / "data" / kCatalogueFile) << "tutorial = \"forest\"\n";
    // The data folder is a setting of the whole process; it is put back below so that later tests
    // read the shipped files again.
    setDataFolder(folder / "data");
    auto prefs = engine::makeMemoryPrefStore();
    {
        // The engine holds a plain pointer to the store, so the block ends its life first.
        engine::Engine eng(engine::EngineDesc{.dataFolder = folder, .prefs = prefs.get()});
        testing_support::LogCapture log;
        EXPECT_FALSE(registerGame(eng));
        // The refusal comes before any scene is added, so the engine is not left with part of a
        // game.
        EXPECT_EQ(eng.sceneCount(), 0);
        EXPECT_TRUE(log.contains("catalogue.toml: no [[environment]] entries"));
    }
    setDataFolder({});
    // Level 21 is the first of the second environment; its scene still comes from the catalogue
    // installed at the top.
    EXPECT_EQ(game::LevelCatalogue::current().sceneOf(21), "DemoScene 1");
}

} // namespace

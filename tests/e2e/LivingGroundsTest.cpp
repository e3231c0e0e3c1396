// The living hunting grounds on the real hunt scenes: the weather's cycle over the forest, herds
// topped up by their spawner, spawned animals that settle and walk, and a level with arrivals won
// by the bot through the input path.
#include "HuntFixture.h"

#include <unistd.h>

#include "engine/nav/Navigation.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Lighting.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "game/animals/SmartEnemySpawner.h"
#include "game/util/WEATHERCONTROLLER.h"

using namespace engine;

namespace {

// The tests load a real hunt scene and step the game frame by frame, checking the scene at chosen
// moments. Time is counted from the scene's load, so the moments within one load have to be asked
// for in rising order: untilSceneTime steps no frame when the time has already passed.
class LivingGroundsTest : public e2e::HuntFixture {
protected:
    LivingGroundsTest() : HuntFixture({.folder = "ws-living", .randomSeed = 5}) {}

    // Loads the level's hunt scene; with `play`, goes in and presses play as a player would.
    sim::HuntDriver& startLevel(int level, bool play = true) { return startHunt(level, play); }
    // Steps frames until `seconds` of game time have passed since the scene was loaded.
    void untilSceneTime(double seconds) {
        while (eng->clock().time() - loadedAt < seconds) driver->frames(1);
    }
    std::vector<GameObject*> tagged(std::string_view tag) { return eng->findAllWithTag(tag); }
    // The name alone is not enough: an object also needs a NavMeshAgent to count as an animal. The
    // tag is not looked at, so a spawned animal that has been retagged "Dead" stays in this list
    // until it is destroyed, while tagged() with its old tag no longer finds it.
    std::vector<GameObject*> spawned() {
        std::vector<GameObject*> out;
        for (GameObject* o : eng->activeScene().allObjects())
            if (!o->isDestroyed() && o->name().find("Spawned") != std::string::npos && o->getComponent<NavMeshAgent>())
                out.push_back(o);
        return out;
    }
};

TEST_F(LivingGroundsTest, ForestRainComesAtTenSecondsAndClearsAtThirty) {
    startLevel(3);
    auto* weather = eng->findObjectOfType<game::WEATHERCONTROLLER>();
    ASSERT_NE(weather, nullptr);
    GameObject* rainObject = eng->find("Weather/Rain");
    ASSERT_NE(rainObject, nullptr);
    auto* rain = rainObject->getComponent<ParticleSystem>();
    auto* sun = eng->find("Sun")->getComponent<Light>();
    auto* ground = eng->findObjectOfType<Terrain>()->gameObject().getComponent<MeshRenderer>();
    ASSERT_TRUE(rain && sun && ground);

    // The checks stand 0.1 s on either side of the change at ten seconds, so a start that is early
    // or late by more than that fails.
    untilSceneTime(9.9);
    EXPECT_FALSE(rain->emissionEnabled());
    EXPECT_EQ(rain->particleCount(), 0);
    EXPECT_NE(sun->shadows(), ShadowMode::None);
    EXPECT_TRUE(audio->startsOf("rain").empty());

    untilSceneTime(10.1);
    EXPECT_TRUE(rain->emissionEnabled());
    EXPECT_FLOAT_EQ(rain->rateOverTime(), 500.0f);
    EXPECT_EQ(sun->shadows(), ShadowMode::None);
    EXPECT_FLOAT_EQ(sun->intensity(), 0.8f);
    // Eight seconds at 500 drops a second emit about 4000. The bound of 300 is less than one
    // second's worth, which leaves room for drops that have already died.
    untilSceneTime(18);
    EXPECT_GT(rain->particleCount(), 300) << "it rains over the hunter";
    // Only x and z are compared, since the rain may hang at any height above the camera.
    const Vec3 view = eng->findWithTag("MainCamera")->transform().position();
    EXPECT_LT(glm::length(Vec2(rainObject->transform().position().x - view.x, rainObject->transform().position().z - view.z)), 1.0f);
    EXPECT_TRUE(audio->isPlaying("rain"));
    EXPECT_LT(ground->material().getColor("_TintColor").r, 0.75f) << "the ground is soaked dark";

    untilSceneTime(29.9);
    EXPECT_TRUE(rain->emissionEnabled());
    untilSceneTime(30.1);
    EXPECT_FALSE(rain->emissionEnabled());
    EXPECT_FLOAT_EQ(rain->rateOverTime(), 0.0f);
    EXPECT_EQ(sun->shadows(), ShadowMode::Soft);
    EXPECT_FLOAT_EQ(sun->intensity(), 1.0f);
    // Sound and ground tint change gradually after the rain stops, so they are checked eight
    // seconds later and not at 30.1 with the switches above.
    untilSceneTime(38);
    EXPECT_FALSE(audio->isPlaying("rain")) << "the hiss fades out with the drying ground";
    EXPECT_FLOAT_EQ(ground->material().getColor("_TintColor").r, 1.0f);
}

TEST_F(LivingGroundsTest, SnowAndDesertHaveTheirOwnWeatherOnTheSameCycle) {
    // Level 25 has the snowfall and level 45 the dust haze. Neither hunt is started: the weather
    // runs on scene time alone.
    for (int level : {25, 45}) {
        startLevel(level, false);
        GameObject* fall = eng->find(level == 25 ? "Weather/Snowfall" : "Weather/DustHaze");
        ASSERT_NE(fall, nullptr) << level;
        auto* particles = fall->getComponent<ParticleSystem>();
        untilSceneTime(9.9);
        EXPECT_FALSE(particles->emissionEnabled()) << level;
        untilSceneTime(10.2);
        EXPECT_TRUE(particles->emissionEnabled()) << level;
        EXPECT_EQ(eng->find("Sun")->getComponent<Light>()->shadows(), ShadowMode::None) << level;
    }
}

TEST_F(LivingGroundsTest, SmartSpawnerTopsTheHerdUpToItsWaveAndStopsAtItsTotal) {
    // Level 9: two herd animals of the level's own, a spawner with a wave of 3 and a total of 4.
    startLevel(9);
    auto* spawner = eng->findObjectOfType<game::SmartEnemySpawner>();
    ASSERT_NE(spawner, nullptr);
    // The spawner has to count the same tag that the test counts through tagged(), or the numbers
    // below would not describe its work.
    ASSERT_EQ(spawner->countedTag(), "HerdOpponent");
    EXPECT_EQ(spawner->enemyInWave, 3);
    EXPECT_EQ(spawner->MaxenemiesToSpawn, 4);
    EXPECT_EQ(tagged("HerdOpponent").size(), 2u) << "the level's own herd counts";

    // Two animals stand and the wave is 3, so one arrival fills it and the counter stays at 1 for
    // the six seconds after.
    driver->seconds(4);
    EXPECT_EQ(spawned().size(), 1u) << "topped up to the wave";
    driver->seconds(6);
    EXPECT_EQ(tagged("HerdOpponent").size(), 3u) << "nothing more while the wave stands";
    EXPECT_EQ(spawner->enemiesCounter, 1);

    // Animals fall one by one (killed animals are retagged "Dead"): each is replaced until the total.
    size_t mostAtOnce = 0;
    // With one arrival already made, the first three rounds each drop the herd from 3 to 2 and
    // bring a replacement, taking the counter to 2, 3 and 4. The total is then used up, and the
    // last three rounds leave 2, 1 and 0.
    for (int round = 0; round < 6; ++round) {
        auto herd = tagged("HerdOpponent");
        // Retagging is enough to take an animal out of the spawner's count. The object itself
        // stays, which is why spawned() still finds all four at the end.
        if (!herd.empty()) herd.front()->setTag("Dead");
        driver->seconds(7);
        mostAtOnce = std::max(mostAtOnce, tagged("HerdOpponent").size());
    }
    EXPECT_EQ(spawner->enemiesCounter, 4);
    EXPECT_EQ(spawned().size(), 4u);
    EXPECT_LE(mostAtOnce, 3u);
    EXPECT_EQ(spawner->runningRoutineCount(), 0) << "done after its total";
}

TEST_F(LivingGroundsTest, ASpawnedAnimalSettlesOnTheGroundAndWalksAtOnce) {
    startLevel(9);
    // Level 9 opens on its preview; its animals, and its arrivals, come with the hunt.
    const double begun = eng->clock().time();
    while (spawned().empty() && eng->clock().time() - begun < 10) driver->frames(1);
    // The wait above also ends after ten seconds without an arrival; this turns that case into a
    // failure before front() is called on an empty list.
    ASSERT_EQ(spawned().size(), 1u);
    GameObject* animal = spawned().front();
    auto* terrain = eng->findObjectOfType<Terrain>();
    auto* agent = animal->getComponent<NavMeshAgent>();
    ASSERT_EQ(animal->transform().parent(), &eng->find("Levels/Level9")->transform()) << "one of the level's animals";

    driver->frames(2);
    const Vec3 first = animal->transform().position();
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(first.y, terrain->sampleHeight(first), 0.3f) << "on the ground, not the metre above it";
    EXPECT_TRUE(agent->hasPath());
    driver->seconds(1);
    const Vec3 later = animal->transform().position();
    // The distance is taken on the ground plane, so settling or climbing a slope does not pass for
    // walking.
    EXPECT_GT(glm::length(Vec2(later.x - first.x, later.z - first.z)), 0.5f) << "walking from its first second";
    EXPECT_NEAR(later.y, terrain->sampleHeight(later), 0.3f);
}

TEST_F(LivingGroundsTest, LevelsWithArrivalsAreWonByTheBot) {
    struct Case {
        int level;
        const char* what;
    };
    for (const Case c : {Case{21, "a pack"}, Case{8, "arrivals at points"}}) {
        startLevel(c.level, false);
        sim::HuntBot bot(*driver);
        const sim::LevelRun run = bot.play();
        EXPECT_TRUE(run.won) << c.level << " (" << c.what << "): " << run.note;
        // A win by itself would not show that any arrivals came.
        EXPECT_FALSE(spawned().empty()) << c.level;
    }
}

TEST_F(LivingGroundsTest, HideControlsLeavesASlimZoomAndTheHintsGoByThemselves) {
    startLevel(1);
    // An object under an inactive parent counts as absent here, so a null result means hidden or
    // gone. The scene is searched anew at each call, as the panels change between presses.
    auto active = [&](std::string_view name) -> GameObject* {
        for (GameObject* o : eng->activeScene().allObjects())
            if (o->activeInHierarchy() && o->name() == name) return o;
        return nullptr;
    };
    EXPECT_NE(active("AimHint"), nullptr);
    ASSERT_TRUE(driver->tapNamed("HideControls"));
    EXPECT_EQ(active("FireButton"), nullptr);
    EXPECT_EQ(active("ZoomSlider"), nullptr);
    GameObject* slim = active("SlimZoom");
    ASSERT_NE(slim, nullptr);
    // Zooming on the strip zooms the rifle's scope.
    slim->getComponent<Slider>()->setValue(3);
    driver->frames(3);
    ASSERT_TRUE(driver->tapNamed("HideControls"));
    EXPECT_NE(active("FireButton"), nullptr);
    EXPECT_EQ(active("SlimZoom"), nullptr);
    ASSERT_NE(active("ZoomSlider"), nullptr);
    // The 3 was set on the slim strip and is read back from the full slider, which shows that both
    // controls carry one zoom value.
    EXPECT_FLOAT_EQ(active("ZoomSlider")->getComponent<Slider>()->value(), 3.0f);
    EXPECT_NE(active("ScopeOverlay"), nullptr) << "the scope is up";

    driver->seconds(6);
    EXPECT_EQ(active("AimHint"), nullptr) << "the hint leaves after the first seconds";
    // The first shot alerts the animals; the warning shows for a moment.
    ASSERT_TRUE(driver->tapNamed("FireButton"));
    // The wait ends as soon as the warning shows, and the limit of 600 frames keeps a warning that
    // never comes from hanging the test.
    for (int i = 0; i < 600 && !active("Alerted"); ++i) driver->frames(1);
    ASSERT_NE(active("Alerted"), nullptr);
    for (int i = 0; i < 60 * 15 && active("Alerted"); ++i) driver->frames(1);
    EXPECT_EQ(active("Alerted"), nullptr);
}

} // namespace

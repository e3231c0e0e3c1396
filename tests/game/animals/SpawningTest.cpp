// The spawners: the smart spawner's population checks, placement on the ground and totals; the
// point, single and group spawners.
#include <map>

#include "AnimalTestSupport.h"
#include "engine/physics/Terrain.h"
#include "game/animals/EnemyInstentiator.h"
#include "game/animals/SingleEnemySpawn.h"
#include "game/animals/SmartEnemySpawner.h"
#include "game/animals/SpawnEnemieswithPoints.h"

namespace animals_test {
namespace {

// Marks a spawned copy with the game time it woke at and the prefab it came from.
class Spawned final : public Component {
public:
    explicit Spawned(std::string kind) : prefab(std::move(kind)) {}
    std::string prefab;
    // Stays at -1 until the copy wakes, so a time of zero or more means that awake has run.
    double bornAt = -1;
    // Shared by all copies and by all tests in the process, which is why the fixture sets it back
    // to zero.
    static inline int awakes = 0;

protected:
    // Takes the game time, not real time, so the birth times can be compared directly with the
    // spawners' waits.
    void awake() override {
        bornAt = engine().clock().time();
        ++awakes;
    }
};

// Registers three prefabs whose copies carry a Spawned marker. The tests read placements from
// those markers: how many, when, where and of which kind.
class SpawningTest : public AnimalTest {
protected:
    SpawningTest() {
        Spawned::awakes = 0;
        // The lambda stores the pointer `kind` by value. It points at a string literal, which
        // lives as long as the program, so the factory stays valid after the loop and the
        // constructor have ended.
        for (const char* kind : {"Deer", "Boar", "Wolf"})
            engine.registerPrefab(kind, [kind](Scene& s, Transform* parent) -> GameObject& {
                GameObject& o = s.createObject(kind, parent);
                o.setTag("Deer"); // every kind counts as the same game
                o.addComponent<Spawned>(kind);
                return o;
            });
    }

    // Several tests index this list or compare it in order, so they rely on the engine returning
    // copies in the order they were created.
    std::vector<Spawned*> spawned() { return engine.findObjectsOfType<Spawned>(); }

    // The ground is 200 by 200 and starts at -100 on both axes, so it is centred on the origin and
    // lies under every point the tests use. With no heights given it is level at `height`.
    void flatTerrain(float height) {
        GameObject& ground = make("Terrain", {-100, height, -100});
        ground.addComponent<Terrain>(TerrainDesc{.size = {200, 200}, .resolution = 3, .heights = {}});
    }
};

TEST_F(SpawningTest, SmartSpawnerWithDefaultsPlacesEveryFiveSecondsAndStopsAfterFive) {
    GameObject& o = make("Spawner");
    auto& spawner = o.addComponent<game::SmartEnemySpawner>();
    spawner.ObjectToSpawn = "Deer";
    frames(1);
    EXPECT_EQ(spawner.countedTag(), "Deer");
    EXPECT_EQ(Spawned::awakes, 0) << "reading the template's tag wakes nothing";
    // Taken after the first frame, in which the first check runs, so later times count from that
    // check.
    const double startedAt = engine.clock().time();

    // Each placed deer is shot at once: retagged, it no longer counts, so each check places one.
    std::vector<double> placedAfter;
    // Thirty seconds leaves room for a sixth placement, which would be due at 28 s. Ending with
    // five therefore shows the limit at work and not a run that was too short.
    for (int k = 0; k < 1500; ++k) { // 30 s
        frames(1);
        for (Spawned* s : spawned())
            if (s->gameObject().tag() == "Deer") {
                placedAfter.push_back(s->bornAt - startedAt);
                s->gameObject().setTag("Dead");
            }
    }
    // A check at t, a placement 3 s later, the next check 2 s after that. Each wait ends on the
    // first frame at or past its time, so placement k may trail by a frame per wait (2k + 1).
    ASSERT_EQ(placedAfter.size(), 5u);
    for (size_t k = 0; k < placedAfter.size(); ++k) {
        // For k = 2 the nominal time is 3 + 5 x 2 = 13 s, and five waits of up to one 0.02 s frame
        // each allow 13.1 s. The extra 1e-4 covers rounding.
        const double nominal = 3.0 + 5.0 * static_cast<double>(k);
        EXPECT_GE(placedAfter[k], nominal - 1e-4) << k;
        EXPECT_LE(placedAfter[k], nominal + kFrame * (2.0 * static_cast<double>(k) + 1) + 1e-4) << k;
    }
    EXPECT_EQ(spawner.enemiesCounter, 5);
    EXPECT_EQ(spawner.runningRoutineCount(), 0);
}

TEST_F(SpawningTest, SmartSpawnerKeepsCheckingWhileTheWaveIsFull) {
    // Two deer already standing are enough to fill the default wave, so no check leads to a
    // placement.
    make("Grazer").setTag("Deer");
    make("Stag").setTag("Deer");
    GameObject& o = make("Spawner");
    auto& spawner = o.addComponent<game::SmartEnemySpawner>();
    spawner.ObjectToSpawn = "Deer";
    // Capturing starts before the first frame, because the check at 0 s has to be counted too.
    testing_support::LogCapture log;
    frames(1);
    seconds(10.2f); // the sixth check is due at 10 s, plus a frame per wait
    int checks = 0;
    // Each exact match adds one to the count.
    for (const auto& line : log.lines)
        checks += line.text == "Coroutine Called";
    EXPECT_EQ(checks, 6) << "at 0, 2, 4, 6, 8 and 10 s";
    EXPECT_TRUE(log.contains("gos 2 Deer"));
    EXPECT_TRUE(spawned().empty());
    // The counter holds what the spawner itself placed, so the deer that were there from the start
    // do not show up in it.
    EXPECT_EQ(spawner.enemiesCounter, 0);
}

TEST_F(SpawningTest, SmartSpawnerWithRadiusZeroDropsStraightOntoTheGround) {
    flatTerrain(0);
    GameObject& o = make("Spawner", {5, 2, 7});
    auto& spawner = o.addComponent<game::SmartEnemySpawner>();
    spawner.ObjectToSpawn = "Deer";
    // Long enough for the first placement at 3 s and too short for a second.
    seconds(3.1f);
    auto copies = spawned();
    ASSERT_EQ(copies.size(), 1u);
    const Transform& t = copies[0]->transform();
    EXPECT_NEAR(t.position().x, 5, 1e-4f);
    // One metre above the ground at height 0, whatever the spawner's own height of 2.
    EXPECT_NEAR(t.position().y, 1, 1e-3f);
    EXPECT_NEAR(t.position().z, 7, 1e-4f);
    const Quat r = t.rotation();
    // The absolute value is needed because a quaternion and its negative describe the same
    // rotation.
    EXPECT_NEAR(std::abs(r.w), 1, 1e-6f) << "identity rotation";
}

TEST_F(SpawningTest, TerrainFloorWithoutATerrainIs101MetresAboveThePoint) {
    GameObject& o = make("Spawner");
    auto& spawner = o.addComponent<game::SmartEnemySpawner>();
    const Vec3 p = spawner.TerrainFloor({3, 4, 5});
    EXPECT_FLOAT_EQ(p.x, 3);
    // Nothing is hit, so the result is the point's own height plus 100 m plus 1 m: 4 + 101 = 105.
    EXPECT_FLOAT_EQ(p.y, 105);
    EXPECT_FLOAT_EQ(p.z, 5);

    flatTerrain(-2);
    EXPECT_NEAR(spawner.TerrainFloor({3, 4, 5}).y, -1, 1e-3f);
    // From 100 m above, the first surface below wins: a rock over the ground.
    make("Rock", {3, 0, 5}).addComponent<BoxCollider>(BoxColliderDesc{.size = {2, 6, 2}});
    // The rock is 6 m tall and centred at height 0, so its top is at 3 and the result is 3 + 1 =
    // 4. The ground below would have given -1.
    EXPECT_NEAR(spawner.TerrainFloor({3, 4, 5}).y, 4, 1e-3f);
}

TEST_F(SpawningTest, SmartSpawnerRadiusThreeGivesOffsetsFromMinusThreeToTwo) {
    GameObject& o = make("Spawner", {10, 0, -10});
    auto& spawner = o.addComponent<game::SmartEnemySpawner>();
    spawner.ObjectToSpawn = "Deer";
    spawner.radiun = 3;
    // Far above the 120 copies allowed in total, so the population check never holds a placement
    // back.
    spawner.enemyInWave = 1000;
    spawner.MaxenemiesToSpawn = 120;
    // With both waits at zero, 300 frames are enough for all 120 placements.
    spawner.timeSpawn = 0;
    spawner.KeepEyeTime = 0;
    frames(300);
    ASSERT_EQ(spawned().size(), 120u);
    std::map<int, int> xs, zs;
    for (Spawned* s : spawned()) {
        const Vec3 p = s->transform().position();
        // Subtracts the spawner's x of 10 to get the bare offset. For z the spawner stands at -10,
        // so 10 is added instead.
        xs[static_cast<int>(std::lround(p.x - 10))]++;
        zs[static_cast<int>(std::lround(p.z + 10))]++;
    }
    EXPECT_EQ(xs.begin()->first, -3);
    EXPECT_EQ(xs.rbegin()->first, 2);
    EXPECT_EQ(zs.begin()->first, -3);
    EXPECT_EQ(zs.rbegin()->first, 2);
    // Six different offsets from -3 to 2 means that no whole number between is left out. If the
    // draws are even, 120 of them miss one of the six values less than once in a hundred million
    // runs.
    EXPECT_EQ(xs.size(), 6u);
}

TEST_F(SpawningTest, SmartSpawnerHoldsWhileTheGameClockIsStopped) {
    GameObject& o = make("Spawner");
    o.addComponent<game::SmartEnemySpawner>().ObjectToSpawn = "Deer";
    // Lets the first check run, so the clock is stopped in the middle of the wait before the
    // placement.
    frames(1);
    engine.clock().setTimeScale(0);
    seconds(10);
    EXPECT_TRUE(spawned().empty());
    engine.clock().setTimeScale(1);
    // The wait resumes where it stopped and needs its full 3 s of game time. The ten stopped
    // seconds count for nothing.
    seconds(3.1f);
    EXPECT_EQ(spawned().size(), 1u);
}

TEST_F(SpawningTest, SpawnerWithAnUnknownTemplateIsReportedAndPlacesNothing) {
    testing_support::LogCapture log;
    GameObject& o = make("Spawner");
    o.addComponent<game::SmartEnemySpawner>().ObjectToSpawn = "Dragon";
    o.addComponent<game::SingleEnemySpawn>();
    const auto problems = scene().checkReferences();
    // One problem for the name "Dragon" and one for the second spawner, which was given no
    // template.
    EXPECT_EQ(problems.size(), 2u);
    seconds(10);
    EXPECT_TRUE(spawned().empty());
    EXPECT_TRUE(log.contains("\"Dragon\" is not a prefab"));
}

TEST_F(SpawningTest, PointSpawnerPlacesOnePerPointEveryTimeSpawnSeconds) {
    GameObject& o = make("Spawner");
    auto& spawner = o.addComponent<game::SpawnEnemieswithPoints>();
    spawner.ObjectToSpawn = "Boar";
    spawner.SpawnPoints = {&make("P0", {1, 0, 0}), &make("P1", {2, 0, 0}), &make("P2", {3, 0, 0})};
    frames(1);
    const double startedAt = engine.clock().time();
    // Three seconds past the last placement at 9 s, so a spawner that went round its points again
    // would be caught.
    seconds(12);
    auto copies = spawned();
    ASSERT_EQ(copies.size(), 3u);
    for (size_t k = 0; k < copies.size(); ++k) {
        const double nominal = 3.0 * static_cast<double>(k + 1); // at most a frame late per wait
        EXPECT_GE(copies[k]->bornAt - startedAt, nominal - 1e-4) << k;
        EXPECT_LE(copies[k]->bornAt - startedAt, nominal + kFrame * static_cast<double>(k + 1) + 1e-4) << k;
        // The points stand at x = 1, 2 and 3, so this also proves that they are used in list
        // order.
        EXPECT_NEAR(copies[k]->transform().position().x, static_cast<float>(k + 1), 1e-5f);
    }
    EXPECT_EQ(spawner.runningRoutineCount(), 0);
}

TEST_F(SpawningTest, PointSpawnerWithoutPointsEndsAtOnce) {
    auto& spawner = make("Spawner").addComponent<game::SpawnEnemieswithPoints>();
    spawner.ObjectToSpawn = "Boar";
    frames(1);
    EXPECT_EQ(spawner.runningRoutineCount(), 0);
    seconds(5);
    EXPECT_TRUE(spawned().empty());
}

TEST_F(SpawningTest, SingleSpawnerPlacesOneCopyAtItsPositionAfterItsDelay) {
    GameObject& o = make("Spawner", {4, 0, 4});
    auto& spawner = o.addComponent<game::SingleEnemySpawn>();
    spawner.ObjectToSpawn = "Wolf";
    spawner.timeSpawn = 2;
    // Just short of the 2 s delay. The next step goes to 2.1 s, which brackets the moment of
    // placement.
    seconds(1.9f);
    EXPECT_TRUE(spawned().empty());
    seconds(0.2f);
    auto copies = spawned();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->prefab, "Wolf");
    EXPECT_NEAR(copies[0]->transform().position().x, 4, 1e-5f);
    seconds(10);
    EXPECT_EQ(spawned().size(), 1u);
    // Nothing is left scheduled, so the single copy is final.
    EXPECT_FALSE(spawner.isInvoking("Spawn"));
}

TEST_F(SpawningTest, GroupSpawnerPlacesCopiesOfTheFirstFollowerAndEachAttackerUnderItsParent) {
    GameObject& parent = make("Enemies");
    auto& group = make("Group").addComponent<game::EnemyInstentiator>();
    group.FollowEnemy = {"Deer", "Boar", "Wolf"};
    group.AttackEnemy = {"Wolf", "Boar"};
    group.level1Pos = {&make("L0", {0, 0, 10}), &make("L1", {0, 0, 20}), &make("L2", {0, 0, 30})};
    group.enemyParent = &parent;
    seconds(0.9f);
    EXPECT_TRUE(spawned().empty());
    seconds(0.2f);
    std::vector<std::pair<std::string, float>> placed;
    for (Spawned* s : spawned()) {
        EXPECT_EQ(s->transform().parent(), &parent.transform());
        placed.emplace_back(s->prefab, s->transform().position().z);
    }
    // The first follower is repeated at every position, and "Boar" and "Wolf" in FollowEnemy are
    // not used. Attackers are paired with positions by index, so the third position gets no
    // attacker.
    const std::vector<std::pair<std::string, float>> expected = {
        {"Deer", 10}, {"Deer", 20}, {"Deer", 30}, {"Wolf", 10}, {"Boar", 20}};
    EXPECT_EQ(placed, expected);
    seconds(3);
    EXPECT_EQ(spawned().size(), 5u);
}

TEST_F(SpawningTest, GroupSpawnerSkipsEnemiesWithoutAPosition) {
    testing_support::LogCapture log;
    auto& group = make("Group").addComponent<game::EnemyInstentiator>();
    group.AttackEnemy = {"Wolf", "Boar"};
    group.level1Pos = {&make("L0", {0, 0, 10})};
    // The mismatch of two attackers and one position is already found by the reference check,
    // before any frame runs.
    EXPECT_EQ(scene().checkReferences().size(), 1u);
    seconds(1.1f);
    ASSERT_EQ(spawned().size(), 1u);
    // "Wolf" has index 0 and finds a position. "Boar" would need index 1, so it is logged and left
    // out while the rest of the group still appears.
    EXPECT_EQ(spawned()[0]->prefab, "Wolf");
    EXPECT_TRUE(log.contains("level1Pos has no position 1"));
}

} // namespace
} // namespace animals_test

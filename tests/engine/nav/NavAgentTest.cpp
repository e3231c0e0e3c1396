// Agents on the mesh: paths around obstacles, arrival, braking, enabling, warping, game code moving
// them, the time scale, and agents or destinations off the mesh.
#include "NavTestSupport.h"

namespace nav_test {
namespace {

// The distance an agent reports while its path is pending. Being larger than every finite bound,
// it makes a check such as remainingDistance() < 0.1f false until the path is known, so the
// arrival checks below can leave out pathPending().
constexpr float kInf = std::numeric_limits<float>::infinity();

// Adds to NavFixture the one obstacle course that many of these tests share, and a check of
// positions against it. NavBrakingTest derives from it too, so a change here reaches the
// parameterised tests as well.
class NavAgentTest : public NavFixture {
protected:
    // A 40 m x 40 m flat field with a wall across the straight line from (10, 20) to (30, 20).
    void fieldWithWall() {
        // Ground and wall have to be in the scene before build(), which makes the mesh the agents
        // are then placed on.
        addGround(40, 1.0f);
        // Centre 20 with sizes 1 and 20 gives a wall from x 19.5 to 20.5 and z 10 to 30, leaving a
        // 10 m passage at both ends of the field.
        addBox("Wall", {20, 1, 20}, {1, 2, 20});
        // A failed ASSERT in a helper returns from the helper alone; the test that called it
        // carries on with its next line.
        ASSERT_TRUE(build().hasMesh());
    }
    // Repeats the wall's bounds from fieldWithWall(), so the two must change together. It tests a
    // single point, the agent's centre, without its radius, and a point exactly on a face counts
    // as outside.
    static bool insideWall(Vec3 p) { return p.x > 19.5f && p.x < 20.5f && p.z > 10 && p.z < 30; }
};

// Follows one walk from request to rest: pending with infinite distance, a path one frame later, a
// detour round the wall, then standing still with the path kept.
TEST_F(NavAgentTest, GoesAroundAnObstacleAndArrivesWithinTheStoppingDistance) {
    fieldWithWall();
    NavMeshAgent& agent = addAgent("Deer", {10, 0, 20}, {.stoppingDistance = 0.5f});
    const Vec3 goal{30, 0, 20};
    ASSERT_TRUE(agent.setDestination(goal));
    // setDestination() only files the request; the search happens in the next engine step, so this
    // has to be checked before a frame runs.
    EXPECT_TRUE(agent.pathPending());
    EXPECT_EQ(agent.remainingDistance(), kInf) << "unknown while the path is searched for";

    frames(1);
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(agent.hasPath());
    // Around the wall's end: at least the two legs via (20, 10) or (20, 30).
    const float first = agent.remainingDistance();
    // The two diagonals come to 2 * 14.14 = 28.28 m. The half metre off allows for the path's
    // corners not lying exactly on the wall's ends, and a straight line through the wall, 20 m,
    // would fail.
    EXPECT_GT(first, 2 * std::hypot(10.0f, 10.0f) - 0.5f);
    EXPECT_LT(first, 40.0f);

    bool crossedAtEnd = false;
    float last = first;
    int increases = 0;
    const bool arrived = runUntil(
        [&] {
            const Vec3 p = agent.transform().position();
            EXPECT_FALSE(insideWall(p)) << "at " << p.x << ", " << p.z;
            // Samples the walker only within half a metre of the wall's middle plane, and
            // remembers whether it was beyond z 10 or z 30 there.
            if (std::abs(p.x - 20) < 0.5f) crossedAtEnd = crossedAtEnd || p.z < 10 || p.z > 30;
            const float d = agent.remainingDistance();
            // A centimetre of slack keeps rounding from counting as a rise; a larger one would
            // mean the path was replaced or measured afresh from elsewhere.
            if (d > last + 0.01f) ++increases;
            last = d;
            return d <= agent.stoppingDistance();
        },
        60 * 20);
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(crossedAtEnd);
    EXPECT_EQ(increases, 0) << "the remaining distance only falls";
    EXPECT_LE(horizontalDistance(agent.transform().position(), goal), 0.5f + 0.05f);
    EXPECT_TRUE(agent.hasPath());
    // Once there it rests.
    frames(60);
    EXPECT_LT(glm::length(agent.velocity()), 0.05f);
    EXPECT_LE(agent.remainingDistance(), 0.6f);
}

// Without a destination the remaining distance is 0, not infinity. An arrival check would
// therefore pass at once, which is why the tests assert that setDestination() succeeded before
// they wait for arrival.
TEST_F(NavAgentTest, WithoutADestinationTheAgentRestsAndReportsNothingLeft) {
    fieldWithWall();
    NavMeshAgent& agent = addAgent("Deer", {10, 0, 20});
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FALSE(agent.pathPending());
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_EQ(agent.destination(), agent.transform().position());
    frames(30);
    EXPECT_EQ(agent.transform().position(), Vec3(10, 0, 20));
}

// Checks the height against the ground itself rather than the mesh, on a slope with waves where
// the two could drift apart.
TEST_F(NavAgentTest, KeepsTheObjectOnTheGroundSurfacePlusBaseOffset) {
    auto height = [](float x, float z) { return 0.15f * x + 0.8f * std::sin(z * 0.25f); };
    TestGround& ground = addGround(40, 1.0f, height);
    ASSERT_TRUE(build().hasMesh());
    // The ground at (5, 5) is 0.75 + 0.8 * sin(1.25), about 1.51, so the object starts near y 4.01
    // and must drop to about 1.76, the surface plus the base offset, before a frame has run.
    NavMeshAgent& agent = addAgent("Deer", {5, ground.heightAt(5, 5) + 2.5f, 5}, {.baseOffset = 0.25f});
    // Put on the surface at once, even from above it.
    ASSERT_TRUE(agent.isOnNavMesh());
    EXPECT_LT(horizontalDistance(agent.transform().position(), {5, 0, 5}), 0.01f);
    EXPECT_NEAR(agent.transform().position().y, ground.heightAt(5, 5) + 0.25f, 0.01f);
    // The goal's height is 0 while the ground there is about 5.25 + 0.79 = 6.04, so a destination
    // is accepted from well below the surface.
    ASSERT_TRUE(agent.setDestination({35, 0, 32}));
    float worst = 0;
    const bool arrived = runUntil(
        [&] {
            const Vec3 p = agent.transform().position();
            // Keeps the largest error of the whole walk, so one bad frame between two good ones
            // still fails the test.
            worst = std::max(worst, std::abs(p.y - 0.25f - ground.heightAt(p.x, p.z)));
            return agent.remainingDistance() < 0.1f;
        },
        60 * 20);
    EXPECT_TRUE(arrived);
    EXPECT_LT(worst, 0.01f);
}

// The slot is given up the moment the agent is disabled, but the destination outlives it and is
// requested again on enabling.
TEST_F(NavAgentTest, DisablingStopsAndFreesTheSlotAndEnablingResumes) {
    fieldWithWall();
    NavMeshAgent& agent = addAgent("Deer", {10, 0, 20});
    ASSERT_TRUE(agent.setDestination({30, 0, 20}));
    frames(90);
    EXPECT_EQ(nav().stats(scene()).agentsOnMesh, 1);
    const float before = agent.remainingDistance();

    agent.setEnabled(false);
    // Read with no frame in between: disabling takes effect at once, not at the next step.
    EXPECT_EQ(nav().stats(scene()).agentsOnMesh, 0);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasPath());
    const Vec3 stoppedAt = agent.transform().position();
    frames(60);
    EXPECT_EQ(agent.transform().position(), stoppedAt);
    EXPECT_EQ(agent.velocity(), Vec3(0));
    // A request while disabled is refused and must not overwrite the kept destination; the walk
    // ending at (30, 0, 20) below shows that it did not.
    EXPECT_FALSE(agent.setDestination({12, 0, 12}));
    EXPECT_TRUE(log.contains("not enabled"));

    agent.setEnabled(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.pathPending()) << "the kept destination is asked for again";
    frames(1);
    // The new path starts where the agent stopped, so its length is close to the old remainder.
    // The metre of slack allows for the search running afresh.
    EXPECT_NEAR(agent.remainingDistance(), before, 1.0f);
    EXPECT_TRUE(runUntil([&] { return agent.remainingDistance() < 0.1f; }, 60 * 20));
    EXPECT_LT(horizontalDistance(agent.transform().position(), {30, 0, 20}), 0.2f);
}

// With room for a single agent, the one created first gets the slot and the second waits. Once the
// first is deactivated, the second is taken in during the next step without a call of its own.
TEST_F(NavAgentTest, AFreedSlotGoesToAWaitingAgent) {
    // The limits are set before the mesh is built and before an agent exists.
    nav().configure({.initialAgentCapacity = 1, .maxAgents = 1});
    addGround(20, 1.0f);
    ASSERT_TRUE(build().hasMesh());
    NavMeshAgent& first = addAgent("First", {5, 0, 5});
    NavMeshAgent& second = addAgent("Second", {10, 0, 10});
    EXPECT_TRUE(first.isOnNavMesh());
    EXPECT_FALSE(second.isOnNavMesh());
    EXPECT_TRUE(log.contains("is full"));
    first.gameObject().setActive(false);
    frames(1);
    EXPECT_TRUE(second.isOnNavMesh());
}

// Nine agents join a crowd that starts with room for two, and no frame runs in between. The
// earlier agents' requests are therefore still pending when it grows, and all nine must arrive for
// them to have survived.
TEST_F(NavAgentTest, TheCrowdGrowsAsAgentsArrive) {
    nav().configure({.initialAgentCapacity = 2});
    addGround(40, 1.0f);
    ASSERT_TRUE(build().hasMesh());
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 9; ++i) {
        agents.push_back(&addAgent(fmt::format("Deer{}", i), {4.0f + 3.0f * static_cast<float>(i), 0, 5}));
        ASSERT_TRUE(agents.back()->setDestination({4.0f + 3.0f * static_cast<float>(i), 0, 30}));
    }
    const NavStats s = nav().stats(scene());
    EXPECT_EQ(s.agentsOnMesh, 9);
    EXPECT_GE(s.agentCapacity, 9);
    EXPECT_TRUE(runUntil(
        [&] {
            // An agent still waiting for its path reports infinity, so the group cannot count as
            // arrived too early.
            return std::all_of(agents.begin(), agents.end(), [](NavMeshAgent* a) { return a->remainingDistance() < 0.1f; });
        },
        60 * 20));
}

// One mode and the range of speeds, in m/s, allowed at the moment the stopping distance is
// reached.
struct Braking {
    bool autoBraking;
    float minArrivalSpeed;
    float maxArrivalSpeed;
};

class NavBrakingTest : public NavAgentTest, public ::testing::WithParamInterface<Braking> {};

// At 4 m/s, slowing by 8 m/s² takes 4² / (2 * 8) = 1 m, twice the stopping distance of 0.5 m. An
// agent that brakes for its goal is thus already slow at 0.5 m, while one that does not is still
// near full speed.
TEST_P(NavBrakingTest, SpeedAtArrivalFollowsAutoBraking) {
    addGround(40, 1.0f);
    ASSERT_TRUE(build().hasMesh());
    NavMeshAgent& agent =
        addAgent("Deer", {5, 0, 20}, {.speed = 4, .acceleration = 8, .autoBraking = GetParam().autoBraking, .stoppingDistance = 0.5f});
    ASSERT_TRUE(agent.setDestination({30, 0, 20}));
    float top = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            // Shows that full speed was reached on the way; otherwise a low arrival speed could
            // come from an agent that never got going.
            top = std::max(top, glm::length(agent.velocity()));
            return !agent.pathPending() && agent.remainingDistance() <= 0.5f;
        },
        60 * 20));
    EXPECT_NEAR(top, 4.0f, 0.1f);
    const float atArrival = glm::length(agent.velocity());
    EXPECT_GE(atArrival, GetParam().minArrivalSpeed);
    EXPECT_LE(atArrival, GetParam().maxArrivalSpeed);
    // Either way it comes to rest, and not far past the stopping distance.
    frames(60);
    EXPECT_LT(glm::length(agent.velocity()), 0.05f);
    EXPECT_LT(horizontalDistance(agent.transform().position(), {30, 0, 20}), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Modes, NavBrakingTest,
                         ::testing::Values(Braking{true, 0.0f, 0.8f}, Braking{false, 3.5f, 4.1f}),
                         [](const ::testing::TestParamInfo<Braking>& param) {
                             // GoogleTest needs these suffixes to be unique within the suite and
                             // made of letters, digits or underscores, so a further Braking row
                             // with the same flag needs another name.
                             return std::string(param.param.autoBraking ? "AutoBraking" : "NoBraking");
                         });

// The first frame finds the path, then 30 frames at 1 m/s² give 0.5 m/s. After 180 more,
// acceleration alone would give 3.5 m/s, so reading 2 shows the speed limit at work.
TEST_F(NavAgentTest, SpeedAndAccelerationLimitTheMotion) {
    addGround(40, 1.0f);
    ASSERT_TRUE(build().hasMesh());
    NavMeshAgent& agent = addAgent("Deer", {5, 0, 20}, {.speed = 2, .acceleration = 1});
    ASSERT_TRUE(agent.setDestination({35, 0, 20}));
    frames(1 + 30); // half a second after the path is known
    EXPECT_NEAR(glm::length(agent.velocity()), 0.5f, 0.1f);
    frames(180);
    EXPECT_NEAR(glm::length(agent.velocity()), 2.0f, 0.05f);
    // From 2 m/s at 1 m/s² the halt takes two seconds, 120 frames, well inside the 180 that
    // follow. Speed 0 stops the agent but does not drop its path.
    agent.setSpeed(0);
    frames(180);
    EXPECT_LT(glm::length(agent.velocity()), 0.01f);
    EXPECT_TRUE(agent.hasPath());
}

TEST_F(NavAgentTest, StoppedAgentKeepsItsPathAndResumes) {
    fieldWithWall();
    NavMeshAgent& agent = addAgent("Deer", {10, 0, 20});
    ASSERT_TRUE(agent.setDestination({30, 0, 20}));
    frames(60);
    agent.setStopped(true);
    frames(60);
    EXPECT_LT(glm::length(agent.velocity()), 0.01f);
    // Taken once the agent has had a second to slow down, so the braking distance is not mistaken
    // for drift.
    const Vec3 at = agent.transform().position();
    frames(30);
    EXPECT_LT(glm::length(agent.transform().position() - at), 0.001f);
    EXPECT_TRUE(agent.hasPath());
    agent.setStopped(false);
    EXPECT_TRUE(runUntil([&] { return agent.remainingDistance() < 0.1f; }, 60 * 20));
}

// Frames go on being stepped at scale 0, so this covers a paused game rather than a halted engine;
// the position must stay exactly equal.
TEST_F(NavAgentTest, NothingMovesAtTimeScaleZero) {
    fieldWithWall();
    NavMeshAgent& agent = addAgent("Deer", {10, 0, 20});
    ASSERT_TRUE(agent.setDestination({30, 0, 20}));
    frames(30);
    engine->clock().setTimeScale(0);
    const Vec3 at = agent.transform().position();
    frames(120);
    EXPECT_EQ(agent.transform().position(), at);
    engine->clock().setTimeScale(1);
    frames(10);
    // Ten frames are a sixth of a second, so 0.3 m means about 1.8 m/s on average: the walk picks
    // up again promptly after the pause.
    EXPECT_GT(glm::length(agent.transform().position() - at), 0.3f);
}

TEST_F(NavAgentTest, TurnsToFaceItsVelocityAtItsAngularSpeed) {
    addGround(40, 1.0f);
    ASSERT_TRUE(build().hasMesh());
    NavMeshAgent& agent = addAgent("Deer", {5, 0, 20}, {.angularSpeed = 90});
    // Facing +z; the walk is along +x: a quarter turn, which takes one second at 90 degrees/s.
    ASSERT_TRUE(agent.setDestination({35, 0, 20}));
    frames(31);
    const Vec3 half = agent.transform().forward();
    // After 30 turning frames the heading is near 45 degrees, where z is about 0.71. The bound of
    // 0.3 lies near 73 degrees and fails an agent that snaps round.
    EXPECT_GT(half.z, 0.3f) << "still turning after half a second";
    frames(60);
    const Vec3 f = agent.transform().forward();
    EXPECT_GT(f.x, 0.99f);
    // The turn is about the vertical axis alone, so the object does not pitch.
    EXPECT_NEAR(f.y, 0.0f, 1e-4f);
}

// The warp target is 3 m up, yet the object lands at the ground plus its base offset of 0.5,
// before a frame has run. The walk then goes on to the old destination from the new place.
TEST_F(NavAgentTest, WarpMovesAtOnceAndKeepsTheDestination) {
    fieldWithWall();
    NavMeshAgent& agent = addAgent("Deer", {10, 0, 20}, {.baseOffset = 0.5f});
    ASSERT_TRUE(agent.setDestination({30, 0, 20}));
    frames(30);
    ASSERT_TRUE(agent.warp({25, 3, 5}));
    EXPECT_LT(horizontalDistance(agent.transform().position(), {25, 0, 5}), 0.01f);
    EXPECT_NEAR(agent.transform().position().y, 0.5f, 0.15f);
    EXPECT_TRUE(runUntil([&] { return agent.remainingDistance() < 0.1f; }, 60 * 20));
    EXPECT_LT(horizontalDistance(agent.transform().position(), {30, 0, 20}), 0.2f);

    // A warp off the mesh changes nothing.
    const Vec3 at = agent.transform().position();
    // Emptied so that the line found below can only come from the refused warp.
    log.lines.clear();
    EXPECT_FALSE(agent.warp({200, 0, 200}));
    EXPECT_TRUE(log.contains("\"Deer\""));
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_EQ(agent.transform().position(), at);
}

// The step notices that the transform is no longer where the agent left it, and takes the new
// place as the agent's own instead of writing the old one back.
TEST_F(NavAgentTest, ObjectMovedByGameCodeIsPutBackOnTheMeshThereAndGoesOn) {
    fieldWithWall();
    NavMeshAgent& agent = addAgent("Deer", {10, 0, 20});
    ASSERT_TRUE(agent.setDestination({30, 0, 20}));
    frames(30);
    agent.transform().setPosition({25, 2, 35});
    frames(1);
    EXPECT_LT(horizontalDistance(agent.transform().position(), {25, 0, 35}), 0.2f) << "not snapped back";
    EXPECT_NEAR(agent.transform().position().y, 0.0f, 0.15f);
    EXPECT_TRUE(runUntil([&] { return agent.remainingDistance() < 0.1f; }, 60 * 20));

    // Turning the object from game code is not a move.
    agent.transform().setRotation(glm::angleAxis(1.0f, kUp));
    EXPECT_TRUE(agent.setDestination({10, 0, 35}));
    frames(1);
    EXPECT_FALSE(agent.pathPending());
}

// The request is pending in the first call and resolved by the step after it. Were a repeat to
// restart the search, every call would count as pending, the distance would stay infinite and the
// agent would never arrive.
TEST_F(NavAgentTest, AskingForTheSameDestinationEveryFrameKeepsThePath) {
    fieldWithWall();
    NavMeshAgent& agent = addAgent("Deer", {10, 0, 20});
    int pendingFrames = 0;
    const bool arrived = runUntil(
        [&] {
            agent.setDestination({30, 0, 20});
            pendingFrames += agent.pathPending();
            return agent.remainingDistance() < 0.1f;
        },
        60 * 20);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(pendingFrames, 1);
}

// Both walk the same line in opposite directions, so they can arrive only if avoidance takes them
// round each other.
TEST_F(NavAgentTest, AgentsWalkingHeadOnPassEachOther) {
    addGround(40, 1.0f);
    ASSERT_TRUE(build().hasMesh());
    NavMeshAgent& a = addAgent("A", {5, 0, 20});
    NavMeshAgent& b = addAgent("B", {35, 0, 20});
    ASSERT_TRUE(a.setDestination({35, 0, 20}));
    ASSERT_TRUE(b.setDestination({5, 0, 20}));
    float closest = 1e9f;
    const bool arrived = runUntil(
        [&] {
            closest = std::min(closest, horizontalDistance(a.transform().position(), b.transform().position()));
            return a.remainingDistance() < 0.1f && b.remainingDistance() < 0.1f;
        },
        60 * 30);
    EXPECT_TRUE(arrived);
    EXPECT_GT(closest, 0.8f) << "two radii of 0.5, give or take the collision slack";
}

// The island has mesh of its own, so the destination is accepted, unlike one with no mesh near it.
// The remaining distance runs to the end of the partial path and reaches 0 at the near edge, so
// isPathPartial() is what tells this from a real arrival.
TEST_F(NavAgentTest, AnUnreachableDestinationGivesAPartialPathToTheNearestPoint) {
    addGround(20, 1.0f);
    // An island 10 m away, cut off by the gap.
    addGround(10, 1.0f, flat, Vec3{30, 0, 0});
    ASSERT_TRUE(build().hasMesh());
    NavMeshAgent& agent = addAgent("Deer", {5, 0, 5});
    ASSERT_TRUE(agent.setDestination({35, 0, 5}));
    frames(1);
    EXPECT_TRUE(agent.isPathPartial());
    EXPECT_TRUE(runUntil([&] { return agent.remainingDistance() < 0.1f; }, 60 * 20));
    EXPECT_TRUE(agent.isPathPartial());
    // The ground ends at x 20, so the agent must have stopped within its last metre and a half.
    EXPECT_GT(agent.transform().position().x, 18.5f);
    EXPECT_LT(agent.transform().position().x, 20.0f);
}

TEST_F(NavAgentTest, ALongPathReportsItsWholeLength) {
    // A zig-zag of walls: far more corners than the crowd looks ahead.
    addGround(60, 1.0f);
    for (int i = 0; i < 5; ++i) {
        const float x = 8.0f + 10.0f * static_cast<float>(i);
        // Even walls span z 0 to 44 and odd ones z 16 to 60, which leaves the 16 m openings at
        // alternate sides. A leg between openings covers 28 m in z and about 10 m in x, roughly
        // 29.7 m.
        const float z = (i % 2 == 0) ? 22.0f : 38.0f;
        addBox(fmt::format("Wall{}", i), {x, 1, z}, {1, 2, 44});
    }
    ASSERT_TRUE(build().hasMesh());
    NavMeshAgent& agent = addAgent("Deer", {2, 0, 30}, {.speed = 6, .acceleration = 50});
    ASSERT_TRUE(agent.setDestination({58, 0, 30}));
    // Unlike the short walks, this search is given up to 600 frames, since so long a path may need
    // more than one.
    ASSERT_TRUE(runUntil([&] { return !agent.pathPending(); }, 600));
    const float total = agent.remainingDistance();
    // Around five wall ends: four legs of at least 29 m between them and two of at least 15 m at the
    // ends, where the straight line is 56 m.
    EXPECT_GT(total, 4 * 29.0f + 2 * 15.0f);
    // It falls by the distance walked.
    Vec3 last = agent.transform().position();
    float walked = 0;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        walked += horizontalDistance(agent.transform().position(), last);
        last = agent.transform().position();
    }
    // Both sides are counted from the moment total was read. Five per cent allows for the walker
    // not following the path's line exactly.
    EXPECT_NEAR(total - agent.remainingDistance(), walked, 0.05f * walked);
}

TEST_F(NavAgentTest, PathsCrossTileBorders) {
    addGround(40, 1.0f, [](float x, float z) { return 0.5f * std::sin(x * 0.2f) + 0.3f * std::cos(z * 0.3f); });
    // The box spans y -0.5 to 2.5, so its underside stays below the wavy ground and leaves no gap
    // beneath it.
    addBox("Rock", {20, 1, 20}, {8, 3, 8});
    NavBakeSettings settings;
    settings.tileSize = 16; // 8 m tiles: 5 x 5 of them
    const NavBuildReport report = build(settings);
    // Guards the premise: on a single tile the walk would cross no border and prove nothing.
    ASSERT_EQ(report.tileCount, 25);
    NavMeshAgent& agent = addAgent("Deer", {3, 0, 3});
    ASSERT_TRUE(agent.setDestination({37, 0, 37}));
    frames(1);
    // The straight diagonal is about 48.1 m and runs through the rock, so the path has to be
    // longer.
    EXPECT_GT(agent.remainingDistance(), std::hypot(34.0f, 34.0f)) << "around the rock in the middle";
    EXPECT_TRUE(runUntil([&] { return agent.remainingDistance() < 0.1f; }, 60 * 25));
    EXPECT_LT(horizontalDistance(agent.transform().position(), {37, 0, 37}), 0.2f);
}

// ---- off the mesh ----------------------------------------------------------------------------

TEST_F(NavAgentTest, AnAgentPlacedOffTheMeshLogsOnceAndStaysUntilMovedOntoIt) {
    fieldWithWall();
    // Drops what the build logged, so the checks below see this agent's lines alone.
    log.lines.clear();
    NavMeshAgent& agent = addAgent("Stray", {100, 0, 100});
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_TRUE(log.contains("NavMeshAgent on \"Stray\""));
    EXPECT_TRUE(log.contains("off the navigation mesh"));
    EXPECT_FALSE(agent.setDestination({10, 0, 10}));
    EXPECT_FALSE(agent.setDestination({10, 0, 10}));
    // Counted after both refusals, so the thirty frames that follow must add nothing.
    const size_t lines = log.lines.size();
    frames(30);
    EXPECT_EQ(log.lines.size(), lines) << "one line per episode, not per frame";
    EXPECT_EQ(agent.transform().position(), Vec3(100, 0, 100));

    // Game code moving it onto the mesh puts it there.
    agent.transform().setPosition({5, 0, 5});
    frames(1);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.setDestination({10, 0, 10}));
}

// A refusal has to leave two states alone: an agent at rest stays without a path, and a walking
// one keeps its goal.
TEST_F(NavAgentTest, ADestinationOffTheMeshIsRefusedAndTheAgentKeepsWhatItWasDoing) {
    fieldWithWall();
    NavMeshAgent& still = addAgent("Still", {10, 0, 20});
    log.lines.clear();
    EXPECT_FALSE(still.setDestination({100, 0, 100}));
    EXPECT_TRUE(log.contains("NavMeshAgent on \"Still\""));
    EXPECT_TRUE(log.contains("off the navigation mesh"));
    EXPECT_FALSE(still.hasPath());
    frames(60);
    EXPECT_EQ(still.transform().position(), Vec3(10, 0, 20));

    // At z 5 the line to the goal passes the wall's end at z 10, so this walk needs no detour.
    NavMeshAgent& walker = addAgent("Walker", {10, 0, 5});
    ASSERT_TRUE(walker.setDestination({30, 0, 5}));
    frames(30);
    EXPECT_FALSE(walker.setDestination({-50, 0, 5}));
    // NaN compares false with everything and could slip past a plain range check, so it is tried
    // as a case of its own.
    EXPECT_FALSE(walker.setDestination({NAN, 0, 5}));
    EXPECT_TRUE(runUntil([&] { return walker.remainingDistance() < 0.1f; }, 60 * 20));
    EXPECT_LT(horizontalDistance(walker.transform().position(), {30, 0, 5}), 0.2f);
}

} // namespace
} // namespace nav_test

// Clips on their own: key sampling, wrap modes, lengths, bad keys.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/Anim.h"
#include "support/LogCapture.h"
#include "AnimTestModel.h"

using namespace engine;
using anim_test::angleBetween;

namespace {

// Checks clips with no engine or scene: each test builds a clip from keys and asks it directly for
// a pose, a mapped time, its length or its stored tracks. Wrapping and sampling are separate steps
// here. localTime() folds a playing time into the clip by wrap mode, while sample() looks up the
// keys at the time it is given and holds the first or last key outside them. Rejected input is
// checked twice, through the log and through what the tracks still hold.
struct SampleCase {
    float time;
    float expected;
};

TEST(AnimationClipTest, SamplesAtKeysAndBetweenThemByEachKeysInterpolation) {
    auto clip = AnimationClip::create({.name = "c"});
    // A key's interpolation governs the stretch from that key to the next: 0 to 1 is linear, 1 to
    // 2 holds and 2 to 3 is smooth. The last key names none because nothing follows it.
    clip->positionKey("P", 0, {0, 0, 0}, Interpolation::Linear)
        .positionKey("P", 1, {10, 0, 0}, Interpolation::Step)
        .positionKey("P", 2, {20, 0, 0}, Interpolation::Smooth)
        .positionKey("P", 3, {30, 0, 0});
    const SampleCase cases[] = {
        {-1, 0},      // before the first key: the first key
        {0, 0},       //
        {0.25f, 2.5f}, // linear
        {1, 10},      // at a step key
        {1.5f, 10},   // a step holds
        {1.999f, 10}, //
        {2, 20},      // the next key takes over exactly at its time
        {2.25f, 20 + 10 * 0.15625f}, // smoothstep(0.25) = 0.15625
        {2.5f, 25},   // smoothstep is symmetric
        {3, 30},      //
        {7, 30},      // past the last key: the last key
    };
    for (const SampleCase& c : cases) {
        PartPose pose = clip->sample("P", c.time);
        ASSERT_TRUE(pose.position) << c.time;
        EXPECT_NEAR(pose.position->x, c.expected, 1e-4f) << "t=" << c.time;
        // Only position was keyed. The other channels come back absent rather than as defaults, so
        // a caller can tell "not animated" from "animated to zero".
        EXPECT_FALSE(pose.rotation);
        EXPECT_FALSE(pose.scale);
    }
    // A part without a track gives a pose with no position, not a failure.
    EXPECT_FALSE(clip->sample("Other", 1).position);
}

TEST(AnimationClipTest, RotationsSlerpAlongTheShortArc) {
    const Quat quarter = glm::angleAxis(glm::radians(90.0f), kUp);
    auto clip = AnimationClip::create({.name = "turn"});
    clip->rotationKey("P", 0, Quat(1, 0, 0, 0)).rotationKey("P", 1, quarter);
    // The same end rotation given with the opposite sign must not turn the long way round.
    auto negated = AnimationClip::create({.name = "turn2"});
    // Its dot product with the identity key is about -0.71. An uncorrected slerp would travel 270
    // degrees and stand at -135 instead of 45 at t = 0.5.
    negated->rotationKey("P", 0, Quat(1, 0, 0, 0)).rotationKey("P", 1, -quarter);

    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        const Quat expected = glm::angleAxis(glm::radians(90.0f * t), kUp);
        EXPECT_LT(angleBetween(*clip->sample("P", t).rotation, expected), 0.01f) << t;
        EXPECT_LT(angleBetween(*negated->sample("P", t).rotation, expected), 0.01f) << t;
    }
    // Euler keys are degrees, through the engine's convention.
    auto euler = AnimationClip::create({.name = "e"});
    euler->eulerKey("P", 0, {0, 90, 0});
    EXPECT_LT(angleBetween(*euler->sample("P", 0).rotation, quarter), 0.01f);
}

// The playing time may be negative or past the end; the local time is the point inside the clip it
// must map to.
struct WrapCase {
    WrapMode mode;
    float time;
    float local;
};

TEST(AnimationClipTest, WrapModesMapPlayingTimeToClipTime) {
    AnimationClip clip({.name = "w", .length = 2});
    // The clip is 2 s long. Loop sends -0.5 to 1.5, and 4 to 0 rather than to the end. PingPong
    // repeats every 4 s: 2.5 is half a second into the way back, so 1.5, and 4.5 is half a second
    // into the next forward run.
    const WrapCase cases[] = {
        {WrapMode::Once, 0.5f, 0.5f},       {WrapMode::Once, 3, 2},
        {WrapMode::ClampForever, 10, 2},    {WrapMode::ClampForever, -1, 0},
        {WrapMode::Loop, 2.5f, 0.5f},       {WrapMode::Loop, 4, 0},
        {WrapMode::Loop, -0.5f, 1.5f},      {WrapMode::PingPong, 1.5f, 1.5f},
        {WrapMode::PingPong, 2.5f, 1.5f},   {WrapMode::PingPong, 4.5f, 0.5f},
        {WrapMode::PingPong, 3.0f, 1.0f},
    };
    for (const WrapCase& c : cases)
        EXPECT_FLOAT_EQ(clip.localTime(c.time, c.mode), c.local)
            << "mode " << static_cast<int>(c.mode) << " t=" << c.time;
    // A loop over length 0 would mean a remainder by zero, so an empty clip must give 0 for
    // whatever time is asked.
    AnimationClip empty({.name = "empty"});
    EXPECT_EQ(empty.localTime(5, WrapMode::Loop), 0);
}

TEST(AnimationClipTest, LengthIsFixedOrFollowsTheLatestKeyOrEvent) {
    AnimationClip fixed({.name = "f", .length = 1.5f});
    fixed.positionKey("P", 0.5f, Vec3(1));
    EXPECT_FLOAT_EQ(fixed.length(), 1.5f);

    // With no length given, the latest key or event on whichever part sets it: 0.75 from P, 1.25
    // from Q, then 2 from the event alone.
    AnimationClip grows({.name = "g"});
    EXPECT_EQ(grows.length(), 0);
    grows.positionKey("P", 0.75f, Vec3(1));
    EXPECT_FLOAT_EQ(grows.length(), 0.75f);
    grows.scaleKey("Q", 1.25f, Vec3(2));
    EXPECT_FLOAT_EQ(grows.length(), 1.25f);
    grows.event(2, "Done");
    EXPECT_FLOAT_EQ(grows.length(), 2);
    // The tracks are those of P and Q; the event extends the clip but makes no track.
    EXPECT_EQ(grows.tracks().size(), 2u);
}

TEST(AnimationClipTest, KeysAreSortedAndAKeyAtTheSameTimeReplacesTheOld) {
    AnimationClip clip({.name = "k"});
    // The keys arrive as 1, 0, 1. The second key at time 1 overwrites 10 with 4, so the sample
    // halfway is 2 and not 5.
    clip.positionKey("P", 1, Vec3(10)).positionKey("P", 0, Vec3(0)).positionKey("P", 1, Vec3(4));
    const PartTrack* track = clip.track("P");
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->position.size(), 2u);
    EXPECT_EQ(track->position[0].time, 0);
    EXPECT_EQ(track->position[1].value, Vec3(4));
    EXPECT_NEAR(clip.sample("P", 0.5f).position->x, 2, 1e-5f);
}

TEST(AnimationClipTest, BadKeysAreLoggedAndDroppedAndTheRestIsKept) {
    testing_support::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AnimationClip clip({.name = "bad", .length = 1});
    // Only the first key is valid. The six others fail on a negative time, a NaN time, a NaN
    // value, a zero quaternion that has no direction to normalise, a negative event time and an
    // empty event name, with one error logged for each.
    clip.positionKey("P", 0, Vec3(1))
        .positionKey("P", -0.5f, Vec3(2))
        .positionKey("P", nan, Vec3(3))
        .positionKey("P", 0.5f, Vec3(nan, 0, 0))
        .rotationKey("P", 0.5f, Quat(0, 0, 0, 0))
        .event(-1, "Early")
        .event(0.5f, "");
    EXPECT_EQ(log.errorCount(), 6);
    EXPECT_TRUE(log.contains("'bad'"));
    EXPECT_TRUE(log.contains("part 'P'"));
    ASSERT_NE(clip.track("P"), nullptr);
    EXPECT_EQ(clip.track("P")->position.size(), 1u);
    EXPECT_TRUE(clip.track("P")->rotation.empty());
    EXPECT_TRUE(clip.events().empty());

    // A key past a fixed length is kept, with a warning: it shapes the curve up to the end.
    clip.positionKey("P", 2, Vec3(5));
    EXPECT_TRUE(log.contains("past the clip's length"));
    EXPECT_EQ(clip.track("P")->position.size(), 2u);

    // A negative length is reported under the clip's name and the clip then has length 0.
    AnimationClip negative({.name = "neg", .length = -3});
    EXPECT_TRUE(log.contains("'neg'"));
    EXPECT_EQ(negative.length(), 0);
}

} // namespace

// Clips, the clip registry, the default null backend and the recording backend on its own.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace audio_test;
using testing_support::LogCapture;

namespace {

// Builds clips straight from descriptions and checks what creation derives from them, what it
// refuses, how a registry keys them by name, and how two backends behave. A description goes into
// AudioClip::create and comes back as a shared pointer, null on refusal. The registry and the
// recording backend are driven by direct calls with no engine; the null backend test steps an
// engine, because its clip has to run out. A LogCapture has to exist before the calls whose lines
// it counts.
TEST(AudioClip, DurationFollowsFramesAndRate) {
    auto mono = AudioClip::create({.name = "mono", .sampleRate = 8000, .samples16 = std::vector<int16_t>(4000)});
    // The sample count covers both channels: 2 * 44100 * 3 = 264600 floats make 132300 frames,
    // which is 3 s at 44100 Hz. The mono clip works out the same way: 4000 frames / 8000 Hz = 0.5
    // s.
    auto stereo = AudioClip::create(
        {.name = "stereo", .sampleRate = 44100, .channels = 2, .samplesFloat = std::vector<float>(2 * 44100 * 3)});
    // Creation returns null on failure, so the test must end here rather than dereference a null
    // clip below.
    ASSERT_TRUE(mono && stereo);
    EXPECT_DOUBLE_EQ(mono->duration(), 0.5);
    EXPECT_EQ(mono->format(), SampleFormat::Int16);
    EXPECT_EQ(mono->samples16().size(), 4000u);
    EXPECT_DOUBLE_EQ(stereo->duration(), 3.0);
    EXPECT_EQ(stereo->frameCount(), 3 * 44100);
    EXPECT_EQ(stereo->format(), SampleFormat::Float32);
    // A clip keeps its samples in the one format it was given; asking for the other yields
    // nothing, not a conversion.
    EXPECT_TRUE(stereo->samples16().empty());
}

struct BadClip {
    const char* what;
    AudioClipDesc desc;
    const char* logged;
};

class BadClips : public ::testing::TestWithParam<BadClip> {};

// Refusal means a null clip plus exactly one error, so a description that broke two rules and
// logged both would fail here. If nothing was logged, the failure text falls back to an empty
// string instead of indexing an empty list.
TEST_P(BadClips, AreRefusedWithALogLine) {
    LogCapture log;
    EXPECT_EQ(AudioClip::create(GetParam().desc), nullptr);
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains(GetParam().logged)) << (log.lines.empty() ? "" : log.lines[0].text);
}

// Each description breaks a single rule, so the logged fragment can be tied to it. Three samples
// in three channels are one whole frame, which leaves only the channel count at fault, while three
// samples in two channels are one and a half frames.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadClips,
    ::testing::Values(BadClip{"no name", {.name = "", .samples16 = {1, 2}}, "needs a name"},
                      BadClip{"no samples", {.name = "empty"}, "there are none"},
                      BadClip{"both formats", {.name = "both", .samples16 = {1}, .samplesFloat = {0.5f}}, "not both"},
                      BadClip{"three channels", {.name = "surround", .channels = 3, .samples16 = {1, 2, 3}},
                              "3 channels"},
                      BadClip{"rate too low", {.name = "low", .sampleRate = 100, .samples16 = {1}}, "100 Hz"},
                      BadClip{"rate too high", {.name = "high", .sampleRate = 400000, .samples16 = {1}}, "400000 Hz"},
                      BadClip{"half a frame", {.name = "odd", .channels = 2, .samples16 = {1, 2, 3}}, "whole frames"}),
    [](const ::testing::TestParamInfo<BadClip>& param) {
        // Test names may not contain spaces, so "half a frame" becomes "half_a_frame". The texts
        // must also stay distinct, as names within a suite have to be unique.
        std::string name = param.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(AudioClipRegistry, FindsReplacesAndWarnsOncePerUnknownName) {
    AudioClipRegistry clips;
    LogCapture log;
    EXPECT_FALSE(clips.add(nullptr));
    EXPECT_TRUE(clips.add(makeClip("shot", 1.0)));
    EXPECT_TRUE(clips.add(makeClip("reload", 0.5)));
    EXPECT_EQ(clips.names(), (std::vector<std::string>{"reload", "shot"}));
    EXPECT_DOUBLE_EQ(clips.find("reload")->duration(), 0.5);

    // Adding under a taken name replaces the clip: the size stays 2 and the lookup now gives the 2
    // s clip.
    EXPECT_TRUE(clips.add(makeClip("reload", 2.0)));
    EXPECT_EQ(clips.size(), 2);
    EXPECT_DOUBLE_EQ(clips.find("reload")->duration(), 2.0);
    EXPECT_TRUE(log.contains("registered again"));

    EXPECT_EQ(clips.find("roar"), nullptr);
    EXPECT_EQ(clips.find("roar"), nullptr);
    // Two failed lookups, one line: the comparison adds 1 for each line that mentions the name.
    int roarLines = 0;
    for (auto& l : log.lines) roarLines += l.text.find("roar") != std::string::npos;
    EXPECT_EQ(roarLines, 1);
    EXPECT_TRUE(clips.remove("shot"));
    EXPECT_FALSE(clips.remove("shot"));
    EXPECT_FALSE(clips.contains("shot"));
}

TEST(AudioSystemBackend, StartsSilentOnTheNullBackend) {
    Engine engine;
    AudioSystem& audio = engine.subsystem<AudioSystem>();
    EXPECT_EQ(audio.backend().name(), "null");
    AudioSource& s = engine.activeScene().createObject("Speaker").addComponent<AudioSource>(
        AudioSourceDesc{.clip = makeClip("tone", 0.2)});
    s.play();
    EXPECT_TRUE(s.isPlaying());
    // Two frames of 0.1 s add up to the clip's 0.2 s, so the voice ends even though nothing is
    // heard.
    engine.run(2, kFrame);
    EXPECT_FALSE(s.isPlaying());
    audio.setBackend(nullptr); // back to a null backend, nothing breaks
    EXPECT_EQ(audio.backend().name(), "null");
}

TEST(RecordingAudioBackend, ReportsCallsForUnknownVoices) {
    RecordingAudioBackend rec;
    LogCapture log;
    // Neither voice was started. Each call logs one error and adds no entry to the playing list.
    rec.stopVoice(7, VoiceStopReason::Stopped);
    rec.updateVoice(8, VoiceState{});
    EXPECT_EQ(log.errorCount(), 2);
    EXPECT_TRUE(rec.playing().empty());
}

TEST(RecordingAudioBackend, StampsEventsWithTheFrameTheyBelongTo) {
    RecordingAudioBackend rec;
    auto clip = makeClip("tone", 1.0);
    // The recording takes frame number and time from the latest beginFrame, so the start below
    // belongs to frame 4 and the update and stop to frame 5.
    rec.beginFrame({.frame = 4, .realTime = 0.4});
    rec.startVoice(1, {.clip = clip, .state = {.gain = 0.5f}, .oneShot = true, .sourceName = "Gun"});
    rec.beginFrame({.frame = 5, .realTime = 0.5});
    rec.updateVoice(1, {.gain = 0.25f});
    rec.stopVoice(1, VoiceStopReason::Finished);
    ASSERT_EQ(rec.events().size(), 3u);
    EXPECT_EQ(rec.events()[0].frame, 4u);
    EXPECT_EQ(rec.events()[0].source, "Gun");
    EXPECT_EQ(rec.events()[1].kind, VoiceEventKind::Updated);
    EXPECT_FLOAT_EQ(rec.events()[1].state.gain, 0.25f);
    EXPECT_EQ(rec.events()[2].clip, "tone"); // a stop names the voice's clip and source
    EXPECT_DOUBLE_EQ(rec.events()[2].realTime, 0.5);
    EXPECT_NE(rec.describe().find("finished"), std::string::npos);
}

} // namespace

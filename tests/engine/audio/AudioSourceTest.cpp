// Sources across frames: one-shot overlap, voice lifetimes on the real clock, pitch and volume as
// the backend hears them, enabling and activation, the listener, and the order of backend events.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AudioTestSupport.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace audio_test;
using testing_support::LogCapture;

namespace {

// Steps an engine in fixed frames of 0.1 s real time and reads what its audio system told a
// recording backend. Tests act on sources between frames: play, stop and seek calls reach the
// recording at once, while changes to volume, pitch, position and listener arrive with the next
// step. A voice ends in the frame in which its played time reaches the clip's length. The
// parameterised fixtures below run the same engine setup over a table of cases.
class AudioSourceTest : public AudioFixture {};

TEST_F(AudioSourceTest, OneShotsOverlapOnOneSourceAndEachEndsAfterItsOwnLength) {
    auto shot = makeClip("shot", 0.5);
    auto echo = makeClip("echo", 0.3);
    GameObject& rifle = object("Rifle");
    AudioSource& s = source(rifle);

    // Each call starts a voice of its own, even for the same clip, so nothing here is cut off or
    // replaced.
    s.playOneShot(shot);
    s.playOneShot(shot);
    s.playOneShot(echo);
    EXPECT_EQ(rec.playingCount("shot"), 2);
    EXPECT_EQ(rec.playingCount("echo"), 1);
    EXPECT_EQ(s.voiceCount(), 3);
    EXPECT_TRUE(s.isPlaying());
    for (const RecordedVoice& v : rec.playing()) {
        EXPECT_TRUE(v.oneShot);
        EXPECT_EQ(v.source, "Rifle");
    }

    // Started between frames 0 and 1: each frame from then on plays 0.1 s of them.
    step(2);
    EXPECT_EQ(rec.playingCount("shot"), 2);
    EXPECT_EQ(rec.playingCount("echo"), 1); // 0.2 s of 0.3 s played
    step();
    EXPECT_EQ(rec.playingCount("echo"), 0); // 0.3 s played
    EXPECT_EQ(rec.playingCount("shot"), 2);
    s.playOneShot(shot); // a late one overlaps the two still running
    EXPECT_EQ(rec.playingCount("shot"), 3);
    step(2);
    EXPECT_EQ(rec.playingCount("shot"), 1) << rec.describe(); // the first two: 0.5 s played
    // The late shot started three frames after the others and has 0.2 s behind it here. Two more
    // frames bring it to 0.4 s, still playing, and the next one to its full 0.5 s.
    step(2);
    EXPECT_EQ(rec.playingCount("shot"), 1);
    step();
    EXPECT_EQ(rec.playingCount("shot"), 0);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.voiceCount(), 0);
    // Four stops for three shots and one echo, each for having run out and none for being pushed
    // aside by a later sound.
    for (const VoiceEvent& e : rec.stops()) EXPECT_EQ(e.stopReason, VoiceStopReason::Finished);
    EXPECT_EQ(rec.stops().size(), 4u);
}

// How long a 0.5 s clip plays, in 0.1 s frames, by pitch and time scale. Sounds run on the real
// clock, so the time scale changes nothing; pitch changes the playing rate.
struct LengthCase {
    float pitch;
    float timeScale;
    // Length / pitch / frame time, rounded up to whole frames. 0.5 s at pitch 2 lasts 0.25 s,
    // which is 2.5 frames, so silence is first seen after the third.
    int frames;
};

// AudioFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class VoiceLength : public AudioFixture, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(VoiceLength, FollowsPitchOnTheRealClock) {
    const LengthCase c = GetParam();
    // A scale of 0 freezes game time, yet each step still passes 0.1 s of real time, which is what
    // the voice is measured by.
    engine.clock().setTimeScale(c.timeScale);
    AudioSource& s = source(object("Speaker"), {.clip = makeClip("tone", 0.5), .pitch = c.pitch});
    s.play();
    EXPECT_EQ(framesUntilSilent(), c.frames) << rec.describe();
    ASSERT_EQ(rec.stops().size(), 1u);
    EXPECT_EQ(rec.stops()[0].stopReason, VoiceStopReason::Finished);
}

// Cases that differ only in time scale expect the same count: 5 frames at pitch 1 for scales 1,
// 0.25 and 0, and 3 frames at pitch 2 for scales 1 and 0.
INSTANTIATE_TEST_SUITE_P(Cases, VoiceLength,
                         ::testing::Values(LengthCase{1.0f, 1.0f, 5}, LengthCase{2.0f, 1.0f, 3},
                                           LengthCase{0.5f, 1.0f, 10}, LengthCase{1.0f, 0.0f, 5},
                                           LengthCase{1.0f, 0.25f, 5}, LengthCase{2.0f, 0.0f, 3}));

TEST_F(AudioSourceTest, TimeAdvancesByRealFrameTimeTimesPitchAndHoldsWhilePaused) {
    AudioSource& s = source(object("Speaker"), {.clip = makeClip("music", 10.0), .pitch = 1.5f});
    engine.clock().setTimeScale(0);
    s.play();
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
    step(4);
    // Clip time moves by frame time times pitch: 4 * 0.1 * 1.5 = 0.6 s.
    EXPECT_NEAR(s.time(), 4 * kFrame * 1.5f, 1e-5);

    s.pause();
    // Paused and playing exclude each other, so isPlaying() alone cannot tell a paused source from
    // a stopped one.
    EXPECT_TRUE(s.isPaused());
    EXPECT_FALSE(s.isPlaying());
    step(3);
    EXPECT_NEAR(s.time(), 0.6f, 1e-5);
    // The paused voice stays in the backend's list with its flag set, and its audible gain counts
    // as zero.
    EXPECT_TRUE(rec.playing().at(0).state.paused);
    EXPECT_FLOAT_EQ(rec.audibleGain(rec.playing().at(0).voice), 0.0f);

    s.play(); // resumes a paused source rather than restarting it
    EXPECT_TRUE(s.isPlaying());
    step();
    // Continues from the held 0.6 s: one more frame adds 0.1 * 1.5 = 0.15 s. The single start
    // below shows that it is still the same voice.
    EXPECT_NEAR(s.time(), 0.75f, 1e-5);
    EXPECT_EQ(rec.starts().size(), 1u);
    EXPECT_FALSE(rec.playing().at(0).state.paused);

    // A seek is sent during the call, without waiting for a step, so it is already the last event.
    s.setTime(9.0f);
    EXPECT_FLOAT_EQ(s.time(), 9.0f);
    ASSERT_FALSE(rec.events().empty());
    EXPECT_EQ(rec.events().back().kind, VoiceEventKind::Seeked);
    EXPECT_FLOAT_EQ(rec.events().back().clipTime, 9.0f);
}

// Starts its sound from update(), in the middle of a frame.
class Starter : public Behaviour {
public:
    AudioSource* sound = nullptr;
    // Compared with the clock's frame count, which is 1 during the first stepped frame.
    int startInFrame = 0;

protected:
    void update() override {
        // The sound pointer must be set before this frame arrives. The comparison is exact, so
        // play() is called in that frame and not again in later ones.
        if (static_cast<int>(engine().clock().frameCount()) == startInFrame) sound->play();
    }
};

TEST_F(AudioSourceTest, AVoiceStartedDuringAFrameCountsFromTheNextFrame) {
    GameObject& o = object("Speaker");
    AudioSource& s = source(o, {.clip = makeClip("tone", 1.0)});
    Starter& starter = o.addComponent<Starter>();
    starter.sound = &s;
    starter.startInFrame = 2;
    // The second of these frames has count 2, so the sound starts in its update(), part of the way
    // through the frame.
    step(2);
    ASSERT_TRUE(s.isPlaying());
    EXPECT_EQ(rec.starts().at(0).frame, 2u);
    EXPECT_FLOAT_EQ(s.time(), 0.0f); // the frame's time passed before the sound began
    step();
    EXPECT_NEAR(s.time(), kFrame, 1e-6);
}

TEST_F(AudioSourceTest, PitchVolumeBlendAndPositionReachTheBackend) {
    GameObject& rifle = object("Rifle");
    rifle.transform().setPosition({1, 2, 3});
    AudioSource& s = source(rifle, {.clip = makeClip("shot", 1.0), .volume = 0.8f, .pitch = 1.25f, .spatialBlend = 1});
    s.play();
    // The second argument scales this voice alone; pitch and position come from the source, as for
    // the main voice.
    s.playOneShot(makeClip("shell", 1.0), 0.5f);
    auto starts = rec.starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].clip, "shot");
    EXPECT_FALSE(starts[0].oneShot);
    EXPECT_FLOAT_EQ(starts[0].state.gain, 0.8f);
    EXPECT_FLOAT_EQ(starts[0].state.pitch, 1.25f);
    EXPECT_FLOAT_EQ(starts[0].state.spatialBlend, 1.0f);
    EXPECT_EQ(starts[0].state.position, Vec3(1, 2, 3));
    EXPECT_EQ(starts[1].clip, "shell");
    EXPECT_TRUE(starts[1].oneShot);
    EXPECT_FLOAT_EQ(starts[1].state.gain, 0.4f); // volume x one-shot scale
    EXPECT_FLOAT_EQ(starts[1].state.pitch, 1.25f);

    // Changes reach playing voices at the frame's audio update, and only changes are sent.
    step();
    // The step before this delivers anything still pending. With the list cleared, an idle frame
    // must then add nothing.
    rec.clearEvents();
    step();
    EXPECT_TRUE(rec.events().empty()) << rec.describe();
    s.setVolume(0.5f);
    s.setPitch(0.75f);
    rifle.transform().setPosition({4, 0, 0});
    step();
    // Three properties changed but only two events arrive: one for each voice, carrying its whole
    // new state.
    ASSERT_EQ(rec.events().size(), 2u) << rec.describe();
    for (const VoiceEvent& e : rec.events()) {
        EXPECT_EQ(e.kind, VoiceEventKind::Updated);
        EXPECT_FLOAT_EQ(e.state.pitch, 0.75f);
        EXPECT_EQ(e.state.position, Vec3(4, 0, 0));
    }
    // The one-shot keeps its scale of 0.5 for life, so the new source volume gives 0.5 * 0.5 =
    // 0.25, next to 0.5 for the main voice.
    EXPECT_FLOAT_EQ(rec.events()[0].state.gain, 0.5f);
    EXPECT_FLOAT_EQ(rec.events()[1].state.gain, 0.25f);

    // Muting sets the gain sent to the backend to zero and leaves the voices in place, so their
    // time keeps running.
    s.setMute(true);
    step();
    for (const RecordedVoice& v : rec.playing()) EXPECT_FLOAT_EQ(v.state.gain, 0.0f);
    EXPECT_TRUE(s.isPlaying()); // muted voices run on
}

// A rifle that fires, and 0.4 s later reports a head shot, as the shooting code does.
class Rifle : public Behaviour {
public:
    // The operation is looked up by name, so the text here and in fire() must match. The lambda
    // reads its members when it runs, which lets the test fill them in after construction.
    Rifle() {
        registerOp("HeadShotSound", [this] { sound->playOneShot(headShot); });
    }
    AudioSource* sound = nullptr;
    std::shared_ptr<const AudioClip> shot, headShot;
    void fire() {
        sound->playOneShot(shot);
        // Runs the registered operation once, 0.4 s from now; at 0.1 s a frame that is four frames
        // later.
        invoke("HeadShotSound", 0.4f);
    }
};

TEST_F(AudioSourceTest, RecordingTellsWhatPlayedFromWhereAndWhen) {
    GameObject& o = object("Rifle");
    Rifle& rifle = o.addComponent<Rifle>();
    rifle.sound = &source(o);
    rifle.shot = makeClip("shot", 1.0);
    rifle.headShot = makeClip("headShot", 1.0);
    // Three frames pass first, so the shot is stamped with frame 3 instead of 0, where a missing
    // stamp could go unnoticed.
    step(3);
    rifle.fire();
    // The head shot is due four frames on, in frame 7; six steps leave a margin and would also
    // show an unwanted second one.
    step(6);

    auto shots = rec.startsOf("shot");
    auto heads = rec.startsOf("headShot");
    ASSERT_EQ(shots.size(), 1u);
    ASSERT_EQ(heads.size(), 1u) << rec.describe();
    EXPECT_EQ(shots[0].source, "Rifle");
    EXPECT_FLOAT_EQ(shots[0].state.pitch, 1.0f);
    EXPECT_TRUE(shots[0].oneShot);
    EXPECT_EQ(shots[0].frame, 3u);
    EXPECT_NEAR(heads[0].realTime - shots[0].realTime, 0.4, 1e-5);
    EXPECT_EQ(heads[0].frame, shots[0].frame + 4);
}

TEST_F(AudioSourceTest, ThePlayingTimeLineIsOrderedStartReplaceStop) {
    AudioSource& s = source(object("Radio"), {.clip = makeClip("song", 5.0)});
    s.play();
    step();
    // Only one main voice exists at a time. Playing again stops the old one as Replaced and then
    // starts a new one with a new id, while the one-shot below is added without replacing
    // anything.
    s.play(); // restarts the main voice
    s.playOneShot(makeClip("beep", 5.0));
    step();
    s.stop();
    const auto& e = rec.events();
    // One start, then the stop and start of the replacement, then the beep's start, then two stops
    // in the order the voices began.
    ASSERT_EQ(e.size(), 6u) << rec.describe();
    EXPECT_EQ(e[0].kind, VoiceEventKind::Started);
    EXPECT_EQ(e[1].kind, VoiceEventKind::Stopped);
    EXPECT_EQ(e[1].voice, e[0].voice);
    EXPECT_EQ(e[1].stopReason, VoiceStopReason::Replaced);
    EXPECT_EQ(e[2].kind, VoiceEventKind::Started);
    EXPECT_EQ(e[2].clip, "song");
    EXPECT_NE(e[2].voice, e[0].voice);
    EXPECT_EQ(e[3].kind, VoiceEventKind::Started);
    EXPECT_EQ(e[3].clip, "beep");
    EXPECT_EQ(e[4].kind, VoiceEventKind::Stopped);
    EXPECT_EQ(e[4].voice, e[2].voice);
    EXPECT_EQ(e[5].kind, VoiceEventKind::Stopped);
    EXPECT_EQ(e[5].voice, e[3].voice);
    EXPECT_EQ(e[5].stopReason, VoiceStopReason::Stopped);
    EXPECT_TRUE(rec.playing().empty());
    // Events between steps carry the number of the last frame run: 0 before any step, 1 after the
    // first and 2 after the second.
    EXPECT_EQ(e[0].frame, 0u);
    EXPECT_EQ(e[2].frame, 1u);
    EXPECT_EQ(e[5].frame, 2u);
}

// Ways a source can be unable to play; each refuses play() and playOneShot() without a sound.
enum class Silenced { DisabledSource, InactiveObject, InactiveParent, DestroyedObject };

class UnableSource : public AudioFixture, public ::testing::WithParamInterface<Silenced> {};

TEST_P(UnableSource, RefusesToPlay) {
    GameObject& parent = object("Parent");
    // The source sits on a child, so that switching off only the parent can be told apart from
    // switching off the object itself.
    GameObject& o = object("Speaker", &parent.transform());
    AudioSource& s = source(o, {.clip = makeClip("tone", 1.0)});
    switch (GetParam()) {
    case Silenced::DisabledSource: s.setEnabled(false); break;
    case Silenced::InactiveObject: o.setActive(false); break;
    case Silenced::InactiveParent: parent.setActive(false); break;
    // Destruction waits for the end of the frame. No step follows, so the source can still be
    // called, but it must already refuse.
    case Silenced::DestroyedObject: o.destroy(); break;
    }
    LogCapture log;
    s.play();
    s.playOneShot(makeClip("beep", 1.0));
    EXPECT_TRUE(rec.starts().empty()) << rec.describe();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.voiceCount(), 0);
    // Being unable to play is a normal state and not an error, unlike a missing clip, which is
    // reported.
    EXPECT_EQ(log.errorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnableSource,
                         ::testing::Values(Silenced::DisabledSource, Silenced::InactiveObject,
                                           Silenced::InactiveParent, Silenced::DestroyedObject));

TEST_F(AudioSourceTest, DeactivationDisablingAndDestructionStopEveryVoice) {
    GameObject& parent = object("Truck");
    GameObject& engineObject = object("Engine", &parent.transform());
    GameObject& horn = object("Horn");
    GameObject& radio = object("Radio");
    AudioSource& a = source(engineObject, {.clip = makeClip("engine", 5.0), .loop = true});
    AudioSource& b = source(horn, {.clip = makeClip("horn", 5.0)});
    AudioSource& c = source(radio, {.clip = makeClip("song", 5.0)});
    // Each source gets a main voice and a one-shot, six voices in all, so every way of stopping
    // has to deal with both kinds.
    for (AudioSource* s : {&a, &b, &c}) {
        s->play();
        s->playOneShot(makeClip("click", 5.0));
    }
    step();
    ASSERT_EQ(audio.voiceCount(), 6);

    // Deactivation and disabling take effect during the call: the count goes from 6 to 4 and then
    // to 2. Destruction leaves the last two voices until the step.
    parent.setActive(false); // the source sits on a child
    EXPECT_EQ(a.voiceCount(), 0);
    EXPECT_EQ(audio.voiceCount(), 4);
    b.setEnabled(false);
    EXPECT_EQ(audio.voiceCount(), 2);
    radio.destroy(); // stopped when the object goes, at the end of the frame
    step();
    EXPECT_EQ(audio.voiceCount(), 0);
    auto stops = rec.stops();
    ASSERT_EQ(stops.size(), 6u);
    for (const VoiceEvent& e : stops) EXPECT_EQ(e.stopReason, VoiceStopReason::Disabled);
    // The stops come in pairs, two for each source in the order the sources went silent, so
    // entries 0, 2 and 4 each begin a new source.
    EXPECT_EQ(stops[0].source, "Engine");
    EXPECT_EQ(stops[2].source, "Horn");
    EXPECT_EQ(stops[4].source, "Radio");

    // Back on: nothing restarts by itself without playOnAwake...
    b.setEnabled(true);
    step();
    EXPECT_EQ(audio.voiceCount(), 0);
    // ...and a playOnAwake source starts again each time it becomes active.
    a.setPlayOnAwake(true);
    parent.setActive(true);
    EXPECT_EQ(rec.playingCount("engine"), 1);
    parent.setActive(false);
    parent.setActive(true);
    EXPECT_EQ(rec.playingCount("engine"), 1);
    // One start from the play() call at the top and one from each of the two activations. Only one
    // voice plays at a time, because the deactivation in between stopped the previous one.
    EXPECT_EQ(rec.startsOf("engine").size(), 3u);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheSourceAppears) {
    AudioSource& s = source(object("Ambience"), {.clip = makeClip("wind", 2.0), .loop = true, .playOnAwake = true});
    EXPECT_TRUE(s.isPlaying());
    step(45); // 4.5 s of a 2 s loop
    EXPECT_TRUE(s.isPlaying());
    // Loop time wraps: 4.5 s is two passes of 2 s plus 0.5 s. Wrapping sends no stop.
    EXPECT_NEAR(s.time(), 0.5f, 1e-4);
    EXPECT_TRUE(rec.stops().empty());
    s.setLoop(false); // ends at the end of the pass it is in
    // The current pass is at 0.5 s of 2 s, so 1.5 s remain, which is 15 frames.
    EXPECT_EQ(framesUntilSilent(), 15);
    EXPECT_EQ(rec.stops().at(0).stopReason, VoiceStopReason::Finished);
}

TEST_F(AudioSourceTest, ListenerVolumeAndPlace) {
    AudioSource& s = source(object("Speaker"), {.clip = makeClip("tone", 5.0), .volume = 0.5f});
    s.play();
    step();
    ASSERT_TRUE(rec.listener().has_value());
    EXPECT_EQ(rec.listener()->position, Vec3(0)); // no listener: at the origin
    EXPECT_FLOAT_EQ(rec.listener()->volume, 1.0f);

    audio.setListenerVolume(0.5f);
    step();
    EXPECT_FLOAT_EQ(rec.listener()->volume, 0.5f);
    // Audible gain is source volume times listener volume: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(rec.audibleGain(rec.playing().at(0).voice), 0.25f);
    audio.setListenerVolume(0);
    step();
    EXPECT_FLOAT_EQ(rec.audibleGain(rec.playing().at(0).voice), 0.0f);
    EXPECT_TRUE(s.isPlaying()); // silent, not stopped

    {
        LogCapture log;
        // Too large a value is clamped to 1. NaN has no nearest valid value, so the one already
        // set is kept and a line is logged.
        audio.setListenerVolume(3.0f);
        EXPECT_FLOAT_EQ(audio.listenerVolume(), 1.0f);
        audio.setListenerVolume(std::numeric_limits<float>::quiet_NaN());
        EXPECT_FLOAT_EQ(audio.listenerVolume(), 1.0f);
        EXPECT_TRUE(log.contains("listener volume NaN"));
    }

    GameObject& camera = object("Camera");
    camera.transform().setPosition({0, 1.7f, -3});
    AudioListener& first = camera.addComponent<AudioListener>();
    GameObject& scope = object("Scope");
    scope.transform().setPosition({5, 0, 0});
    // Added after the camera's listener and therefore enabled later, which makes this the active
    // one.
    scope.addComponent<AudioListener>();
    step();
    EXPECT_EQ(rec.listener()->position, Vec3(5, 0, 0)); // the one enabled last
    // With the latest listener gone, the earlier one that is still enabled takes over again at the
    // next step.
    scope.setActive(false);
    step();
    EXPECT_EQ(audio.activeListener(), &first);
    EXPECT_EQ(rec.listener()->position, Vec3(0, 1.7f, -3));
    const int updates = rec.listenerUpdates();
    step(3);
    EXPECT_EQ(rec.listenerUpdates(), updates); // unchanged: not sent again
}

TEST_F(AudioSourceTest, BadValuesClampWithOneWarningPerSource) {
    AudioSource& s = source(object("Speaker"), {.clip = makeClip("tone", 1.0)});
    LogCapture log;
    s.setVolume(1.5f);
    // The second bad volume is clamped like the first but adds no line, as this source has already
    // reported its volume.
    s.setVolume(-2.0f);
    EXPECT_FLOAT_EQ(s.volume(), 0.0f);
    s.setPitch(0.0f);
    EXPECT_FLOAT_EQ(s.pitch(), AudioSource::kMinPitch);
    s.setPitch(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(s.pitch(), AudioSource::kMinPitch); // NaN keeps the value
    s.setSpatialBlend(7);
    EXPECT_FLOAT_EQ(s.spatialBlend(), 1.0f);
    s.playOneShot(makeClip("beep", 1.0), 4.0f);
    // A scale of 4 is clamped to 1, and the volume is 0 by now. The voice starts all the same,
    // only silent.
    EXPECT_FLOAT_EQ(rec.starts().at(0).state.gain, 0.0f); // volume 0 x scale 1
    EXPECT_EQ(log.lines.size(), 4u); // volume, pitch, blend, scale: once each
    EXPECT_TRUE(log.contains("Speaker"));
}

TEST_F(AudioSourceTest, DescriptionValuesOutOfRangeAreClampedAndNamedOnAwake) {
    // Must exist before the source: on an active object the component awakes inside addComponent,
    // and that is when the values are checked.
    LogCapture log;
    GameObject& o = object("Pickup");
    AudioSource& s = source(o, {.volume = 3, .pitch = -1});
    EXPECT_FLOAT_EQ(s.volume(), 1.0f);
    EXPECT_FLOAT_EQ(s.pitch(), AudioSource::kMinPitch);
    // Both bad fields are named in a single line. It counts as this source's volume report, which
    // is why the later setVolume(9) adds none.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("'Pickup': volume pitch outside"));
    s.setVolume(9); // already reported for this source
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(AudioSourceTest, MissingClipsAreLoggedOnceAndPlayNothing) {
    AudioSource& s = source(object("SoundManager"));
    LogCapture log;
    s.play();
    s.play();
    // A one-shot without a clip shares its report with play(), so three failed calls leave one
    // line.
    s.playOneShot(nullptr);
    EXPECT_EQ(audio.voiceCount(), 0);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("SoundManager"));
}

TEST_F(AudioSourceTest, VoicesBeyondTheLimitAreRefusedWithOneWarning) {
    AudioSource& s = source(object("Crowd"));
    auto clip = makeClip("cheer", 1.0);
    LogCapture log;
    // The last ten calls go past the limit. They are refused without ending a voice that already
    // plays, and share one warning.
    for (int i = 0; i < AudioSystem::kMaxVoices + 10; ++i) s.playOneShot(clip);
    EXPECT_EQ(audio.voiceCount(), AudioSystem::kMaxVoices);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("cheer"));
    // The clip lasts ten frames, so twelve leave a margin. Ended voices give their places back.
    step(12); // all end; new ones play again
    EXPECT_EQ(audio.voiceCount(), 0);
    s.playOneShot(clip);
    EXPECT_EQ(audio.voiceCount(), 1);
}

// Passes every call on to a recording the test keeps, so it can be read after the swap.
class ForwardingBackend final : public AudioBackend {
public:
    explicit ForwardingBackend(RecordingAudioBackend& target) : m_target(target) {}
    std::string_view name() const override { return "forwarding"; }
    void beginFrame(const AudioFrame& f) override { m_target.beginFrame(f); }
    void startVoice(VoiceId id, const VoiceStart& s) override { m_target.startVoice(id, s); }
    void updateVoice(VoiceId id, const VoiceState& s) override { m_target.updateVoice(id, s); }
    void seekVoice(VoiceId id, float t) override { m_target.seekVoice(id, t); }
    void stopVoice(VoiceId id, VoiceStopReason r) override { m_target.stopVoice(id, r); }
    void updateListener(const ListenerState& l) override { m_target.updateListener(l); }

private:
    // Not owned, so the recording must outlive this backend's use.
    RecordingAudioBackend& m_target;
};

TEST_F(AudioSourceTest, ANewBackendTakesOverPlayingVoicesAtTheirPlace) {
    RecordingAudioBackend first;
    // Takes the place of the fixture's recording, so this test reads the local one and not rec.
    audio.emplaceBackend<ForwardingBackend>(first);
    AudioSource& s = source(object("Radio"), {.clip = makeClip("song", 5.0)});
    s.play();
    step(4); // 0.4 s played
    RecordingAudioBackend& next = audio.emplaceBackend<RecordingAudioBackend>();
    // The move happens during the swap, with no step needed: the old backend hears a stop for the
    // voice and the new one a start at the same clip position.
    ASSERT_EQ(first.stops().size(), 1u);
    EXPECT_EQ(first.stops()[0].stopReason, VoiceStopReason::BackendChanged);
    ASSERT_EQ(next.starts().size(), 1u);
    EXPECT_EQ(next.starts()[0].voice, first.stops()[0].voice); // the same voice, moved
    EXPECT_NEAR(next.starts()[0].clipTime, 0.4f, 1e-5);
    EXPECT_EQ(next.starts()[0].source, "Radio");
    // No step has run since the swap, so this one frame was announced by the swap itself, which
    // gives the moved voice a frame to be stamped with.
    EXPECT_EQ(next.frameCount(), 1);
    step();
    EXPECT_TRUE(next.listener().has_value()); // the listener is sent anew too
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(next.stops().size(), 0u);
}

TEST_F(AudioSourceTest, ClipsStayAliveWhileTheyPlay) {
    // Watches the clip without keeping it alive.
    std::weak_ptr<const AudioClip> watch;
    {
        auto clip = makeClip("gone", 1.0);
        watch = clip;
        audio.clips().add(clip);
        source(object("Speaker")).playOneShot(clip);
        // After this block the local pointer and the registry have both let go, so only the
        // playing voice can be holding the clip.
        audio.clips().remove("gone");
    }
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(framesUntilSilent(), 10);
    // Once the voice ends after its ten frames the clip is freed, so neither the source nor the
    // recording holds on to it.
    EXPECT_TRUE(watch.expired());
}

} // namespace

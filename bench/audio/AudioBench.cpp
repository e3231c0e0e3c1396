// The audio system's per-frame cost: advancing voices on moving 3D sources and sending the
// changes to a backend (the null one, so only the model is measured).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/AudioTestSupport.h" // tests/engine/audio

using namespace engine;

namespace {

// The engine, clip and sources are made before the timed loop, so the time covers moving the
// sources and stepping the engine. The clips loop, so the voices do not run out however many
// iterations the library chooses.
void voicesOnMovingSources(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    Engine engine;
    AudioSystem& audio = engine.subsystem<AudioSystem>();
    auto clip = audio_test::makeClip("loop", 2.0);
    std::vector<GameObject*> objects;
    for (int i = 0; i < voices; ++i) {
        GameObject& o = engine.activeScene().createObject("Speaker");
        o.addComponent<AudioSource>(AudioSourceDesc{.clip = clip, .loop = true, .playOnAwake = true, .spatialBlend = 1});
        objects.push_back(&o);
    }
    float x = 0;
    for (auto _ : state) {
        x += 0.01f;
        for (GameObject* o : objects) o->transform().setPosition({x, 0, 0});
        engine.step(1.0f / 60.0f);
    }
    // Counting voices, not frames, lets the three sizes be compared: 1,000 frames with 64 voices
    // are 64,000 items.
    state.SetItemsProcessed(state.iterations() * voices);
    state.counters["voices"] = audio.voiceCount();
}
BENCHMARK(voicesOnMovingSources)->Arg(16)->Arg(64)->Arg(128);

// Eight one-shots start on a single source before each step, so the time includes starting voices
// as well as advancing them.
void oneShotBursts(benchmark::State& state) {
    Engine engine;
    AudioSystem& audio = engine.subsystem<AudioSystem>();
    auto clip = audio_test::makeClip("shot", 0.1);
    AudioSource& s = engine.activeScene().createObject("Rifle").addComponent<AudioSource>();
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) s.playOneShot(clip);
        engine.step(1.0f / 60.0f);
    }
    state.counters["voices"] = audio.voiceCount();
}
BENCHMARK(oneShotBursts);

} // namespace

// Animation costs per frame: a herd of procedural animals on clip players or animators, and the
// sampling of one clip.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/anim/ProceduralClips.h"
#include "engine/core/Engine.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// An animal of seven parts below its root, flat as the procedural art builds it.
GameObject& buildAnimal(Scene& scene, int index) {
    GameObject& root = scene.createObject("Deer" + std::to_string(index));
    root.transform().setLocalPosition({static_cast<float>(index % 32), 0, static_cast<float>(index / 32)});
    for (const char* part : {"Body", "Neck", "Head", "LegFL", "LegFR", "LegBL", "LegBR"})
        scene.createObject(part, &root.transform());
    return root;
}

struct Clips {
    ClipPtr idle = makeIdleClip();
    ClipPtr eat = makeEatClip();
    ClipPtr walk = makeWalkClip();
    ClipPtr run = makeRunClip();
    ClipPtr death = makeDeathClip();
};

// Clip players cross-fading between walk and run every 30 frames, as fleeing deer do.
void BM_AnimationHerd(benchmark::State& state) {
    Engine engine;
    Clips clips;
    std::vector<Animation*> players;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& deer = buildAnimal(engine.activeScene(), i);
        players.push_back(&deer.addComponent<Animation>(
            AnimationDesc{.clips = {clips.idle, clips.eat, clips.walk, clips.run, clips.death}, .defaultClip = "Walk"}));
    }
    engine.run(2, kFrame);
    int frame = 0;
    for (auto _ : state) {
        if (frame % 30 == 0)
            for (size_t i = 0; i < players.size(); ++i) players[i]->crossFade((frame / 30 + i) % 2 ? "Run" : "Walk", 0.3f);
        engine.step(kFrame);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimationHerd)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Animators with the trigger controller of a patrolling animal, a trigger set on every frame.
void BM_AnimatorHerd(benchmark::State& state) {
    Engine engine;
    Clips clips;
    auto controller = AnimatorController::create("animal");
    for (const char* t : {"Idle", "Walk", "Run", "Dead"}) controller->addTrigger(t);
    controller->addState({.name = "Idle", .clip = clips.idle});
    controller->addState({.name = "Walk", .clip = clips.walk});
    controller->addState({.name = "Run", .clip = clips.run});
    controller->addState({.name = "Dead", .clip = clips.death});
    for (const char* from : {"Idle", "Walk", "Run"})
        for (const char* to : {"Idle", "Walk", "Run"})
            if (std::string_view(from) != to)
                controller->addTransition({.from = from, .to = to, .conditions = {{.parameter = to}}, .duration = 0.25f});
    std::vector<Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& deer = buildAnimal(engine.activeScene(), i);
        animators.push_back(&deer.addComponent<Animator>(AnimatorDesc{.controller = controller}));
    }
    engine.run(2, kFrame);
    int frame = 0;
    for (auto _ : state) {
        const char* trigger = (frame / 60) % 2 ? "Run" : "Walk";
        for (Animator* a : animators) a->setTrigger(trigger);
        engine.step(kFrame);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorHerd)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One channel of a gait clip sampled at moving times.
void BM_SampleGaitChannel(benchmark::State& state) {
    auto clip = makeRunClip();
    const PartTrack* leg = clip->track("LegFL");
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AnimationClip::sample(leg->rotation, clip->localTime(t, WrapMode::Loop)));
        t += 0.0137f;
    }
}
BENCHMARK(BM_SampleGaitChannel);

} // namespace

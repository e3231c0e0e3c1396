// The hunt's weather: one WEATHERCONTROLLER per hunting ground drives the precipitation and the
// sun; game::WeatherAmbience keeps the precipitation over the hunter and lets the scene follow the
// weather (the rain's hiss, wet ground, thicker haze). game::SkyLife sends birds across the sky.
#include "content/scenes/HuntWeather.h"

#include <algorithm>

#include "content/art/Effects.h"
#include "content/scenes/Ambience.h"
#include "content/scenes/Models.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "game/util/SkyLife.h"
#include "game/util/WEATHERCONTROLLER.h"
#include "game/util/WeatherAmbience.h"

namespace content {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

namespace {

// Snow and the desert's haze come from the rain's emitter (a box over the view whose emission the
// weather switches); only their particles differ.
struct FallLook {
    float speed, speedVariation; // metres per second, 0..1
    float lifetime;              // seconds
    float startSize, endSize;    // metres across, multiplier at the end of life
    engine::Color startColor, endColor;
    float gravity;               // multiple of 9.81 m/s^2
    Vec3 box;                    // metres
    int maxParticles;
};

engine::ParticleSystemDesc fallLike(const FallLook& look) {
    auto d = art::rainEffect();
    d.startSpeed = look.speed;
    d.speedVariation = look.speedVariation;
    d.startLifetime = look.lifetime;
    d.startSize = look.startSize;
    d.endSize = look.endSize;
    d.startColor = look.startColor;
    d.endColor = look.endColor;
    d.gravity = look.gravity;
    d.stretch = 0; // flakes and puffs are round, not streaks
    d.boxSize = look.box;
    d.maxParticles = look.maxParticles;
    return d;
}

engine::ParticleSystemDesc snowfallEffect() {
    return fallLike({.speed = 1.6f, .speedVariation = 0.4f, .lifetime = 9, .startSize = 0.07f, .endSize = 1,
                     .startColor = {0.97f, 0.98f, 1, 0.9f}, .endColor = {0.97f, 0.98f, 1, 0.6f}, .gravity = 0.02f,
                     .box = {60, 60, 1},
                     .maxParticles = 2500}); // the weather asks 500 a second; long-lived flakes are capped here
}

engine::ParticleSystemDesc dustHazeEffect() {
    return fallLike({.speed = 0.5f, .speedVariation = 0.6f, .lifetime = 6, .startSize = 1.4f, .endSize = 2.5f,
                     .startColor = {0.86f, 0.72f, 0.5f, 0.16f}, .endColor = {0.86f, 0.72f, 0.5f, 0}, .gravity = 0,
                     .box = {70, 70, 24},
                     .maxParticles = 500}); // large soft puffs: a few hundred make the haze
}

engine::MeshPtr birdMesh() {
    static const engine::MeshPtr mesh = [] {
        engine::MeshBuilder b(true);
        b.box({0.25f, 0.2f, 0.7f});
        b.box({1.6f, 0.04f, 0.3f}, engine::place({-0.75f, 0.05f, 0}, {0, 0, 12}));
        b.box({1.6f, 0.04f, 0.3f}, engine::place({0.75f, 0.05f, 0}, {0, 0, -12}));
        return b.build("bird");
    }();
    return mesh;
}

} // namespace

void buildHuntWeather(engine::Scene& scene, int environment) {
    // The scene is still being built: nothing in it counts as active yet, so look by name.
    GameObject* sun = nullptr;
    for (GameObject* o : scene.allObjects())
        if (!o->transform().parent() && o->name() == "Sun") sun = o;
    GameObject& root = scene.createObject("Weather");
    auto& weather = root.addComponent<game::WEATHERCONTROLLER>();
    if (sun) weather.dIRECTIONA = sun->getComponent<engine::Light>();

    GameObject& fall = scene.createObject(environment == 1 ? "Snowfall" : environment == 2 ? "DustHaze" : "Rain", &root.transform());
    fall.transform().setEulerAngles({90, 0, 0}); // the box's forward points down
    fall.addComponent<engine::ParticleSystem>(environment == 1   ? snowfallEffect()
                                             : environment == 2 ? dustHazeEffect()
                                                                : art::rainEffect());
    weather.rAIN.push_back(fall);
    if (environment == 0) {
        // Drizzle close to the hunter: its own steady rate, switched with the main rain.
        GameObject& near = scene.createObject("Drizzle", &fall.transform());
        auto desc = art::rainEffect();
        desc.boxSize = {14, 14, 1};
        desc.rateOverTime = 120;
        near.addComponent<engine::ParticleSystem>(desc);
        weather.rAIN.push_back(near);
    }

    auto& ambience = root.addComponent<game::WeatherAmbience>();
    ambience.weather = weather;
    ambience.precipitation = fall;
    if (environment != 1) {
        GameObject& sound = scene.createObject("WeatherSound", &root.transform());
        ambience.hiss = sound.addComponent<engine::AudioSource>(
            engine::AudioSourceDesc{.clip = environment == 2 ? windLoop() : rainLoop(), .volume = 0, .loop = true});
    }
    ambience.wetGround = environment == 0;
    ambience.thickenFog = environment == 2;

    GameObject& sky = scene.createObject("SkyLife");
    auto& birds = sky.addComponent<game::SkyLife>();
    birds.birdMesh = birdMesh();
    birds.birdMaterial = litMaterial("bird", {0.15f, 0.14f, 0.13f, 1});
    birds.calls = birdCalls(environment);
}

} // namespace content

// The hunt's weather: one WEATHERCONTROLLER per hunting ground drives the precipitation and the
// sun; WeatherAmbience keeps the precipitation over the hunter and lets the scene follow the
// weather (the rain's hiss, wet ground, thicker haze). SkyLife sends birds across the sky.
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
#include "game/util/WEATHERCONTROLLER.h"
#include "game/util/destroyAfter.h"
#include "game/util/move.h"
#include "game/util/playsound.h"

namespace content {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

namespace {

constexpr float kAboveView = 18; // the precipitation's box hangs this far above the view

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

// Keeps the weather's particles over what the player sees, and lets the scene answer the weather:
// the rain's hiss fades in and out, wet forest ground darkens, the desert's haze thickens the fog.
class WeatherAmbience final : public engine::Behaviour {
public:
    Ref<game::WEATHERCONTROLLER> weather;
    Ref<GameObject> precipitation;     // moved over the view
    Ref<engine::AudioSource> hiss;     // rain or wind loop, faded with the weather
    bool wetGround = false;            // darken the terrain while it rains
    bool thickenFog = false;           // pull the fog in while the haze blows
    float wetness = 0;                 // 0 dry .. 1 soaked, eased on the game clock

    static constexpr float kSoakSeconds = 6;   // from dry to soaked, and back
    static constexpr float kWetTint = 0.68f;   // ground colour multiplier when soaked
    static constexpr float kHissVolume = 0.55f;

protected:
    void start() override {
        // Looked up once: scanning the scene's objects every frame would cost more than the weather.
        m_settings = engine().findObjectOfType<engine::RenderSettings>();
        if (engine::RenderSettings* settings = m_settings.get()) {
            m_fogStart = settings->settings().fogStart;
            m_fogEnd = settings->settings().fogEnd;
        }
        if (auto* terrain = engine().findObjectOfType<engine::Terrain>()) m_ground = terrain->gameObject().getComponent<engine::MeshRenderer>();
        m_overview = engine().find("OverviewCamera");
    }
    // The hunter's eye once the hunt has begun, the overview camera before.
    GameObject* view() {
        if (!m_eye) {
            // The hunter's camera is found once it is active (it sits in the player rig, off until play).
            if (m_frames++ % 30 == 0) m_eye = engine().findWithTag("MainCamera");
        }
        if (GameObject* eye = m_eye.get(); eye && eye->activeInHierarchy()) return eye;
        return m_overview.get();
    }
    void lateUpdate() override {
        const float dt = engine().clock().deltaTime();
        const bool on = weather && weather->raining();
        wetness = std::clamp(wetness + (on ? dt : -dt) / kSoakSeconds, 0.0f, 1.0f);

        if (GameObject* p = precipitation.get())
            if (GameObject* eye = view()) {
                const Vec3 above = eye->transform().position() + Vec3(0, kAboveView, 0);
                // Moved only when the view has moved: an unmoved transform costs its mirrors nothing.
                if (glm::length(above - p->transform().position()) > 0.5f) p->transform().setPosition(above);
            }
        if (engine::AudioSource* s = hiss.get()) {
            s->setVolume(kHissVolume * wetness);
            if (wetness > 0 && !s->isPlaying()) s->play();
            if (wetness == 0 && s->isPlaying()) s->stop();
        }
        if (wetGround && wetness != m_shownWetness)
            if (engine::MeshRenderer* ground = m_ground.get()) {
                const float k = 1 - (1 - kWetTint) * wetness;
                ground->material().setColor("_TintColor", {k, k, k * 1.02f, 1});
            }
        if (thickenFog && wetness != m_shownWetness)
            if (engine::RenderSettings* settings = m_settings.get()) {
                settings->settings().fogStart = m_fogStart * (1 - 0.6f * wetness);
                settings->settings().fogEnd = m_fogEnd * (1 - 0.45f * wetness);
            }
        m_shownWetness = wetness;
    }

private:
    Ref<engine::RenderSettings> m_settings;
    Ref<engine::MeshRenderer> m_ground;
    Ref<GameObject> m_eye, m_overview;
    int m_frames = 0;
    float m_shownWetness = -1;
    float m_fogStart = 90, m_fogEnd = 420;
};

// Now and then a bird crosses the sky high over the hunter, calling once.
class SkyLife final : public engine::Behaviour {
public:
    SkyLife() { registerOp("SendBird", [this] { sendBird(); }); }
    int environment = 0;
    float firstAfter = 6;           // game seconds
    float minGap = 14, maxGap = 30; // game seconds between birds

protected:
    void start() override { invoke("SendBird", firstAfter); }

private:
    void sendBird() {
        invoke("SendBird", engine().random().range(minGap, maxGap));
        GameObject* view = engine().findWithTag("MainCamera");
        if (!view) view = engine().find("OverviewCamera");
        if (!view) return;
        engine::Random& random = engine().random();
        const float heading = random.range(0.0f, 360.0f);
        const Vec3 centre = view->transform().position();
        GameObject& bird = gameObject().scene().createObject("Bird", &transform());
        bird.transform().setEulerAngles({0, heading, 0});
        // It starts 120 m behind the view's centre along its heading and crosses over it.
        bird.transform().setPosition(centre - bird.transform().forward() * 120.0f + Vec3(random.range(-30.0f, 30.0f), random.range(28.0f, 45.0f), 0));
        bird.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = birdMesh(), .material = litMaterial("bird", {0.15f, 0.14f, 0.13f, 1}), .castShadows = false});
        bird.addComponent<game::move>().speed = random.range(9.0f, 14.0f);
        bird.addComponent<game::destroyAfter>().destroyTime = 26;
        bird.addComponent<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.6f, .spatialBlend = 0.6f});
        bird.addComponent<game::playsound>().Adu = birdCalls(environment);
    }
    static engine::MeshPtr birdMesh() {
        static const engine::MeshPtr mesh = [] {
            engine::MeshBuilder b(true);
            b.box({0.25f, 0.2f, 0.7f});
            b.box({1.6f, 0.04f, 0.3f}, engine::place({-0.75f, 0.05f, 0}, {0, 0, 12}));
            b.box({1.6f, 0.04f, 0.3f}, engine::place({0.75f, 0.05f, 0}, {0, 0, -12}));
            return b.build("bird");
        }();
        return mesh;
    }
};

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

    auto& ambience = root.addComponent<WeatherAmbience>();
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
    sky.addComponent<SkyLife>().environment = environment;
}

} // namespace content

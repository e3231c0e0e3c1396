#include "game/util/WeatherAmbience.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Lighting.h"
#include "engine/render/Renderers.h"
#include "game/util/WEATHERCONTROLLER.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

void WeatherAmbience::start() {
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
GameObject* WeatherAmbience::view() {
    if (!m_eye) {
        // The hunter's camera is found once it is active (it sits in the player rig, off until play).
        if (m_frames++ % 30 == 0) m_eye = engine().findWithTag("MainCamera");
    }
    if (GameObject* eye = m_eye.get(); eye && eye->activeInHierarchy()) return eye;
    return m_overview.get();
}

void WeatherAmbience::lateUpdate() {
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

} // namespace game

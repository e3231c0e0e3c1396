/*
 * Advances a cycle timer and applies the matching weather through setRain, which drives the
 * particle systems, the sun and the flag behind raining(). In the first cycle nothing is applied
 * before CHANGEtIMER1, so the scene's own settings stand until then. m_systems and m_reportedRain
 * run parallel to rAIN by index.
 */
#include "game/util/WEATHERCONTROLLER.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Lighting.h"
#include "engine/render/ParticleSystem.h"

namespace game {

void WEATHERCONTROLLER::update() {
    TIMER += engine().clock().deltaTime();
    // The order matters: past CHANGEtIMER2 both calls run and the later one wins, which leaves the
    // weather clear.
    if (TIMER >= CHANGEtIMER1) setRain(true);
    if (TIMER >= CHANGEtIMER2) setRain(false);
    // The overshoot is dropped: 30.02 restarts at 0, not at 0.02.
    if (TIMER >= MaxTime) TIMER = 0;
}

void WEATHERCONTROLLER::setRain(bool on) {
    m_raining = on;
    // Resized on each call, so entries added to rAIN later get their slots.
    m_reportedRain.resize(rAIN.size(), false);
    m_systems.resize(rAIN.size());
    for (size_t i = 0; i < rAIN.size(); ++i) {
        engine::GameObject* o = rAIN[i].get();
        // The particle system of each entry is looked up once; it is asked again only while missing.
        engine::ParticleSystem* rain = m_systems[i].get();
        // The owner check also drops a cached system whose slot was emptied or now holds another
        // object.
        if (!rain || &rain->gameObject() != o) {
            rain = o ? o->getComponent<engine::ParticleSystem>() : nullptr;
            m_systems[i] = rain ? engine::Ref<engine::ParticleSystem>(*rain) : engine::Ref<engine::ParticleSystem>{};
        }
        if (!rain) {
            if (!m_reportedRain[i])
                engine::logWarning("WEATHERCONTROLLER on '{}': rAIN[{}] {}; skipped", gameObject().path(), i,
                                   o ? "has no particle system" : "is missing");
            m_reportedRain[i] = true;
            continue;
        }
        rain->setEmissionEnabled(on);
        // The other systems keep their own rates and only have emission switched.
        if (i == 0) rain->setRateOverTime(on ? kRainRate : 0);
    }
    engine::Light* sun = dIRECTIONA.get();
    if (!sun) {
        if (!m_reportedSun) engine::logWarning("WEATHERCONTROLLER on '{}': dIRECTIONA (the sun) is missing; skipped", gameObject().path());
        m_reportedSun = true;
        return;
    }
    sun->setShadows(on ? engine::ShadowMode::None : engine::ShadowMode::Soft);
    sun->setIntensity(on ? kRainSunIntensity : kClearSunIntensity);
}

} // namespace game

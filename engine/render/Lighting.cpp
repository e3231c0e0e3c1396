/*
 * Lights and scene settings hold plain values and enter themselves in the RenderWorld while
 * enabled, so the renderer finds them there and they leave it on disable.
 */
#include "engine/render/Lighting.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/RenderWorld.h"

namespace engine {

// The setters run again on the copied values to clamp them: an intensity of 12 becomes 8.
Light::Light(LightDesc desc) : m_desc(desc) {
    setIntensity(desc.intensity);
    setShadowStrength(desc.shadowStrength);
}

void Light::setIntensity(float value) { m_desc.intensity = std::clamp(value, 0.0f, 8.0f); }
void Light::setShadowStrength(float value) { m_desc.shadowStrength = std::clamp(value, 0.0f, 1.0f); }

void Light::onEnable() {
    m_world = &engine().subsystem<RenderWorld>();
    m_world->add(*this);
}

void Light::onDisable() {
    if (m_world) m_world->remove(*this);
}

RenderSettings::RenderSettings(RenderSettingsDesc desc) : m_desc(desc) {}

void RenderSettings::onEnable() {
    m_world = &engine().subsystem<RenderWorld>();
    m_world->add(*this);
}

void RenderSettings::onDisable() {
    if (m_world) m_world->remove(*this);
}

} // namespace engine

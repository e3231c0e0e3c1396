#pragma once
// The sun and the scene's sky, fog and ambient light.
#include "engine/core/Object.h"

namespace engine {

class RenderWorld;

enum class ShadowMode { None, Hard, Soft };

struct LightDesc {
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1;           // [Limit: 0..8]
    ShadowMode shadows = ShadowMode::Soft;
    float shadowStrength = 0.7f;   // 0: no darkening .. 1: black shadows
};

// A directional light (the sun). It shines along its transform's forward. The first enabled one
// lights the scene. The shadows drawn are the lesser of its own setting and the quality level's.
class Light final : public Component {
public:
    explicit Light(LightDesc desc = {});

    Color color() const { return m_desc.color; }
    void setColor(Color c) { m_desc.color = c; }
    float intensity() const { return m_desc.intensity; }
    void setIntensity(float value);
    ShadowMode shadows() const { return m_desc.shadows; }
    void setShadows(ShadowMode mode) { m_desc.shadows = mode; }
    float shadowStrength() const { return m_desc.shadowStrength; }
    void setShadowStrength(float value);
    Vec3 direction() const { return transform().forward(); }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    LightDesc m_desc;
    RenderWorld* m_world = nullptr;
};

enum class FogMode { Off, Linear, Exponential };

// The look of a scene's surroundings. The most recently enabled RenderSettings component of the
// active scenes applies; without one the defaults below do.
struct RenderSettingsDesc {
    FogMode fog = FogMode::Linear;
    Color fogColor{0.72f, 0.78f, 0.84f, 1};
    float fogStart = 80;      // metres, linear fog
    float fogEnd = 450;       // metres, linear fog; beyond it only fog is seen
    float fogDensity = 0.01f; // per metre, exponential fog
    Color skyTop{0.24f, 0.45f, 0.78f, 1};
    Color skyHorizon{0.70f, 0.80f, 0.90f, 1};
    Color skyGround{0.36f, 0.34f, 0.30f, 1};
    Color ambient{0.42f, 0.45f, 0.52f, 1}; // light that reaches everything, added to the sun's
    bool sunDisc = true;                    // draw the sun in the sky
};

class RenderSettings final : public Component {
public:
    explicit RenderSettings(RenderSettingsDesc desc = {});
    const RenderSettingsDesc& settings() const { return m_desc; }
    RenderSettingsDesc& settings() { return m_desc; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    RenderSettingsDesc m_desc;
    RenderWorld* m_world = nullptr;
};

} // namespace engine

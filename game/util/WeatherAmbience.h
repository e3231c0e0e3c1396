#pragma once
// Keeps the weather's particles over what the player sees, and lets the scene answer the weather.
// Each late update:
// - `wetness` eases toward 1 while the weather rains and toward 0 while it is clear, over
//   `kSoakSeconds` of game time each way (it holds while the game clock is stopped);
// - the precipitation is moved `kAboveView` metres over the view once the view has moved more than
//   0.5 m from under it. The view is the first object tagged "MainCamera" while it is active (looked
//   for every 30 frames until found), else the object named "OverviewCamera";
// - the hiss plays at `kHissVolume` x wetness, starting when wet and stopping when dry;
// - with `wetGround`, the terrain's renderer is tinted down to `kWetTint` when soaked;
// - with `thickenFog`, the fog's start and end pull in to 40% and 55% of their own when soaked.
// The tint and the fog are written only on frames where the wetness changed.
#include "engine/core/Behaviour.h"

namespace engine {
class AudioSource;
class MeshRenderer;
class RenderSettings;
} // namespace engine

namespace game {

class WEATHERCONTROLLER;

class WeatherAmbience final : public engine::Behaviour {
public:
    // Scene-set.
    engine::Ref<WEATHERCONTROLLER> weather;
    engine::Ref<engine::GameObject> precipitation; // moved over the view
    engine::Ref<engine::AudioSource> hiss;         // rain or wind loop, faded with the weather
    bool wetGround = false;                        // darken the terrain while it rains
    bool thickenFog = false;                       // pull the fog in while the haze blows

    float wetness = 0; // 0 dry .. 1 soaked, eased on the game clock

    static constexpr float kSoakSeconds = 6;   // from dry to soaked, and back
    static constexpr float kWetTint = 0.68f;   // ground colour multiplier when soaked
    static constexpr float kHissVolume = 0.55f;
    static constexpr float kAboveView = 18;    // metres: the precipitation's box hangs this far above the view

protected:
    void start() override;
    void lateUpdate() override;

private:
    engine::GameObject* view();

    engine::Ref<engine::RenderSettings> m_settings;
    engine::Ref<engine::MeshRenderer> m_ground;
    engine::Ref<engine::GameObject> m_eye, m_overview;
    int m_frames = 0;
    float m_shownWetness = -1;
    float m_fogStart = 90, m_fogEnd = 420;
};

} // namespace game

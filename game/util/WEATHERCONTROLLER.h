#pragma once
// The weather's cycle between clear and rain, on the game clock. Each frame TIMER grows by the
// game frame time; from CHANGEtIMER1 on, every frame turns the rain on (emission of every rAIN
// system on, element 0 at 500 particles a second, the sun at 0.8 without shadows); from
// CHANGEtIMER2 on, every frame turns it off again (emission off, element 0 at 0, the sun at 1 with
// soft shadows); at MaxTime the cycle starts over. With the values below: clear for 10 s, rain
// for 20 s, and the frame that reaches 30 s ends clear.
//
// A CHANGEtIMER2 beyond MaxTime never ends the rain once it has started. Missing references
// (an empty rAIN entry, an entry without a particle system, no sun) are skipped with one log line
// each.
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class Light;
class ParticleSystem;
} // namespace engine

namespace game {

class WEATHERCONTROLLER : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> rAIN; // each with a particle system; 0 is the main rain
    engine::Ref<engine::Light> dIRECTIONA;             // the sun
    float TIMER = 0;                                   // game seconds into the cycle
    float CHANGEtIMER1 = 10;                           // start of rain, seconds into the cycle
    float CHANGEtIMER2 = 30;                           // end of rain, seconds into the cycle
    float MaxTime = 30;                                // length of the cycle, seconds

    static constexpr float kRainRate = 500;      // particles a second of the main rain
    static constexpr float kRainSunIntensity = 0.8f;
    static constexpr float kClearSunIntensity = 1;

    // Whether the last frame left the rain on.
    bool raining() const { return m_raining; }

protected:
    void update() override;

private:
    void setRain(bool on);

    bool m_raining = false;
    bool m_reportedSun = false;
    std::vector<bool> m_reportedRain;
    std::vector<engine::Ref<engine::ParticleSystem>> m_systems; // of rAIN, by index
};

} // namespace game

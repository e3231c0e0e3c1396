#pragma once
// Now and then a bird crosses the sky high over the hunter, calling once. The first bird comes
// `firstAfter` game seconds after the start, each next one a uniform draw of [minGap, maxGap] game
// seconds after the last (the timer call "SendBird"). A bird starts 120 m behind the view (the
// first object tagged "MainCamera", else "OverviewCamera"; no bird without either) on a random
// heading, shifted up to 30 m along world x and 28 to 45 m above the view. It flies straight at
// 9 to 14 m/s, plays one of `calls` (see playsound) and is gone after `kLifetime`. The birds are
// children of SkyLife's object; the draws come from the engine's seeded random source.
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/render/Renderers.h"

namespace game {

class SkyLife final : public engine::Behaviour {
public:
    SkyLife();

    // Scene-set.
    engine::MeshPtr birdMesh;
    engine::MaterialPtr birdMaterial;
    std::vector<std::shared_ptr<const engine::AudioClip>> calls;
    float firstAfter = 6;           // game seconds
    float minGap = 14, maxGap = 30; // game seconds between birds

    static constexpr float kLifetime = 26; // seconds a bird lives

protected:
    void start() override;

private:
    void sendBird();
};

} // namespace game

#pragma once
// Applies the saved sound choice when its scene starts: with "Sounds" above 0, every audio source
// of the scene is disabled. Every scene that should honour the choice carries one.
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"

namespace game {

class SoundHelper : public engine::Behaviour {
public:
    // Run-time state: the sources found when the scene started (empty with sound on).
    std::vector<engine::Ref<engine::AudioSource>> audioSources;

protected:
    void start() override;
};

} // namespace game

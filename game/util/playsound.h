#pragma once
// Plays one of the first three clips of `Adu`, drawn uniformly, once through the audio source on
// its object when it starts: an ambient call that differs each time. With fewer than three clips
// it draws among those there are; clips after the third are never played. Without clips or an
// audio source it logs one line and plays nothing.
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"

namespace game {

class playsound : public engine::Behaviour {
public:
    std::vector<std::shared_ptr<const engine::AudioClip>> Adu;

    static constexpr int kChoices = 3;

protected:
    void start() override;
};

} // namespace game

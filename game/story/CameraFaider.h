#pragma once
// A full-screen flash: FadeImg() shows the fade image and hides it `DisactiveTime` seconds of
// game time later (the timer call "DisableFaider"). A second call while it shows schedules a
// second hide; the first one due hides it.
#include "engine/core/Behaviour.h"

namespace game {

class CameraFaider : public engine::Behaviour {
public:
    CameraFaider();

    engine::Ref<engine::GameObject> FaiderImg;
    float DisactiveTime = 1;

    void FadeImg();
    void DisableFaider();

    void checkReferences(engine::ReferenceCheck& check) const override;
};

} // namespace game

/*
 * Shows the fade image and leaves hiding it to a timer, which refers to DisableFaider by the name
 * registered in the constructor.
 */
#include "game/story/CameraFaider.h"

#include "game/util/Scene.h"

namespace game {

CameraFaider::CameraFaider() {
    registerOp("FadeImg", [this] { FadeImg(); });
    registerOp("DisableFaider", [this] { DisableFaider(); });
}

void CameraFaider::checkReferences(engine::ReferenceCheck& check) const { check.require(*this, "FaiderImg", FaiderImg); }

void CameraFaider::FadeImg() {
    show(FaiderImg);
    invoke("DisableFaider", DisactiveTime);
}

void CameraFaider::DisableFaider() { hide(FaiderImg); }

} // namespace game

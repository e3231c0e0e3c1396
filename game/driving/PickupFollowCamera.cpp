/*
 * Eases the camera toward the car's current outside view. currentView gives null for the cab view,
 * a bad index or an empty slot, and the camera then stays as it is.
 */
#include "game/driving/PickupFollowCamera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "game/driving/car.h"

namespace game {

void PickupFollowCamera::checkReferences(engine::ReferenceCheck& check) const { check.require(*this, "vehicle", vehicle); }

engine::Transform* PickupFollowCamera::currentView() const {
    car* v = vehicle.get();
    if (!v || v->i == 1 || v->i < 0 || v->i >= static_cast<int>(v->cams.size())) return nullptr;
    engine::GameObject* view = v->cams[static_cast<size_t>(v->i)].get();
    return view ? &view->transform() : nullptr;
}

void PickupFollowCamera::onEnable() {
    if (engine::Transform* view = currentView()) transform().setPositionAndRotation(view->position(), view->rotation());
}

void PickupFollowCamera::lateUpdate() {
    engine::Transform* view = currentView();
    if (!view) return;
    // The exponential makes the easing independent of frame rate: stiffness 5 and 0.02 s give
    // about 0.095, and two half-length frames leave the same remaining distance as one.
    const float share = 1 - std::exp(-stiffness * engine().clock().deltaTime());
    transform().setPositionAndRotation(transform().position() + (view->position() - transform().position()) * share,
                                       engine::slerpRotation(transform().rotation(), view->rotation(), share));
}

} // namespace game

/*
 * Shows either a play button or a purchase box, depending on the saved ownership of one vehicle.
 * awake() sets the first state, and update() repeats it from the saved value each frame while
 * EnbleShow is set.
 */
#include "game/driving/CarOwnership.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/state/GameManager.h"
#include "game/state/SavedKeys.h"
#include "game/util/Scene.h"

namespace game {

Car::Car() {
    registerOp("DisAble", [this] { DisAble(); });
    registerOp("EnAble", [this] { EnAble(); });
}

bool Car::isOwned(int vehicle) { return prefs().getInt(SavedKeys::carOwned(vehicle), 0) != 0; }

void Car::checkReferences(engine::ReferenceCheck& check) const { check.require(*this, "play", play); }

engine::GameObject* Car::box(int n) {
    if (n >= 0 && static_cast<size_t>(n) < PurchaseBox.size()) return PurchaseBox[static_cast<size_t>(n)].get();
    // A vehicle number without a purchase box has nothing to show; say so once.
    if (!m_warnedBox)
        engine::logWarning("Car on '{}': vehicle {} has no purchase box ({} boxes)", gameObject().path(), n, PurchaseBox.size());
    m_warnedBox = true;
    return nullptr;
}

void Car::awake() {
    if (carNo == 0) EnbleShow = true;
    // The boxes are shared, so each display clears them all before showing its own; the last one
    // to wake decides what is seen until an update() runs.
    for (const ObjectRef& b : PurchaseBox) hide(b);
    const bool owned = isOwned(carNo);
    setShown(play, owned);
    if (engine::GameObject* b = box(carNo)) b->setActive(!owned);
}

void Car::update() {
    // Displays that are switched off must not touch the shared boxes, or they would hide the box
    // of the active one.
    if (!EnbleShow) return;
    for (size_t n = 0; n < PurchaseBox.size(); ++n) {
        const bool mine = static_cast<int>(n) == carNo;
        setShown(PurchaseBox[n], mine && !isOwned(static_cast<int>(n)));
    }
    setShown(play, isOwned(carNo));
    // Called only for its one-time warning; the loop above has no box to show for such a number.
    if (carNo < 0 || static_cast<size_t>(carNo) >= PurchaseBox.size()) box(carNo);
}

} // namespace game

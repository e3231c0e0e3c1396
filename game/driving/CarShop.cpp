/*
 * Sells vehicles for coins and keeps the choice of the one to drive, both in saved preferences. A
 * purchase passes the price, ownership and balance checks in turn before anything is saved, and
 * drivenVehicle() checks ownership again when the choice is read.
 */
#include "game/driving/CarShop.h"

#include "engine/core/Log.h"
#include "game/driving/CarOwnership.h"
#include "game/menus/SoundManager.h"
#include "game/state/GameManager.h"
#include "game/state/SavedKeys.h"
#include "game/util/Scene.h"

namespace game {

CarShop::CarShop() {
    registerOp("PurchaseCar", [this](int n) { PurchaseCar(n); });
    registerOp("SelectCar", [this](int n) { SelectCar(n); });
    registerOp("DeActive", [this] { DeActive(); });
}

void CarShop::PurchaseCar(int no) {
    SoundManager::instance().PlayButtonSound();
    if (no < 0 || static_cast<size_t>(no) >= Prices.size()) {
        engine::logWarning("CarShop on '{}': no price for vehicle {} ({} prices)", gameObject().path(), no, Prices.size());
        return;
    }
    // Ownership is tested before the balance, so pressing buy again on an owned vehicle costs
    // nothing.
    if (Car::isOwned(no)) return;
    GameManager& gm = GameManager::Instance();
    const int price = Prices[static_cast<size_t>(no)];
    if (gm.GetCoins() < price) {
        show(Nomoney);
        invoke("DeActive", 0.5f);
        return;
    }
    // The price is passed negated, as a change to the balance and not as a new total.
    gm.SetCoins(-price);
    prefs().setInt(SavedKeys::carOwned(no), 1);
    // A first vehicle is the one the hunts use.
    if (drivenVehicle() < 0) prefs().setInt(SavedKeys::SelectedCar, no);
}

void CarShop::SelectCar(int no) {
    if (!Car::isOwned(no)) return;
    prefs().setInt(SavedKeys::SelectedCar, no);
}

void CarShop::DeActive() { hide(Nomoney); }

int CarShop::drivenVehicle() {
    // An unset choice reads as 0, which counts only if vehicle 0 is owned. Buying vehicle 2 first
    // therefore finds -1 and saves 2 as the choice.
    const int chosen = prefs().getInt(SavedKeys::SelectedCar, 0);
    return chosen >= 0 && Car::isOwned(chosen) ? chosen : -1;
}

} // namespace game

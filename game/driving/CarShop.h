#pragma once
// The garage's purchases and choice: buying vehicle n with coins, as the weapon shop buys rifles
// (the balance must cover the price; a refused purchase shows `Nomoney` for 0.5 s of game time),
// which saves "Car<n>" = 1; and choosing an owned vehicle to take to the hunts, saved as
// "SelectedCar". Prices are indexed by vehicle number.
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class CarShop : public engine::Behaviour {
public:
    CarShop();

    std::vector<int> Prices;               // scene-set, coins
    engine::Ref<engine::GameObject> Nomoney;

    void PurchaseCar(int no);
    void SelectCar(int no); // only an owned vehicle is taken
    void DeActive();

    // The vehicle the hunts use: the saved choice when it is owned, otherwise none (-1).
    static int drivenVehicle();
};

} // namespace game

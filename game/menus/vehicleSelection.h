#pragma once
// The weapon-selection carousel of the menu scene: step through the rifles or tap one in the list,
// see its name, price and statistics, buy it with coins and equip the one shown.
//
// Ownership ("Weapons<i>" = 1), the equipped rifle ("Weapons") and the balance ("Coins") are saved
// at once on every change; the carousel keeps only the viewed index `count`, and always opens on
// rifle 0 (owned from the start and free).
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class vehicleSelection : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using LabelRef = engine::Ref<engine::Label>;

    vehicleSelection();

    // Scene-set. The tables are indexed by weapon index and have one entry per rifle, in the same
    // order; the number of rifles is the length of Players.
    ObjectRef play;                    // equip-and-continue: shown only while the viewed rifle is owned
    std::vector<ObjectRef> Players;    // rifle models
    ObjectRef Left, Right;             // previous and next arrows
    LabelRef coin;                     // "Owned" for rifle 0, else the price
    ObjectRef Nomoney;                 // shown for 0.5 s (game clock) after a refused purchase
    std::vector<int> Prices;           // coins
    std::vector<std::string> GunsNames;
    LabelRef GunNAME;
    ObjectRef MainMenu;                // closed by the equip button
    std::vector<ObjectRef> Stats;      // statistics panel of each rifle; only the viewed one shows
    std::vector<ObjectRef> PurchaseBox; // buy box of each rifle
    std::vector<ObjectRef> Guns;       // list entries: child 0 carries the label, child 1 the highlight

    // Run-time state: the weapon index being viewed.
    int count = 0;

    void LeftCLick();
    void RightClick();
    void GetCount(int NUM);
    void PurchaseCar(int no);
    void PlayClick();
    void DeActive(); // hides Nomoney (the timer call after a refused purchase)

    int rifleCount() const { return static_cast<int>(Players.size()); }

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

private:
    bool isOwned(int rifle) const;
    void labelRifleList();
    void showBuyState();
    // The arrows' common step from `previous` to `count`.
    void stepTo(int previous);
};

} // namespace game

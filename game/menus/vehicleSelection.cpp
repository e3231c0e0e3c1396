/*
 * Runs the rifle carousel around one index, count, which the arrows, the list entries and start()
 * set before they redraw. The arrows go through stepTo, which changes just the old and the new
 * entry; a tap in the list goes through GetCount, which redraws the whole list. Buying and
 * equipping write straight to the saved preferences, and showBuyState and GetCount read ownership
 * back from there to choose between play and the buy box. The name, the price text and the arrows'
 * visibility are derived from count on every frame in update().
 */
#include "game/menus/vehicleSelection.h"

#include <string>

#include "engine/core/Log.h"
#include "game/menus/MenuSupport.h"
#include "game/state/GameManager.h"
#include "game/state/SavedKeys.h"
#include "game/util/Scene.h"

namespace game {

using menus::childOf;
using menus::entryAt;

vehicleSelection::vehicleSelection() {
    registerOp("LeftCLick", [this] { LeftCLick(); });
    registerOp("RightClick", [this] { RightClick(); });
    registerOp("GetCount", [this](int num) { GetCount(num); });
    registerOp("PurchaseCar", [this](int no) { PurchaseCar(no); });
    registerOp("PlayClick", [this] { PlayClick(); });
    registerOp("DeActive", [this] { DeActive(); });
}

void vehicleSelection::checkReferences(engine::ReferenceCheck& check) const {
    const size_t n = Players.size();
    check.require(*this, "Players", n > 0);
    check.require(*this, "play", play);
    check.require(*this, "Left", Left);
    check.require(*this, "Right", Right);
    check.require(*this, "coin", coin);
    check.require(*this, "Nomoney", Nomoney);
    check.require(*this, "GunNAME", GunNAME);
    check.require(*this, "Prices (one per rifle)", Prices.size() == n);
    check.require(*this, "GunsNames (one per rifle)", GunsNames.size() == n);
    check.require(*this, "Stats (one per rifle)", Stats.size() == n);
    check.require(*this, "PurchaseBox (one per rifle)", PurchaseBox.size() == n);
    check.require(*this, "Guns (one per rifle)", Guns.size() == n);
}

bool vehicleSelection::isOwned(int rifle) const { return prefs().getInt(SavedKeys::weaponOwned(rifle), 0) != 0; }

// "Equiped" marks the rifle being viewed, not the saved equipped one.
void vehicleSelection::labelRifleList() {
    for (int i = 0; i < static_cast<int>(Guns.size()); ++i)
        menus::setText(menus::labelIn(childOf(Guns[static_cast<size_t>(i)], 0)),
                       i == count ? std::string("Equiped") : entryAt(GunsNames, i));
}

void vehicleSelection::showBuyState() {
    if (isOwned(count)) {
        show(play);
        hide(entryAt(PurchaseBox, count));
    } else {
        hide(play);
        show(entryAt(PurchaseBox, count));
    }
}

void vehicleSelection::start() {
    for (auto& box : PurchaseBox) hide(box);
    hide(Nomoney);
    // Defaults are written just for missing keys, so the equipped rifle and earlier purchases
    // survive a restart.
    if (!prefs().hasKey(SavedKeys::Weapons)) prefs().setInt(SavedKeys::Weapons, 0);
    for (int i = 0; i < rifleCount(); ++i)
        if (!prefs().hasKey(SavedKeys::weaponOwned(i))) prefs().setInt(SavedKeys::weaponOwned(i), 0);
    count = 0;
    // Written without a check, after the loop has seeded 0, so that rifle 0 is owned even in a new
    // save.
    prefs().setInt(SavedKeys::weaponOwned(0), 1);
    show(entryAt(Players, 0));
    show(entryAt(Stats, 0));
    show(childOf(entryAt(Guns, 0), 1));
    labelRifleList();
}

void vehicleSelection::onEnable() { show(entryAt(Players, count)); }
void vehicleSelection::onDisable() { show(entryAt(Players, count)); }

// count must already hold the new index, because labelRifleList and showBuyState read it; previous
// is needed to undo the old entry's panel, highlight and buy box.
void vehicleSelection::stepTo(int previous) {
    // Models are never hidden by the carousel.
    show(entryAt(Players, previous));
    show(entryAt(Players, count));
    hide(entryAt(Stats, previous));
    show(entryAt(Stats, count));
    hide(childOf(entryAt(Guns, previous), 1));
    show(childOf(entryAt(Guns, count), 1));
    labelRifleList();
    hide(entryAt(PurchaseBox, previous));
    // Shown whether owned or not; showBuyState on the next line takes it off again for an owned
    // rifle.
    show(entryAt(PurchaseBox, count));
    showBuyState();
}

void vehicleSelection::RightClick() {
    menus::buttonSound();
    ++count;
    engine::logInfo("cOUNT{}", count);
    // Past the end the index goes back and nothing is redrawn: with 5 rifles, 4 becomes 5 and
    // returns to 4. An empty list gives 0 rather than -1.
    if (count >= rifleCount()) {
        count = rifleCount() > 0 ? rifleCount() - 1 : 0;
        return;
    }
    stepTo(count - 1);
}

void vehicleSelection::LeftCLick() {
    menus::buttonSound();
    --count;
    engine::logInfo("cOUNT{}", count);
    if (count < 0) {
        count = 0;
        showBuyState();
        return;
    }
    stepTo(count + 1);
}

void vehicleSelection::GetCount(int NUM) {
    // Checked before count is touched, so a bad index leaves the current view as it was.
    if (NUM < 0 || NUM >= rifleCount()) {
        engine::logError("vehicleSelection on {}: no rifle {} ({} rifles)", gameObject().path(), NUM, rifleCount());
        return;
    }
    count = NUM;
    show(entryAt(Players, NUM));
    for (int i = 0; i < rifleCount(); ++i) {
        const bool viewed = i == count;
        menus::setText(menus::labelIn(childOf(entryAt(Guns, i), 0)),
                       viewed ? std::string("Equiped") : entryAt(GunsNames, i));
        setShown(childOf(entryAt(Guns, i), 1), viewed);
        setShown(entryAt(Stats, i), viewed);
    }
    // The previously viewed rifle is no longer known once count is overwritten, so all boxes are
    // closed before one may open.
    for (auto& box : PurchaseBox) hide(box);
    if (isOwned(count)) {
        show(play);
    } else {
        hide(play);
        show(entryAt(PurchaseBox, count));
    }
}

void vehicleSelection::PurchaseCar(int no) {
    menus::buttonSound();
    if (no < 0 || no >= static_cast<int>(Prices.size())) {
        engine::logError("vehicleSelection on {}: no price for rifle {} ({} prices)", gameObject().path(), no,
                         Prices.size());
        return;
    }
    const int balance = GameManager::Instance().GetCoins();
    const int price = Prices[static_cast<size_t>(no)];
    // A balance equal to the price is enough: 500 coins against a price of 500 buys the rifle and
    // leaves 0.
    if (balance < price) {
        show(Nomoney);
        invoke("DeActive", 0.5f);
        return;
    }
    prefs().setInt(SavedKeys::Coins, balance - price);
    prefs().setInt(SavedKeys::weaponOwned(no), 1);
    hide(entryAt(PurchaseBox, count));
    show(play);
}

void vehicleSelection::PlayClick() {
    menus::buttonSound();
    prefs().setInt(SavedKeys::Weapons, count);
    hide(MainMenu);
}

void vehicleSelection::DeActive() { hide(Nomoney); }

void vehicleSelection::update() {
    menus::setText(GunNAME, entryAt(GunsNames, count));
    menus::setText(coin, count == 0 ? std::string("Owned") : std::to_string(entryAt(Prices, count)));
    setShown(Left, count > 0);
    // With 5 rifles Right disappears at index 4; with none, 0 < -1 is false and both arrows stay
    // hidden.
    setShown(Right, count < rifleCount() - 1);
}

} // namespace game

#pragma once
// A generic buy-and-view selector over a list of Buyable_Items, with ownership saved under its key
// prefix followed by the item index ("Weapon3"). After a purchase attempt it shows a message line
// for DelayTime seconds of game time.
//
// The viewed index currentChar is one integer for the whole process, shared by every selector and
// kept across scene changes.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"
#include "game/menus/Buyable_Items.h"
#include "game/state/SavedKeys.h"

namespace game {

class Item_Selecter : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using LabelRef = engine::Ref<engine::Label>;

    Item_Selecter();

    // Scene-set.
    LabelRef ItemName_Text;
    LabelRef IteBuyInfo_Text; // the message line; its object is hidden while no message shows
    LabelRef CurrentCoins_Text;
    LabelRef GunPrice_Text;
    float DelayTime = 1;      // seconds, game clock
    std::string keyPrefix = std::string(SavedKeys::WeaponItem);
    bool isUsingDetailPanel = false;
    bool isShowItemPrice = false;
    bool isShowItemName = false;
    ObjectRef BuyButton;      // shown while the viewed item is not owned
    ObjectRef SelectButton;   // shown while it is
    std::vector<Buyable_Items> Items;

    // Run-time state.
    std::vector<ObjectRef> chars; // the item models, filled from Items on enabling
    int lastindex = 0;            // the index viewed before the last step
    static int currentChar;

    void ViewPreviousCharacter();
    void ViewNextCharacter();
    void BuyItem();
    void ShowItemName();
    void ShowItemPrice();
    void showDetailPanel();

    std::string ownershipKey(int item) const { return SavedKeys::prefixed(keyPrefix, item); }

protected:
    void onEnable() override;

private:
    void refresh();
    void showMessage(std::string text);
    engine::Routine messageRoutine(std::string text);
    Buyable_Items* viewed();
};

} // namespace game

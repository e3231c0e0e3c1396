/*
 * Steps through a list of items one at a time, showing the viewed item's model and, where switched
 * on, its name, price and detail panel, and buys it with coins. Enabling prepares everything: it
 * clamps the shared index, copies the models into chars and reads ownership from the saved keys
 * into isBought. The step methods then move currentChar, swap the models and call refresh. BuyItem
 * records ownership in both isBought and the saved key, so the display and the next enabling
 * agree.
 */
#include "game/menus/Item_Selecter.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "game/menus/MenuSupport.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

using menus::entryAt;
using menus::setText;

int Item_Selecter::currentChar = 0;

Item_Selecter::Item_Selecter() {
    registerOp("ViewPreviousCharacter", [this] { ViewPreviousCharacter(); });
    registerOp("ViewNextCharacter", [this] { ViewNextCharacter(); });
    registerOp("BuyItem", [this] { BuyItem(); });
    registerOp("ShowItemName", [this] { ShowItemName(); });
    registerOp("ShowItemPrice", [this] { ShowItemPrice(); });
    registerOp("showDetailPanel", [this] { showDetailPanel(); });
}

// Null when the list is empty or the index is outside it, so callers test the result. The pointer
// goes into Items and must not outlive a change to that vector.
Buyable_Items* Item_Selecter::viewed() {
    if (currentChar < 0 || currentChar >= static_cast<int>(Items.size())) return nullptr;
    return &Items[static_cast<size_t>(currentChar)];
}

void Item_Selecter::onEnable() {
    // The message wait counts game time, so a time scale of 0 left over from a pause would keep
    // the line on screen.
    engine().clock().setTimeScale(1);
    // The index is shared with selectors of other lengths: bring it into this one's range.
    if (!Items.empty()) currentChar = std::clamp(currentChar, 0, static_cast<int>(Items.size()) - 1);
    // The first item is the free one; only it is granted without buying.
    if (!Items.empty() && prefs().getInt(ownershipKey(0), 0) == 0) prefs().setInt(ownershipKey(0), 1);

    // Enabling can happen repeatedly; without the clear, the models would be appended again and
    // stepping could run past Items.
    chars.clear();
    for (const Buyable_Items& item : Items) chars.push_back(item.Item);
    setText(CurrentCoins_Text, std::to_string(GameManager::Instance().GetCoins()));
    // Read after the grant above, so item 0 comes out owned on a first run too.
    for (int i = 0; i < static_cast<int>(Items.size()); ++i)
        Items[static_cast<size_t>(i)].isBought = prefs().getInt(ownershipKey(i), 0) > 0;
    show(entryAt(chars, currentChar));
    refresh();
}

void Item_Selecter::refresh() {
    if (isShowItemName) ShowItemName();
    if (isShowItemPrice) ShowItemPrice();
    if (isUsingDetailPanel) showDetailPanel();
}

void Item_Selecter::ShowItemName() {
    if (Buyable_Items* item = viewed()) setText(ItemName_Text, item->Item_Name);
}

void Item_Selecter::ShowItemPrice() {
    Buyable_Items* item = viewed();
    if (!item) return;
    setText(GunPrice_Text, std::to_string(item->Price));
    setShown(BuyButton, !item->isBought);
    setShown(SelectButton, item->isBought);
}

void Item_Selecter::showDetailPanel() {
    // Hiding comes before showing because both indices can be equal, as at the end of the list;
    // the panel then stays visible.
    if (lastindex >= 0 && lastindex < static_cast<int>(Items.size()))
        hide(Items[static_cast<size_t>(lastindex)].ItemDetailPanel);
    if (Buyable_Items* item = viewed()) show(item->ItemDetailPanel);
}

void Item_Selecter::ViewNextCharacter() {
    if (chars.empty()) return;
    lastindex = currentChar;
    // Stops at the end without wrapping: with 3 items at index 2, min(3, 2) stays 2, and the same
    // model is hidden and then shown again.
    currentChar = std::min(currentChar + 1, static_cast<int>(chars.size()) - 1);
    hide(entryAt(chars, lastindex));
    show(entryAt(chars, currentChar));
    refresh();
}

void Item_Selecter::ViewPreviousCharacter() {
    if (chars.empty()) return;
    lastindex = currentChar;
    hide(entryAt(chars, currentChar));
    currentChar = std::max(currentChar - 1, 0);
    show(entryAt(chars, currentChar));
    refresh();
}

void Item_Selecter::BuyItem() {
    Buyable_Items* item = viewed();
    if (!item) return;
    GameManager& gm = GameManager::Instance();
    if (gm.GetCoins() < item->Price) {
        showMessage("You don't have enought coins");
        return;
    }
    item->isBought = true;
    prefs().setInt(ownershipKey(currentChar), 1);
    gm.SetCoins(-item->Price);
    setText(CurrentCoins_Text, std::to_string(gm.GetCoins()));
    showMessage("You bought Successfully");
    hide(BuyButton);
    show(SelectButton);
}

void Item_Selecter::showMessage(std::string text) { startRoutine(messageRoutine(std::move(text)), "message"); }

// An earlier message still running is not stopped: it clears the line when its own wait ends.
engine::Routine Item_Selecter::messageRoutine(std::string text) {
    // With no label there is nothing to show or wait for. The text is a by-value parameter, so it
    // lives in the routine itself.
    engine::Label* line = IteBuyInfo_Text.get();
    if (!line) co_return;
    line->setText(std::move(text));
    show(engine::Ref<engine::GameObject>(line->gameObject()));
    co_await engine::seconds(DelayTime);
    // The label is looked up again because it may have gone away during the wait.
    if (engine::Label* l = IteBuyInfo_Text.get()) {
        l->setText({});
        hide(engine::Ref<engine::GameObject>(l->gameObject()));
    }
}

} // namespace game

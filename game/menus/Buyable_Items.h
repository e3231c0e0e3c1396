#pragma once
// One item for sale in an Item_Selecter: a plain record, no behaviour.
#include <string>

#include "engine/core/Object.h"

namespace game {

struct Buyable_Items {
    engine::Ref<engine::GameObject> Item;            // the item's model
    std::string Item_Name;
    engine::Ref<engine::GameObject> ItemDetailPanel;
    int Price = 0;                                   // coins
    bool isBought = false;                           // refreshed from the saved keys on enabling
};

} // namespace game

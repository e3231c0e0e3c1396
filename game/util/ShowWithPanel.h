#pragma once
// Shows its objects while its own object is enabled (a camera or a stage that belongs to a panel)
// and hides them when it is disabled. Showing activates only an inactive object, hiding deactivates
// only an active one; empty references are skipped.
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class ShowWithPanel : public engine::Behaviour {
public:
    // Scene-set.
    std::vector<engine::Ref<engine::GameObject>> objects;

protected:
    void onEnable() override;
    void onDisable() override;
};

} // namespace game

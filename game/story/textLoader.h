#pragma once
// Shows one tip, chosen at random, when its object first comes on screen (a loading screen).
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class textLoader : public engine::Behaviour {
public:
    std::vector<std::string> textLr;          // the tips
    engine::Ref<engine::Label> LoadingText;   // where the tip shows

protected:
    void start() override;
};

} // namespace game

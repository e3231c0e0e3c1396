#pragma once
// Shows one dinosaur model out of Dinos. When enabled it shows the model of the highest unlocked
// level (Dinos[level - 1], the level counted from 1); later OnSpecficDino(no) calls show Dinos[no]
// (counted from 0). An index with no model shows none, with a log line.
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class ondino : public engine::Behaviour {
public:
    ondino();

    std::vector<engine::Ref<engine::GameObject>> Dinos;
    int num = 0;           // index last shown
    bool firstTime = true; // set again each time the object is enabled

    void OnSpecficDino(int no);

protected:
    void onEnable() override;

private:
    void showOnly(int index);
};

} // namespace game

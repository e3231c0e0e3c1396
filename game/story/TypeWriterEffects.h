#pragma once
// The level briefing: each time its panel opens it shows the running level's objective in full;
// the first time, it types the objective and, 2 s after that typing began, the reward text
// beside it (the two runs go on side by side).
#include "game/story/TypeWriter.h"

namespace game {

class TypeWriterEffects : public TypeWriter {
public:
    TypeWriterEffects();

    LabelRef LevelRewardText;
    std::vector<std::string> Levelsreward; // one reward text per level number

    // The "CallStart" routine: objective typing, 2 s, reward typing.
    engine::Routine CallStart();

protected:
    void onEnable() override;
    void start() override;
};

} // namespace game

#pragma once
// The level description of the level selection: when its panel opens it shows the entry at the
// running level at once and types the description of the newest unlocked level; picking a level
// types that one with PlayDescription. One description types at a time: a request while one is
// typing is ignored.
//
// Closing the panel (or a skip) ends the run, so the next description types when asked.
#include "game/story/TypeWriter.h"

namespace game {

class TypeWriterEffects2 : public TypeWriter {
public:
    TypeWriterEffects2();

    bool Writing = true; // no typing run of this component is in progress

    // Types entry `no` of LevelsDescription unless a run is in progress; an index with no entry
    // types nothing.
    void PlayDescription(int no);

protected:
    void onEnable() override;
    void runEnded() override { Writing = true; }
};

} // namespace game

#pragma once
// A briefing that types the running level's objective from its first letter every time its
// panel opens.
#include "game/story/TypeWriter.h"

namespace game {

class TypeWriterEffects1 : public TypeWriter {
protected:
    void onEnable() override;
};

} // namespace game

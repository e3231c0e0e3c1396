#pragma once
// While its own object is active, keeps DisObj switched off, every frame.
// A missing DisObj is reported once in the log and skipped.
#include "engine/core/Behaviour.h"

namespace game {

class DisableObject : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> DisObj;

protected:
    void update() override;

private:
    bool m_reported = false;
};

} // namespace game

#pragma once
// While its own object is active, keeps onOBJ switched on, every frame.
// A missing onOBJ is reported once in the log and skipped.
#include "engine/core/Behaviour.h"

namespace game {

class enableobject : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> onOBJ;

protected:
    void update() override;

private:
    bool m_reported = false;
};

} // namespace game

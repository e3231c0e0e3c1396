#pragma once
// The kill flash's own fade: each time its object is enabled the image's alpha starts at 0.85 and
// falls linearly to 0 over `seconds` of game time (it holds while the game clock is stopped), so the
// flash is clear by the time the camera faider hides it. The image's colour is otherwise kept.
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class FlashFade : public engine::Behaviour {
public:
    // Scene-set.
    engine::Ref<engine::Image> image;
    float seconds = 0.6f; // game seconds from bright to clear; values below 1 ms count as 1 ms

    static constexpr float kStartAlpha = 0.85f;

protected:
    void onEnable() override;
    void update() override;

private:
    float m_elapsed = 0;
};

} // namespace game

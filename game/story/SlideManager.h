#pragma once
// A slide show that steps every `TimeNext` seconds, cross-fading through black between slides;
// ListenForInput() lets keys step it too (the scene calls it while the show is on screen).
//
// The first step shows slide 0; after the last slide the show goes on at slide 1, so slide 0 is
// the show's title and is seen once. A show of one slide stays on it. Escape quits the game
// through the quit service.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class SlideManager : public engine::Behaviour {
public:
    SlideManager();

    std::vector<engine::Ref<engine::GameObject>> _slides;
    engine::Ref<engine::Image> _fadeSlide; // full-screen image the fades colour
    float _fadeDuration = 0.75f;           // seconds of one fade (game clock)
    float TIMER = 0;                       // seconds since the last automatic step
    std::vector<int> _nextSlideKeyCodes{100, 275, 32};   // D, Right Arrow, Space
    std::vector<int> _previousSlideKeyCodes{97, 276};    // A, Left Arrow
    int _currentSlide = -1;                // the slide shown; -1 before the first step
    bool _isTransitioning = false;         // a cross-fade is running
    float TimeNext = 2;                    // seconds between automatic steps

    void NextSlide();
    void PreviousSlide();
    // Polls the step keys and Escape once (this frame's presses).
    void ListenForInput();

    engine::Routine CrossFade();
    engine::Routine Fade(engine::Color target);

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;
    void update() override;
};

} // namespace game

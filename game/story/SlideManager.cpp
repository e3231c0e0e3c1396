/*
 * Steps through slides on a timer or by key, hiding each change behind a black image. A step only
 * moves the current index and starts a cross-fade; the fade darkens the screen, switches the slide
 * objects, then clears it. The index is read at the moment of the switch, not when the step was
 * made. A flag marks the running cross-fade and holds back the step keys meanwhile.
 */
#include "game/story/SlideManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/KeyCodes.h"
#include "engine/services/Services.h"

namespace game {

namespace {
constexpr engine::Color kOpaqueBlack{0, 0, 0, 1};
// Black with zero alpha, so blending to or from opaque black changes only the alpha.
constexpr engine::Color kClear{0, 0, 0, 0};

engine::Color blend(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool anyDown(const engine::Input& input, const std::vector<int>& codes) {
    return std::any_of(codes.begin(), codes.end(), [&](int code) {
        // Codes that map to no known key are skipped, so they never count as a press.
        const engine::Key key = engine::keyFromCode(code);
        return key != engine::Key::Unknown && input.keyDown(key);
    });
}
} // namespace

SlideManager::SlideManager() {
    registerOp("NextSlide", [this] { NextSlide(); });
    registerOp("PreviousSlide", [this] { PreviousSlide(); });
    registerOp("ListenForInput", [this] { ListenForInput(); });
}

void SlideManager::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "_fadeSlide", _fadeSlide);
    check.require(*this, "_slides", !_slides.empty());
}

void SlideManager::start() {
    // The screen starts black and stays so until the first step fades it out.
    if (engine::Image* fade = _fadeSlide.get()) fade->setColor(kOpaqueBlack);
}

void SlideManager::update() {
    TIMER += engine().clock().deltaTime();
    if (TIMER > TimeNext) {
        NextSlide();
        TIMER = 0;
    }
}

// With three slides the index runs -1, 0, 1, 2, 1, 2. The upper test also keeps a one-slide show
// at 0.
void SlideManager::NextSlide() {
    const int count = static_cast<int>(_slides.size());
    if (count == 0) return; // nothing to show
    // After the last slide the show goes on at slide 1; a one-slide show has no slide 1.
    if (_currentSlide >= count - 1)
        _currentSlide = count > 1 ? 1 : 0;
    else
        _currentSlide = std::max(_currentSlide + 1, 0);
    startRoutine(CrossFade(), "CrossFade");
}

void SlideManager::PreviousSlide() {
    if (_currentSlide <= 0) return; // at the first slide (or before the show began)
    // The clamp brings the index back into the list if the list has become shorter.
    _currentSlide = std::min(_currentSlide - 1, static_cast<int>(_slides.size()) - 1);
    startRoutine(CrossFade(), "CrossFade");
}

engine::Routine SlideManager::CrossFade() {
    _isTransitioning = true;
    co_await Fade(kOpaqueBlack);
    // Runs between the two fades, while the image covers the screen. Unset slots are passed over
    // but keep their number.
    for (size_t i = 0; i < _slides.size(); ++i)
        if (engine::GameObject* slide = _slides[i].get()) slide->setActive(static_cast<int>(i) == _currentSlide);
    co_await Fade(kClear);
    _isTransitioning = false;
}

engine::Routine SlideManager::Fade(engine::Color target) {
    engine::Image* image = _fadeSlide.get();
    // Starting from the image's present colour avoids a jump. On the first step the image is
    // already black, so the fade to black simply holds for its duration.
    const engine::Color from = image ? image->color() : target;
    float elapsed = 0;
    while (elapsed < _fadeDuration) {
        elapsed += engine().clock().deltaTime();
        // Capped at 1 so a long last frame lands exactly on the target. Halfway through a 0.75
        // second fade, at 0.375, t is 0.5.
        const float t = std::min(1.0f, elapsed / std::max(_fadeDuration, 1e-6f));
        if (engine::Image* fade = _fadeSlide.get()) fade->setColor(blend(from, target, t));
        co_await engine::nextFrame();
    }
}

void SlideManager::ListenForInput() {
    const engine::Input& input = engine().subsystem<engine::Input>();
    // Next is tested first and wins if both kinds of key go down in one frame. Escape is read
    // outside this test, so it works during a cross-fade too.
    if (!_isTransitioning) {
        if (anyDown(input, _nextSlideKeyCodes))
            NextSlide();
        else if (anyDown(input, _previousSlideKeyCodes))
            PreviousSlide();
    }
    if (input.keyDown(engine::Key::Escape)) engine().subsystem<engine::Services>().quit().requestQuit();
}

} // namespace game

/*
 * Turns mouse, keyboard and game-controller input into actions on the play screen, the look rig
 * and the zoom slider. Each frame update settles pausing first, then asks isHunting whether aiming
 * is allowed; only then do look, scope and fire run. Look adds degrees to the rig's target angles,
 * scope moves the zoom slider, and fire asks the play screen for a shot. The settings loaded in
 * start feed all three, and the held flags carry trigger and scope state from one frame to the
 * next.
 */
#include "game/shooting/DesktopControls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/hunt/PlayScreenController.h"
#include "game/hunt/gameHandler.h"
#include "game/menus/PlayerSettingsMenu.h"
#include "game/shooting/PlayerLook.h"
#include "game/util/Scene.h"

namespace game {

namespace {
constexpr float kTriggerOn = 0.5f;   // a trigger past this counts as pulled
// The gap between the two thresholds keeps a finger resting near one of them from firing
// repeatedly: readings of 0.6, 0.4, 0.55 make one pull, and 0.5 counts again only after a reading
// of 0.35 or less.
constexpr float kTriggerOff = 0.35f; // and back below this as released
bool open(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }

// Turns a trigger into a button with a little hysteresis; true on the pull.
bool pulled(float value, bool& held) {
    if (!held && value >= kTriggerOn) return held = true;
    if (held && value <= kTriggerOff) held = false;
    return false;
}
} // namespace

// HipCamera and Crosshairs are not required here; start skips whichever is missing.
void DesktopControls::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "Controller", Controller);
    check.require(*this, "PlayScreen", PlayScreen);
    check.require(*this, "Look", Look);
    check.require(*this, "ZoomSlider", ZoomSlider);
    check.require(*this, "FireButton", FireButton);
}

void DesktopControls::start() {
    settings = PlayerSettings::load(engine().prefs());
    applySettings(engine(), settings);
    scopeZoom = DefaultZoom;
    if (engine::Camera* cam = HipCamera.get()) cam->setFieldOfView(float(settings.fieldOfView));
    const engine::Color tint = crosshairColourValue(settings.crosshair);
    for (const auto& image : Crosshairs)
        if (engine::Image* i = image.get()) i->setColor(tint);
}

// update no longer runs once this is disabled, so the pointer is freed here or it would stay
// locked.
void DesktopControls::onDisable() { engine().subsystem<engine::Input>().setCursorLocked(false); }

bool DesktopControls::isPaused() const {
    const gameHandler* c = Controller.get();
    return c && open(c->PausePanel);
}

// Without a controller or a play screen the answer is no, which leaves the pointer free. The
// bullet camera counts as not hunting, so aiming is suspended while it is active.
bool DesktopControls::isHunting() const {
    const gameHandler* c = Controller.get();
    const PlayScreenController* screen = PlayScreen.get();
    if (!c || !screen) return false;
    return gameHandler::ObjDone && !c->isComleted && !open(c->LevelFail) && screen->IsGameStarted &&
           !screen->BulletCamActive && open(c->AfterObj) && !open(c->DialougePanel);
}

bool DesktopControls::isScoped() const {
    const PlayScreenController* screen = PlayScreen.get();
    return screen && screen->ZoomCam && screen->ZoomCam->enabled();
}

// The ratio of tangents keeps a target's movement across the screen about equal at different
// magnifications. With a hip view of 60 degrees, a targetZoom of 10 and a scoped sensitivity of
// 100, tan 5 / tan 30 gives about 0.15 of the hip view's turn.
float DesktopControls::lookScale() const {
    if (!isScoped()) return 1;
    const float hip = glm::radians(float(settings.fieldOfView) * 0.5f);
    // targetZoom is a full field of view in degrees; the clamp keeps its half below 90, where the
    // tangent has no finite value, and above 0, where the look would stand still.
    const float scoped = glm::radians(std::clamp(PlayScreen->targetZoom, 1.0f, 179.0f) * 0.5f);
    return std::tan(scoped) / std::tan(hip) * float(settings.scopedSensitivity) / 100.0f;
}

void DesktopControls::update() {
    engine::Input& input = engine().subsystem<engine::Input>();
    pause(input);
    const bool hunting = isHunting();
    // The pointer is locked only where the mouse is a mouse; a touch screen keeps its cursor.
    input.setCursorLocked(hunting && input.settings().mouseActsAsTouch);
    if (!hunting) {
        // This can clear the flag but not set it, so a trigger held since before the hunt was
        // interrupted does not fire again when it goes on.
        m_triggerFire = m_triggerFire && input.gamepadAxis(engine::GamepadAxis::RightTrigger) > kTriggerOff;
        return;
    }
    look(input);
    scope(input);
    fire(input);
}

void DesktopControls::look(const engine::Input& input) {
    PlayerLook* rig = Look.get();
    if (!rig || rig->DontMove) return;
    const float scale = lookScale();
    const float invert = settings.invertY ? -1.0f : 1.0f;
    float yaw = 0, pitch = 0;
    if (input.cursorLocked()) {
        // Window pixels grow downwards, and a positive pitch looks down: moving the mouse down
        // looks down.
        const engine::Vec2 d = input.mouseDelta();
        // Mouse counts are already a distance, so no frame time enters: 100 counts at 0.12 and a
        // sensitivity of 100 turn 12 degrees at the hip view.
        const float k = MouseDegreesPerCount * float(settings.lookSensitivity) / 100.0f * scale;
        yaw += d.x * k;
        pitch += d.y * k * invert;
    }
    const engine::Vec2 stick{input.gamepadAxis(engine::GamepadAxis::RightX), input.gamepadAxis(engine::GamepadAxis::RightY)};
    const float tilt = glm::length(stick);
    if (tilt > StickDeadZone) {
        // The tilt is rescaled to start from 0 at the edge of the dead zone, which avoids a jump
        // there. With the default tuning a tilt of 0.575 is halfway, 0.5 squared is 0.25, and the
        // turn is 45 degrees per second. The min holds a diagonal tilt longer than 1 to full
        // speed.
        const float response = std::pow(std::min(1.0f, (tilt - StickDeadZone) / (1 - StickDeadZone)), StickExponent);
        const float degrees = StickDegreesPerSecond * response * float(settings.lookSensitivity) / 100.0f * scale *
                              engine().clock().unscaledDeltaTime();
        const engine::Vec2 direction = stick / tilt;
        yaw += direction.x * degrees;
        pitch += -direction.y * degrees * invert; // stick up (+y) looks up
    }
    // Only the targets move here; PlayerLook clamps them to its limits and eases the view towards
    // them.
    rig->PlayerYTargetAngle += yaw;
    rig->PlayerXTargetAngle += pitch;
}

void DesktopControls::setScope(bool on) {
    engine::Slider* slider = ZoomSlider.get();
    if (!slider) return;
    // The slider's minimum stands for a lowered scope.
    slider->setValue(on ? scopeZoom : slider->minValue());
}

void DesktopControls::scope(const engine::Input& input) {
    using engine::Key;
    const Key key = settings.key(PlayerAction::Scope);
    const bool shift = key == Key::LeftShift || key == Key::RightShift;
    // A binding to one Shift key accepts the other as well.
    const bool keyHeld = input.key(key) || (shift && (input.key(Key::LeftShift) || input.key(Key::RightShift)));
    const bool trigger = input.gamepadAxis(engine::GamepadAxis::LeftTrigger) >= kTriggerOn;
    const bool held = keyHeld || trigger || (input.cursorLocked() && input.mouseButton(engine::MouseButton::Right));
    // The sources are merged before the edges are taken, so adding the trigger to a held key is no
    // new press. scope does not run outside a hunt; a release made then is noticed on the next
    // hunting frame.
    const bool pressedNow = held && !m_scopeSourceHeld;
    const bool releasedNow = !held && m_scopeSourceHeld;
    m_scopeSourceHeld = held;
    if (settings.scopeToggle) {
        if (pressedNow) {
            // Toggles from what the zoom camera shows, not from the last wish, so a scope raised
            // or lowered by other means still flips on the first press.
            m_scopeWanted = !isScoped();
            setScope(m_scopeWanted);
        }
    } else {
        if (pressedNow) setScope(m_scopeWanted = true);
        if (releasedNow) setScope(m_scopeWanted = false);
    }

    // Zoom steps, in the scope or ready for it.
    int steps = 0;
    if (input.mouseWheel() > 0 || input.keyDown(settings.key(PlayerAction::ZoomIn)) ||
        input.gamepadButtonDown(engine::GamepadButton::RightShoulder))
        steps += 1;
    if (input.mouseWheel() < 0 || input.keyDown(settings.key(PlayerAction::ZoomOut)) ||
        input.gamepadButtonDown(engine::GamepadButton::LeftShoulder))
        steps -= 1;
    engine::Slider* slider = ZoomSlider.get();
    if (steps != 0 && slider) {
        // The lower bound stays one step above the minimum, because writing the minimum would
        // lower the scope. On a slider from 0 to 5, scopeZoom runs from 0.5 to 5. The slider's
        // range must span at least one step for std::clamp.
        scopeZoom = std::clamp(scopeZoom + ZoomStep * float(steps), slider->minValue() + ZoomStep, slider->maxValue());
        if (isScoped() || m_scopeWanted) setScope(m_scopeWanted = true);
    }

    // A shot puts the scope away; while it is still wanted it comes back once the rifle is
    // ready again.
    const engine::Button* button = FireButton ? FireButton->getComponent<engine::Button>() : nullptr;
    if (m_scopeWanted && !isScoped() && !PlayScreenController::OFFZoom && button && button->interactable()) setScope(true);
}

void DesktopControls::fire(const engine::Input& input) {
    // The trigger is read every frame, so its pull is seen only once.
    const bool trigger = pulled(input.gamepadAxis(engine::GamepadAxis::RightTrigger), m_triggerFire);
    const bool pressed = trigger || input.keyDown(settings.key(PlayerAction::Fire)) ||
                         (input.cursorLocked() && input.mouseButtonDown(engine::MouseButton::Left));
    if (!pressed) return;
    // The fire button's block through the reload holds for every way of firing.
    const engine::Button* button = FireButton && FireButton->activeInHierarchy() ? FireButton->getComponent<engine::Button>() : nullptr;
    // A press refused here is dropped, not queued; a trigger has to be let go and pulled again.
    if (!button || !button->interactable()) return;
    if (PlayScreenController* screen = PlayScreen.get()) screen->AttemptShoot();
}

void DesktopControls::pauseHunt() {
    if (gameHandler* c = Controller.get()) c->Pause();
    if (PlayScreenController* screen = PlayScreen.get()) screen->PauseMenu();
}

void DesktopControls::resumeHunt() {
    if (gameHandler* c = Controller.get()) c->Resume();
    if (PlayScreenController* screen = PlayScreen.get()) screen->Resume();
}

void DesktopControls::pause(const engine::Input& input) {
    const bool pauseKey = input.keyDown(settings.key(PlayerAction::Pause)) ||
                          input.gamepadButtonDown(engine::GamepadButton::Start);
    if (isPaused()) {
        if (pauseKey || input.gamepadButtonDown(engine::GamepadButton::East)) resumeHunt();
        return;
    }
    // Losing focus can pause but not resume, and the return above keeps one key press from doing
    // both.
    if (isHunting() && (pauseKey || input.focusLost())) pauseHunt();
}

} // namespace game

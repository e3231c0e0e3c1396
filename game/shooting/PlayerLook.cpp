/*
 * Turns its object towards a pair of target angles that several inputs add to: the movement axes
 * and touch drags here, and DesktopControls from outside. Each update gathers input, clamps the
 * targets to the level's limits, then eases the rotation part of the way there. The angles are
 * relative to the pose recorded in start, so start has to run before the first update.
 */
#include "game/shooting/PlayerLook.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/hunt/PlayScreenController.h"
#include "game/shooting/PlayerLookLimit.h"

namespace game {

namespace {
constexpr float kAxisDegreesPerSecond = 10;
constexpr float kTouchDegreesPerPixelSecond = 30;
constexpr float kTurnRate = 3;          // fraction of the way to the target per real second
constexpr float kZoomStripFraction = 0.1f;

// Normalised linear interpolation along the shorter arc.
engine::Quat nlerp(engine::Quat from, engine::Quat to, float t) {
    // A quaternion and its negative are the same rotation; flipping the sign on a negative dot
    // product avoids blending the long way round.
    if (glm::dot(from, to) < 0) to = -to;
    return glm::normalize(from * (1 - t) + to * t);
}

// Keeps `v` within lo..hi; a limit pair given the wrong way round holds the value at `lo`
// rather than being undefined.
float clampTo(float v, float lo, float hi) { return std::min(std::max(v, lo), std::max(lo, hi)); }
} // namespace

PlayerLook::PlayerLook() {
    registerOp("LockMove", [this](int p) { LockMove(p != 0); });
}

void PlayerLook::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "PlayScreenCtrl", PlayScreenCtrl);
    check.require(*this, "ZoomSlider", ZoomSlider);
}

// Keeps the limit once found. update calls this each frame, so a limit that appears later is still
// picked up, while the warning is logged once.
bool PlayerLook::findLimit() {
    if (PlayerLimit) return true;
    if (engine::GameObject* pos = engine().findWithTag("PlayerPos")) PlayerLimit = pos->getComponent<PlayerLookLimit>();
    if (!PlayerLimit && !m_warnedLimit) {
        engine::logWarning("PlayerLook on '{}': no PlayerLookLimit on an active object tagged \"PlayerPos\"; the look is "
                   "not limited until one appears",
                   gameObject().path());
        m_warnedLimit = true;
    }
    return static_cast<bool>(PlayerLimit);
}

void PlayerLook::start() {
    const engine::Vec3 euler = transform().eulerAngles();
    OffsetX = euler.x;
    OffsetY = euler.y;
    findLimit();
}

// Higher zoom gives a slower look: a full axis turns 10 degrees per second at a zoom of 1 and 2
// degrees at a zoom of 5.
float PlayerLook::zoomDivisor() {
    const float z = ZoomSlider ? ZoomSlider->value() : 1.0f;
    if (std::isfinite(z) && z > 1e-4f) return z;
    // A zero (or missing) zoom would make the sensitivity infinite; aim as without zoom.
    if (!m_warnedZoom) {
        engine::logWarning("PlayerLook on '{}': zoom slider value {} cannot divide the sensitivity; using 1",
                   gameObject().path(), z);
        m_warnedZoom = true;
    }
    return 1.0f;
}

void PlayerLook::update() {
    PlayScreenController* screen = PlayScreenCtrl.get();
    // Leaving here also skips the easing, so the view stops where it is, short of its target or
    // not.
    if (!screen || !screen->IsGameStarted || DontMove) return;

    const engine::Clock& clock = engine().clock();
    const float z = zoomDivisor();
    const engine::Input& input = engine().subsystem<engine::Input>();

    const float horizontal = input.axisRaw(engine::Input::kHorizontal);
    const float vertical = input.axisRaw(engine::Input::kVertical);
    if (horizontal != 0 || vertical != 0) {
        PlayerYTargetAngle += horizontal * kAxisDegreesPerSecond * clock.deltaTime() / z;
        PlayerXTargetAngle += vertical * -kAxisDegreesPerSecond * clock.deltaTime() / z;
    }

    const float real = clock.unscaledDeltaTime();
    const float stripRight = kZoomStripFraction * input.screenSize().x;
    for (const engine::Touch& touch : input.touches()) {
        // A finger that lands in the left tenth of the screen, below x = 100 on a width of 1000,
        // belongs to the zoom control. Its id is remembered so that it does not turn the view even
        // after sliding out of the strip.
        if (touch.phase == engine::TouchPhase::Began && touch.position.x < stripRight) ZoomTouchId = touch.fingerId;
        if (touch.phase == engine::TouchPhase::Moved && touch.fingerId != ZoomTouchId) {
            // Window pixels grow downwards; the look's vertical sense is upwards.
            const float upwards = -touch.deltaPosition.y;
            // With a zoom of 1 and a frame of 0.02 seconds, a drag of 10 pixels turns 6 degrees.
            PlayerYTargetAngle += touch.deltaPosition.x * kTouchDegreesPerPixelSecond * real / z;
            PlayerXTargetAngle += upwards * -kTouchDegreesPerPixelSecond * real / z;
        }
        if ((touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) &&
            touch.fingerId == ZoomTouchId)
            ZoomTouchId = kNoTouch;
    }

    if (findLimit()) {
        const PlayerLookLimit& limit = *PlayerLimit;
        // Clamping the targets themselves discards any excess, so reversing at a limit responds at
        // once. With left 30 and right 45 the yaw stays within -30 to 45 of the starting pose.
        PlayerYTargetAngle = clampTo(PlayerYTargetAngle, float(-limit.left), float(limit.right));
        PlayerXTargetAngle = clampTo(PlayerXTargetAngle, float(-limit.up), float(limit.down));
    }

    const engine::Quat target =
        engine::quatFromEulerDegrees({PlayerXTargetAngle + OffsetX, PlayerYTargetAngle + OffsetY, 0});
    // A frame of 0.02 seconds covers about 6% of the remaining way; the clamp keeps a frame longer
    // than a third of a second from overshooting.
    transform().setRotation(nlerp(transform().rotation(), target, std::clamp(real * kTurnRate, 0.0f, 1.0f)));
}

} // namespace game

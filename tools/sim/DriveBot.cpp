/*
 * Plays the drive to the stand through simulated input: walk to the pickup, get in, drive to the
 * parking place, stop and get out. Each step reads the scene, sets the keys it wants held and
 * advances the driver by frames, until its goal is met or its time runs out. The steps share the
 * record of held keys, so one step can hand its keys on to the next. A failed step releases the
 * keys and leaves its reason in the note.
 */
#include "tools/sim/DriveBot.h"

#include <cmath>

#include <fmt/format.h>

#include "content/scenes/HuntVehicle.h"
#include "engine/core/Log.h"
#include "game/driving/car.h"
#include "game/state/GameManager.h"

namespace sim {

using engine::GameObject;
using engine::Key;
using engine::Vec3;

namespace {
// Skips destroyed and inactive objects, so finding a button or a control here also means that it
// is currently shown.
GameObject* findActive(engine::Engine& e, std::string_view name) {
    for (GameObject* o : e.activeScene().allObjects())
        if (!o->isDestroyed() && o->activeInHierarchy() && o->name() == name) return o;
    return nullptr;
}
constexpr float kFrame = 1.0f / 60;
} // namespace

// Returns false so that a step can end with "return fail(...)" or "condition || fail(...)".
bool DriveBot::fail(std::string why) {
    releaseAll();
    m_note = std::move(why);
    return false;
}

// Sends an event only when the state changes, so callers can repeat their wish each frame. Keys
// must go through here, or the record no longer matches the input and a release may be skipped.
void DriveBot::hold(Key key, bool down) {
    bool& held = m_held[static_cast<int>(key)];
    if (held == down) return;
    held = down;
    m_driver.engine().subsystem<engine::Input>().pushKey(key, down);
}

void DriveBot::releaseAll() {
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        if (m_held[k]) hold(static_cast<Key>(k), false);
}

bool DriveBot::hasDrive() const {
    return findActive(m_driver.engine(), content::drive::kWalkControls) && !game::GameManager::Instance().IsSniperControls;
}

game::car* DriveBot::vehicle() const {
    GameObject* pickup = findActive(m_driver.engine(), content::drive::kPickup);
    return pickup ? pickup->getComponent<game::car>() : nullptr;
}

void DriveBot::steerToward(Vec3 from, Vec3 forward, Vec3 target, float deadDegrees) {
    const Vec3 to = target - from;
    // Signed angle on the ground plane; height is ignored. With forward (0, 0, 1) and the target
    // towards (1, 0, 0) it is atan2(-1, 0), or -90 degrees, so D is held. Inside the dead band
    // neither key is held, which keeps the heading from swinging from side to side.
    const float angle = glm::degrees(std::atan2(forward.x * to.z - forward.z * to.x, forward.x * to.x + forward.z * to.z));
    // A positive angle: the target lies to the left (steering and turning are positive to the right).
    hold(Key::A, angle > deadDegrees);
    hold(Key::D, angle < -deadDegrees);
}

// Arrival is judged by the drive button appearing, not by distance. The two frames after the
// release let the game run with the keys up before the button is tapped.
bool DriveBot::walkToPickup(float maxSeconds) {
    engine::Engine& e = m_driver.engine();
    GameObject* player = e.findWithTag("Player");
    GameObject* pickup = findActive(e, content::drive::kPickup);
    if (!player || !pickup) return fail("no hunter or no pickup to walk to");
    for (float t = 0; t < maxSeconds; t += kFrame) {
        if (findActive(e, content::drive::kDriveButton)) {
            releaseAll();
            m_driver.frames(2);
            return true;
        }
        steerToward(player->transform().position(), player->transform().forward(), pickup->transform().position(), 4);
        hold(Key::W, true);
        m_driver.frames(1);
    }
    return fail("never reached the pickup");
}

bool DriveBot::getIn() {
    if (!m_driver.tapNamed(content::drive::kDriveButton)) return fail("no drive button");
    return game::GameManager::Instance().IsSniperControls || fail("the drive button did not put the hunter at the wheel");
}

// On success the keys stay as they were, so a following leg carries on smoothly; the caller must
// end with stop(). The metres add up the path travelled, frame by frame, over all calls.
bool DriveBot::driveTo(Vec3 target, float within, float cruiseKmh, float maxSeconds) {
    game::car* c = vehicle();
    if (!c) return fail("no pickup to drive");
    engine::Transform& t = c->transform();
    Vec3 last = t.position();
    for (float s = 0; s < maxSeconds; s += kFrame) {
        const Vec3 at = t.position();
        m_metres += glm::length(at - last);
        last = at;
        const Vec3 to = target - at;
        if (std::hypot(to.x, to.z) < within) return true;
        steerToward(at, t.forward(), target, 1.5f);
        // Throttle below the cruising speed, the hand brake well above it.
        hold(Key::W, c->speed < cruiseKmh);
        // Between the two limits the car coasts, so throttle and brake never alternate around one
        // speed. At a cruise of 15, a car arriving at 45 brakes until it is down to 19, and the
        // throttle returns below 15.
        hold(Key::Space, c->speed > cruiseKmh + 4);
        hold(Key::S, false);
        m_driver.frames(1);
    }
    return fail(fmt::format("did not reach the point in time ({:.1f} m short)", glm::length(target - t.position())));
}

bool DriveBot::stop(float maxSeconds) {
    game::car* c = vehicle();
    if (!c) return fail("no pickup to stop");
    hold(Key::W, false);
    hold(Key::S, false);
    hold(Key::A, false);
    hold(Key::D, false);
    // The brake is held until the speed is under 0.5, then released, and 30 more frames pass
    // before the next step.
    for (float s = 0; s < maxSeconds; s += kFrame) {
        if (c->speed < 0.5f) {
            hold(Key::Space, false);
            m_driver.frames(30);
            return true;
        }
        hold(Key::Space, true);
        m_driver.frames(1);
    }
    return fail("could not stop");
}

bool DriveBot::getOut() {
    engine::Engine& e = m_driver.engine();
    // Waits up to 120 frames for the button; if it has not appeared by then, the tap below decides
    // the failure.
    for (int n = 0; n < 120 && !findActive(e, content::drive::kGetOutButton); ++n) m_driver.frames(1);
    if (!m_driver.tapNamed(content::drive::kGetOutButton)) {
        GameObject* zone = e.find(content::drive::kParkingZone);
        game::car* c = vehicle();
        // A missing pickup or parking place is reported as 0 0 0.
        const Vec3 a = c ? c->transform().position() : Vec3(0), b = zone ? zone->transform().position() : Vec3(0);
        return fail(fmt::format("no get-out button at the stand (pickup at {:.1f} {:.1f} {:.1f}, parking at {:.1f} {:.1f} {:.1f})", a.x, a.y,
                                a.z, b.x, b.y, b.z));
    }
    return !game::GameManager::Instance().IsSniperControls || fail("the hunter is still at the wheel");
}

bool DriveBot::driveToStand() {
    engine::Engine& e = m_driver.engine();
    GameObject* parking = e.find(content::drive::kParkingZone);
    if (!parking) return fail("no parking place");
    // No fail() here: the step that failed has already released the keys and written the note.
    if (!walkToPickup() || !getIn()) return false;
    // Straight for the parking place; slower for the last stretch so it stops inside it.
    const Vec3 target = parking->transform().position();
    // The first leg ends 40 from the target, which leaves room to slow from 45 to 15 before the
    // 2.5 radius of the second.
    if (!driveTo(target, 40, 45)) return false;
    if (!driveTo(target, 2.5f, 15)) return false;
    return stop() && getOut();
}

} // namespace sim

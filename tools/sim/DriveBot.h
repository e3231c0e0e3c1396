#pragma once
// Drives the hunt's pickup as a player would, through keys and taps only: walks the hunter to the
// pickup (W and A/D), taps DRIVE, steers for a point with A/D while holding a cruising speed with
// W, brakes with Space, and taps GET OUT at the stand.
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "tools/sim/HuntDriver.h"

namespace game {
class car;
}

namespace sim {

class DriveBot {
public:
    explicit DriveBot(HuntDriver& driver) : m_driver(driver) {}
    ~DriveBot() { releaseAll(); }

    // The running level has a drive that has not been made yet (the hunter is on foot).
    bool hasDrive() const;
    game::car* vehicle() const;

    bool walkToPickup(float maxSeconds = 30);
    bool getIn();
    // Drives toward `target` (world x/z) at about `cruiseKmh` until within `within` metres.
    bool driveTo(engine::Vec3 target, float within, float cruiseKmh, float maxSeconds = 60);
    // Brakes to a standstill (the parking brake then holds it).
    bool stop(float maxSeconds = 20);
    bool getOut();
    // The whole drive: walk, get in, drive to the parking place, stop, get out.
    bool driveToStand();

    // Keys held down through the input model.
    void hold(engine::Key key, bool down);
    void releaseAll();

    float metresDriven() const { return m_metres; }
    const std::string& note() const { return m_note; }

private:
    bool fail(std::string why);
    void steerToward(engine::Vec3 from, engine::Vec3 forward, engine::Vec3 target, float deadDegrees);
    HuntDriver& m_driver;
    bool m_held[static_cast<int>(engine::Key::Count)] = {};
    float m_metres = 0;
    std::string m_note;
};

} // namespace sim

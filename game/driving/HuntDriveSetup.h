#pragma once
// Sets the running level's drive up when the hunt scene starts: the pickup at its trailhead, the
// hunter on foot beside it, the parking zone and the stand where he gets out. Where the level has
// no drive (or the player owns no vehicle, `vehicle` < 0, or the level has no stand) the pickup and
// its widgets are hidden, the walk and the control switch stay off, and the hunt starts on the
// stand as usual.
//
// A drive opens on foot whatever mode the last scene ended in. The pickup is dropped 5 cm above
// the ground, free (not kinematic) and on its parking brake (the rear wheels, all four on a
// four-wheel drive), so it settles onto its springs while the hunt opens. The rifle's look is
// locked until `ArriveAtStand`, which takes the stand's bearings.
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/driving/DriveRoute.h"

namespace game {

class HunterWalk;
class PlayerLook;
class PlayersControles;

class HuntDriveSetup : public engine::Behaviour {
public:
    HuntDriveSetup();

    // Scene-set.
    std::vector<DriveRoute> drives; // the levels with a drive
    int vehicle = -1;               // the vehicle built into the scene, -1 for none
    engine::Ref<engine::GameObject> pickup, parkingZone, walkControls, driveButton, getOutButton, parkingMarker;
    engine::Ref<PlayersControles> controls;
    engine::Ref<HunterWalk> walk;
    engine::Ref<PlayerLook> look;
    engine::Ref<engine::GameObject> player;
    std::vector<engine::Ref<engine::GameObject>> spawns; // the stands, by level number
    // Layers (0..31, -1 for none). The hunter's layer never sets off the parking zone's, and the
    // animals' bodies (on the hunter's layer) and hit zones neither push the pickup's nor carry it.
    int zoneLayer = -1;
    int vehicleLayer = -1;
    int hunterLayer = -1;
    int hitZoneLayer = -1;

    // Whether the running level is driven.
    bool driving() const { return m_drive; }

    // The hunter has stepped out at his stand: the walk is over and the rifle's look takes the
    // stand's bearings. Once per level, and only on a driven level.
    void ArriveAtStand();

protected:
    void start() override;

private:
    bool m_drive = false;
    bool m_arrived = false;
};

} // namespace game

#include "game/driving/HuntDriveSetup.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Terrain.h"
#include "game/driving/HunterWalk.h"
#include "game/driving/PlayersControles.h"
#include "game/driving/car.h"
#include "game/shooting/PlayerLook.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

HuntDriveSetup::HuntDriveSetup() { registerOp("ArriveAtStand", [this] { ArriveAtStand(); }); }

void HuntDriveSetup::ArriveAtStand() {
    if (!m_drive || m_arrived) return;
    m_arrived = true;
    if (walk) walk->setEnabled(false);
    hide(walkControls);
    if (controls) std::erase(controls->SniperControles, walkControls);
    hide(parkingMarker);
    if (PlayerLook* l = look.get(); l && controls && controls->PlayerPsition) {
        const engine::Vec3 euler = controls->PlayerPsition->transform().eulerAngles();
        l->OffsetX = euler.x;
        l->OffsetY = euler.y;
        l->PlayerXTargetAngle = 0;
        l->PlayerYTargetAngle = 0;
        l->LockMove(false);
    }
}

void HuntDriveSetup::start() {
    const int level = GameManager::Instance().CurrentLevelNumber;
    const DriveRoute* d = findDriveRoute(drives, level);
    engine::GameObject* stand = level >= 0 && static_cast<size_t>(level) < spawns.size() ? spawns[size_t(level)].get() : nullptr;
    if (!d || vehicle < 0 || !stand) {
        for (const auto& o : {pickup, parkingZone, walkControls, driveButton, getOutButton, parkingMarker}) hide(o);
        if (walk) walk->setEnabled(false);
        if (controls) controls->setEnabled(false);
        return;
    }
    m_drive = true;
    // A new scene always opens with the hunter on foot, whatever mode the last scene ended in.
    GameManager::Instance().IsSniperControls = false;

    auto* terrain = engine().findObjectOfType<engine::Terrain>();
    const float yaw = stand->transform().eulerAngles().y;
    const engine::Vec3 at = stand->transform().position();
    auto world = [&](engine::Vec2 local, float lift) {
        const float r = glm::radians(yaw);
        const engine::Vec2 forward{std::sin(r), std::cos(r)}, right{std::cos(r), -std::sin(r)};
        const engine::Vec2 xz = engine::Vec2{at.x, at.z} + right * local.x + forward * local.y;
        const float ground = terrain ? terrain->sampleHeight({xz.x, 0, xz.y}) : 0;
        return engine::Vec3{xz.x, ground + lift, xz.y};
    };
    if (pickup) {
        // Dropped a hand's breadth above the ground, and parked: the body is free from the
        // start, on its parking brake, so it settles onto its springs and the slope while the
        // hunt opens (the flight to the stand, the preview). Held kinematic until the hunter
        // got in, it fell those centimetres then and reached 3.6 km/h, too fast for the parking
        // brake, and rolled off down the slope by itself.
        pickup->transform().setPositionAndRotation(world({d->pickup.x, d->pickup.y}, 0.05f),
                                                   engine::quatFromEulerDegrees({0, yaw + d->pickup.z, 0}));
        if (auto* body = pickup->getComponent<engine::Rigidbody>()) body->setKinematic(false);
        if (auto* c = pickup->getComponent<car>()) {
            for (engine::WheelCollider* w : {c->WheelRearLeft.get(), c->WheelRearRight.get()})
                if (w) w->setBrakeTorque(c->maxBrakeTorque);
            if (c->fourWheelDrive)
                for (engine::WheelCollider* w : {c->WheelFrontLeft.get(), c->WheelFrontRight.get()})
                    if (w) w->setBrakeTorque(c->maxBrakeTorque);
        }
    }
    if (parkingZone) {
        parkingZone->transform().setPositionAndRotation(world(d->parking, 0), engine::quatFromEulerDegrees({0, yaw, 0}));
    }
    if (player) {
        const engine::Vec3 start = world(d->start, walk ? walk->eyeHeight : 1.6f);
        const engine::Vec3 toPickup = world({d->pickup.x, d->pickup.y}, 0) - start;
        const float heading = glm::degrees(std::atan2(toPickup.x, toPickup.z));
        player->transform().setPositionAndRotation(start, engine::quatFromEulerDegrees({0, heading, 0}));
    }
    if (controls) controls->PlayerPsition = *stand;
    if (walk) {
        walk->ground = terrain;
        walk->setEnabled(true);
    }
    if (look) look->LockMove(true);
    auto& physics = engine().subsystem<engine::PhysicsWorld>();
    // The hunter's own rig never sets off the parking zone: only the pickup does.
    if (zoneLayer >= 0 && hunterLayer >= 0) physics.setLayerCollision(zoneLayer, hunterLayer, false);
    // The animals' bodies (on the hunter's layer, for the zones they set off) and their hit
    // zones are kinematic: they move where their walk puts them and push aside whatever dynamic
    // body stands there, as if a deer weighed more than the pickup. A herd whose route crosses
    // the parking place would shove the parked pickup off its brakes (by some 0.3 m as a deer
    // walked along its flank on the snow of level 21). They pass it by instead, and the
    // pickup's suspension rays do not stand on them.
    if (vehicleLayer >= 0) {
        if (hunterLayer >= 0) physics.setLayerCollision(vehicleLayer, hunterLayer, false);
        if (hitZoneLayer >= 0) physics.setLayerCollision(vehicleLayer, hitZoneLayer, false);
    }
}

} // namespace game

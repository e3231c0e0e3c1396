#pragma once
// The pickup in the hunt scenes: in the levels of content/data/driving.toml the hunter sets out on
// foot beside the pickup the garage chose, drives it to his stand and gets out there to hunt.
// Levels without a drive, and players who own no vehicle, hunt from the stand as always.
#include "content/scenes/HuntScene.h"
#include "engine/core/Engine.h"

namespace content {

// Names the hunt's drive uses (tests and bots find the widgets by them).
namespace drive {
inline constexpr const char* kPickup = "Pickup";
inline constexpr const char* kDriveButton = "DriveButton";
inline constexpr const char* kGetOutButton = "GetOutButton";
inline constexpr const char* kDriveCamera = "DriveCamera";
inline constexpr const char* kParkingZone = "ParkingZone";
inline constexpr const char* kWalkControls = "WalkControls";
inline constexpr const char* kDrivingControls = "DrivingControls";
inline constexpr const char* kSpeedText = "SpeedText";
inline constexpr const char* kLayer = "VehicleZone"; // the parking zone: seen by the pickup, not the hunter
inline constexpr const char* kVehicleLayer = "Vehicle"; // the pickup's body: animals neither push it nor carry it
} // namespace drive

// Adds the pickup, its zones, the driving camera and the driving widgets to a hunt scene whose
// controllers and widgets are built ("Scripts", "HuntCanvas"). A bad driving.toml fails the build
// with the file, entry and field named.
void buildHuntVehicle(engine::Scene& scene, const Environment& environment);

} // namespace content

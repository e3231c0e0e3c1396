#pragma once
// The pickup's data (content/data/driving.toml): the vehicles the garage sells and the levels
// where the hunter drives from a trailhead to his stand.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "game/driving/DriveRoute.h"

namespace content {

struct VehicleEntry {
    std::string name;
    int price = 0;              // coins
    engine::Vec3 paint{1};      // body colour, 0..1
    float maxTorque = 1000;     // N*m per driven wheel
    float drag = 0.2f;          // the controller's drag coefficient
};

// A level's drive, as the hunt's drive set-up (game::HuntDriveSetup) takes it.
using DriveEntry = game::DriveRoute;

struct DrivingTable {
    std::vector<VehicleEntry> vehicles; // by vehicle number
    std::vector<DriveEntry> drives;
    const DriveEntry* drive(int level) const; // nullptr for a level without a drive
};

struct DrivingTableResult {
    std::optional<DrivingTable> table;
    std::string error; // names the file, the entry and the field
    explicit operator bool() const { return table.has_value(); }
};

DrivingTableResult parseDrivingTable(std::string_view text, std::string_view fileName);
DrivingTableResult loadDrivingTable(const std::filesystem::path& file);

} // namespace content

#pragma once
// The weapon shop's rifles (content/data/rifles.toml): names, prices and statistics by index.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct RifleEntry {
    std::string name;
    int price = 0;
    int damage = 0, zoom = 0, stability = 0; // 0..100
};

struct RifleTableResult {
    std::optional<std::vector<RifleEntry>> rifles; // exactly ten
    std::string error;                             // names the file, the rifle and the field
    explicit operator bool() const { return rifles.has_value(); }
};

RifleTableResult parseRifleTable(std::string_view text, std::string_view fileName);
RifleTableResult loadRifleTable(const std::filesystem::path& file);

} // namespace content

#pragma once
// The house-ads configuration: the creatives (the maker's other apps, each with its banner and
// card colours and its icon address), the timings of the placements, and the store pages. It comes
// as JSON, from the ad server or from the copy shipped with the game:
//
//   {
//     "version": 1,
//     "server": { "source": "Global", "global": "https://ads.example.com/house/config.json",
//                 "alternative": "https://ads2.example.com/house/config.json" },
//     "app": { "package": "com.wildscope.hunt",
//              "moreApps": "market://search?q=pub:Wildscope+Games" },
//     "timings": { "rewardedLoadSeconds": [1.0, 2.0], "rewardedVideoSeconds": 15,
//                  "interstitialCloseSeconds": 3, "interstitialMinIntervalSeconds": 120,
//                  "bannerRotateSeconds": 30 },
//     "creatives": [ { "package": "com.wildscope.reef", "title": "Reef Angler",
//                      "tagline": "Cast, reel, repeat.", "colors": ["#1E6FA8", "#F2C14E"],
//                      "icon": "https://ads.wildscope.example/icons/com.wildscope.reef.png" } ]
//   }
//
// Every field is checked; the first bad one fails the whole text with its path and the reason
// ("creatives[2].colors[0]: \"#12\" is not a #RRGGBB colour"). Unknown fields are ignored, so a
// newer server can add some. Limits: text at most kMaxAdConfigBytes, at most kMaxCreatives
// creatives, texts at most 200 bytes (addresses 1,000), every number within its range.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Ads.h"

namespace engine {

constexpr size_t kMaxAdConfigBytes = 256 * 1024;
constexpr size_t kMaxCreatives = 32;

struct HouseCreative {
    std::string packageName{};  // a safe file-name component (engine/net/IconCache.h)
    std::string title{};        // 1..200 bytes
    std::string tagline{};      // 0..200 bytes
    std::array<uint32_t, 2> colors{0x1E2A22, 0xF28C28}; // 0xRRGGBB: background, accent
    std::string iconAddress{};  // http(s) address of the icon PNG; may be empty
    bool operator==(const HouseCreative&) const = default;
};

struct AdTimings {
    std::array<float, 2> rewardedLoadSeconds{1.0f, 2.0f}; // per placement, [0, 30]
    float rewardedVideoSeconds = 15;           // [1, 120]
    float interstitialCloseSeconds = 3;        // [0, 30]
    float interstitialMinIntervalSeconds = 120; // [0, 3600]: at most one interstitial per interval
    float bannerRotateSeconds = 30;            // [1, 3600]
    bool operator==(const AdTimings&) const = default;
};

struct AdConfig {
    int version = 1;
    // Where the game fetches the configuration from (only the shipped copy's setting counts):
    // "Local" (the shipped copy itself), "Global" or "AGlobal" (the alternative address).
    CrossPromotionConfig server{};
    std::string appPackage{};      // this game's package: the rate page is its store page
    std::string moreAppsAddress{}; // the maker's page of apps (market:// or https://)
    AdTimings timings{};
    std::vector<HouseCreative> creatives{};
    bool operator==(const AdConfig&) const = default;
};

struct AdConfigResult {
    std::optional<AdConfig> config{};
    std::string error{}; // "<field path>: <reason>" when !config
};

// Parses and checks one configuration text. Never throws.
AdConfigResult parseAdConfig(std::string_view text);

// The store link of a creative: "market://details?id=" + package.
std::string creativeStoreLink(const HouseCreative& creative);

} // namespace engine

// Fuzzes the house-ads configuration parser with outside text: it must never crash, and what it
// accepts must hold to its own limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/net/IconCache.h"
#include "engine/services/AdConfig.h"
#include "fuzz/FuzzSeeds.h"

// libFuzzer calls this once, before the first input. With the seed flag the helper writes both
// seeds and exits the process, so the return is reached only when fuzzing.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::writeSeedsIfAsked(argc, argv, [](const std::filesystem::path& folder) {
        fuzz::copySeed(std::filesystem::path(WS_CONTENT_DATA) / "house_ads.json", folder);
        fuzz::writeSeed(folder / "small.json",
                        R"({"version":1,"server":{"source":"AGlobal","alternative":"https://a.example/c.json"},)"
                        R"("creatives":[{"package":"com.m.a","title":"A","colors":["#102030","#FFFFFF"]}]})");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::AdConfigResult result = engine::parseAdConfig(text);
    if (!result.config) {
        if (result.error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    const engine::AdConfig& c = *result.config;
    if (c.creatives.size() > engine::kMaxCreatives) std::abort();
    for (const engine::HouseCreative& creative : c.creatives) {
        // Icon files are named after the package, so an accepted name must also pass the icon
        // cache's own key check.
        if (!engine::safeFileKey(creative.packageName)) std::abort();
        // Sizes count bytes: a title of 200 passes, one of 201 aborts. The tagline may be empty.
        if (creative.title.empty() || creative.title.size() > 200 || creative.tagline.size() > 200) std::abort();
    }
    const engine::AdTimings& t = c.timings;
    // The range tests are written as a negated "inside" so that NaN aborts as well: s < 0 || s >
    // 30 is false for NaN and would let it through.
    for (float s : t.rewardedLoadSeconds)
        if (!(s >= 0 && s <= 30)) std::abort();
    if (!(t.rewardedVideoSeconds >= 1 && t.rewardedVideoSeconds <= 120)) std::abort();
    if (!(t.interstitialCloseSeconds >= 0 && t.interstitialCloseSeconds <= 30)) std::abort();
    return 0;
}

// Parsing and checking the house-ads configuration.
#include "engine/services/AdConfig.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/net/IconCache.h"
#include "engine/net/Web.h"

namespace engine {

namespace {
using Json = nlohmann::json;
constexpr size_t kMaxText = 200;
constexpr size_t kMaxAddress = 1000;
constexpr int kMaxDepth = 16;

// Wrapped in an optional by Reader, so that having failed is separate from what the message says.
struct Failure {
    std::string message;
};

// Nesting depth of a JSON text, counted outside strings; stops counting past the limit.
bool shallowEnough(std::string_view text) {
    // Brackets inside strings must not count, so the scan tracks quotes and backslashes: in "a\"["
    // the escaped quote does not end the string and the bracket is ignored. Sixteen open levels
    // pass and the seventeenth returns false. Unbalanced brackets are left for the parser to
    // reject.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth) return false;
        } else if (c == '}' || c == ']') --depth;
    }
    return true;
}

// Reads typed values out of the JSON and remembers the first problem. Once `failure` is set, the
// readers store nothing more, so parseAdConfig can call them in a row and check once at the end.
// An optional member that is absent leaves its output untouched, which keeps the default.
class Reader {
public:
    std::optional<Failure> failure;

    void fail(const std::string& path, std::string reason) {
        // Later failures are dropped, so the message names the earliest fault in reading order.
        if (!failure) failure = Failure{path + ": " + std::move(reason)};
    }

    // Returns null for an absent key and also after any earlier failure, so callers only need to
    // test the pointer. A key present with a JSON null is not absent: it comes back as a value and
    // then fails the caller's type check. `path` carries its own trailing dot, as in "server.".
    const Json* member(const Json& object, const char* key, const std::string& path, bool required) {
        if (failure) return nullptr;
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) fail(path + key, "missing");
            return nullptr;
        }
        return &*it;
    }

    void text(const Json& object, const char* key, const std::string& path, std::string& out, size_t minLength,
              size_t maxLength, bool required) {
        const Json* v = member(object, key, path, required);
        if (!v) return;
        if (!v->is_string()) return fail(path + key, "not a text");
        const auto& s = v->get_ref<const std::string&>();
        // Lengths count UTF-8 bytes, not characters, and both limits are inclusive.
        if (s.size() < minLength || s.size() > maxLength)
            return fail(path + key, fmt::format("{} bytes (must be {}..{})", s.size(), minLength, maxLength));
        // Unsigned char matters here: with a signed char, the bytes of non-ASCII UTF-8 would be
        // negative and be refused as control characters.
        for (unsigned char c : s)
            if (c < 0x20 || c == 0x7f) return fail(path + key, "control character");
        out = s;
    }

    void number(const Json& value, const std::string& path, float& out, float lo, float hi) {
        if (failure) return;
        if (!value.is_number()) return fail(path, "not a number");
        const double d = value.get<double>();
        // The range is tested on the double, before narrowing, so nothing outside lo..hi is
        // rounded into it. Both ends are allowed: 30 passes for 0..30 and 30.5 fails.
        if (!std::isfinite(d) || d < lo || d > hi) return fail(path, fmt::format("{} is outside {}..{}", d, lo, hi));
        out = static_cast<float>(d);
    }

    // Always optional: a missing key leaves `out` at its default, while a present one goes through
    // the same checks as a list element.
    void number(const Json& object, const char* key, const std::string& path, float& out, float lo, float hi) {
        if (const Json* v = member(object, key, path, false)) number(*v, path + key, out, lo, hi);
    }

    void package(const Json& object, const char* key, const std::string& path, std::string& out, bool required) {
        // An optional package may be given as "", which counts as none and skips the name check; a
        // required one needs at least one byte.
        text(object, key, path, out, required ? 1 : 0, kMaxKeyLength, required);
        if (failure || out.empty()) return;
        std::string why;
        if (!safeFileKey(out, &why)) fail(path + key, fmt::format("\"{}\" is not a package name: {}", out, why));
    }

    void address(const Json& object, const char* key, const std::string& path, std::string& out, bool allowMarket) {
        text(object, key, path, out, 0, kMaxAddress, false);
        if (failure || out.empty()) return;
        // Store links are not web addresses, so they are accepted by prefix alone, before the web
        // check that would judge them. Only callers passing allowMarket get this.
        if (allowMarket && out.rfind("market://", 0) == 0) return;
        std::string why;
        // Loopback http passes the syntax check here; the web client decides at request time.
        const WebError e = checkRequestAddress(out, true, &why);
        // The quoted address is cut to 80 bytes, because the text may run to kMaxAddress.
        if (e != WebError::None) fail(path + key, fmt::format("\"{}\" is not a web address: {}", out.substr(0, 80), why));
    }

    void colour(const Json& value, const std::string& path, uint32_t& out) {
        if (failure) return;
        if (!value.is_string()) return fail(path, "not a text");
        const auto& s = value.get_ref<const std::string&>();
        bool ok = s.size() == 7 && s[0] == '#';
        uint32_t rgb = 0;
        // Each digit shifts the value four bits: "#FF8000" runs through 15, 255, 4088, 65408,
        // 1046528 and ends at 16744448, which is 0xFF8000. Red lands in the highest of the three
        // bytes, and the top byte of `out` stays zero.
        for (size_t i = 1; ok && i < s.size(); ++i) {
            const char c = s[i];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) ok = false;
            // A bad digit is -1; clamping it avoids a wrapped value in the step that runs before
            // the loop sees `ok` is false.
            rgb = rgb * 16 + static_cast<uint32_t>(std::max(digit, 0));
        }
        if (!ok) return fail(path, fmt::format("\"{}\" is not a #RRGGBB colour", s.substr(0, 20)));
        out = rgb;
    }
};
} // namespace

std::string creativeStoreLink(const HouseCreative& creative) { return "market://details?id=" + creative.packageName; }

// Gives either a complete configuration or an empty one with an error, never a half-read one.
// Cheap checks come first: size, then nesting, then the parse, then the individual members.
// Unknown members are ignored.
AdConfigResult parseAdConfig(std::string_view text) {
    if (text.size() > kMaxAdConfigBytes)
        return {.config = {}, .error = fmt::format("{} bytes (at most {})", text.size(), kMaxAdConfigBytes)};
    if (!shallowEnough(text)) return {.config = {}, .error = fmt::format("nested deeper than {}", kMaxDepth)};
    // With exceptions off, malformed text yields a discarded value, which has to be tested before
    // anything else is asked of `root`.
    const Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return {.config = {}, .error = "not valid JSON"};
    if (!root.is_object()) return {.config = {}, .error = "the top level is not an object"};

    Reader r;
    // Starts with the defaults of AdConfig; optional members overwrite only what the text
    // supplies.
    AdConfig config;
    if (const Json* v = r.member(root, "version", "", true)) {
        // The value must be stored as an integer, so 1.0 is refused as well as 2.
        if (!v->is_number_integer() || v->get<int64_t>() != 1) r.fail("version", "only version 1 is understood");
    }
    if (const Json* server = r.member(root, "server", "", false)) {
        if (!server->is_object()) r.fail("server", "not an object");
        else {
            // Preset so that an absent "source" means Local. The comparison is case-sensitive, so
            // "local" is refused.
            std::string source = "Local";
            r.text(*server, "source", "server.", source, 1, 16, false);
            if (source == "Local") config.server.source = CrossPromotionSource::Local;
            else if (source == "Global") config.server.source = CrossPromotionSource::Global;
            else if (source == "AGlobal") config.server.source = CrossPromotionSource::AlternativeGlobal;
            else r.fail("server.source", fmt::format("\"{}\" is not Local, Global or AGlobal", source));
            // Both addresses are checked whichever source was chosen.
            r.address(*server, "global", "server.", config.server.globalAddress, false);
            r.address(*server, "alternative", "server.", config.server.alternativeAddress, false);
        }
    }
    if (const Json* app = r.member(root, "app", "", false)) {
        if (!app->is_object()) r.fail("app", "not an object");
        else {
            r.package(*app, "package", "app.", config.appPackage, false);
            r.address(*app, "moreApps", "app.", config.moreAppsAddress, true);
        }
    }
    if (const Json* t = r.member(root, "timings", "", false)) {
        if (!t->is_object()) r.fail("timings", "not an object");
        else {
            if (const Json* loads = r.member(*t, "rewardedLoadSeconds", "timings.", false)) {
                // Exactly two entries are needed, since the loop below indexes both without
                // further checks.
                if (!loads->is_array() || loads->size() != 2) r.fail("timings.rewardedLoadSeconds", "not a list of 2 numbers");
                else
                    for (size_t i = 0; i < 2; ++i)
                        r.number((*loads)[i], fmt::format("timings.rewardedLoadSeconds[{}]", i),
                                 config.timings.rewardedLoadSeconds[i], 0, 30);
            }
            r.number(*t, "rewardedVideoSeconds", "timings.", config.timings.rewardedVideoSeconds, 1, 120);
            r.number(*t, "interstitialCloseSeconds", "timings.", config.timings.interstitialCloseSeconds, 0, 30);
            r.number(*t, "interstitialMinIntervalSeconds", "timings.", config.timings.interstitialMinIntervalSeconds, 0,
                     3600);
            r.number(*t, "bannerRotateSeconds", "timings.", config.timings.bannerRotateSeconds, 1, 3600);
        }
    }
    if (const Json* list = r.member(root, "creatives", "", true)) {
        if (!list->is_array()) r.fail("creatives", "not a list");
        else if (list->size() > kMaxCreatives)
            r.fail("creatives", fmt::format("{} entries (at most {})", list->size(), kMaxCreatives));
        else
            for (size_t i = 0; i < list->size() && !r.failure; ++i) {
                const Json& c = (*list)[i];
                const std::string path = fmt::format("creatives[{}].", i);
                if (!c.is_object()) {
                    // Drops the trailing dot, so the message names "creatives[3]" rather than
                    // "creatives[3].".
                    r.fail(path.substr(0, path.size() - 1), "not an object");
                    break;
                }
                HouseCreative creative;
                r.package(c, "package", path, creative.packageName, true);
                r.text(c, "title", path, creative.title, 1, kMaxText, true);
                r.text(c, "tagline", path, creative.tagline, 0, kMaxText, false);
                r.address(c, "icon", path, creative.iconAddress, false);
                if (const Json* colours = r.member(c, "colors", path, false)) {
                    if (!colours->is_array() || colours->size() != 2) r.fail(path + "colors", "not a list of 2 colours");
                    else
                        for (size_t k = 0; k < 2; ++k)
                            r.colour((*colours)[k], fmt::format("{}colors[{}]", path, k), creative.colors[k]);
                }
                // Package names must be unique in the list. Comparing with the creatives already
                // accepted reports the later entry: if entries 0 and 2 match, the error names
                // creatives[2]. The list length was capped above, which bounds this pairwise
                // search.
                for (const HouseCreative& other : config.creatives)
                    if (!r.failure && other.packageName == creative.packageName)
                        r.fail(path + "package", fmt::format("\"{}\" is listed twice", creative.packageName));
                config.creatives.push_back(std::move(creative));
            }
    }
    // One failure anywhere discards everything read so far, including creatives that were valid.
    if (r.failure) return {.config = {}, .error = r.failure->message};
    return {.config = std::move(config), .error = {}};
}

} // namespace engine

#pragma once
// Downloaded pictures kept on disk: one PNG file per key (an app's package name) in a folder,
// "<folder>/<key>.png", holding the bytes exactly as downloaded.
//
// Keys come from outside (a package name cut from a web address), so a key is accepted only as
// exactly one safe file-name component: 1..kMaxKeyLength characters of A-Z a-z 0-9 '.' '_' '-',
// starting with a letter or digit, without "..". Anything else ("../../x", "a/b", "%2F", an
// absolute path, control characters, a 10,000-character name) is refused and logged, and the
// folder is never touched for it.
//
// Bytes are stored only after they decode as a PNG within the limits; they are written to a
// temporary file in the same folder and renamed over the final name, so a killed process leaves
// either the old file or the new one, never half of one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr size_t kMaxKeyLength = 128;

// The key itself when it is one safe file-name component; nullopt otherwise, with the reason.
std::optional<std::string> safeFileKey(std::string_view key, std::string* why = nullptr);

struct PngLimits {
    int maxWidth = 1024;           // pixels
    int maxHeight = 1024;          // pixels
    size_t maxBytes = 4u << 20;    // encoded size
    size_t maxChunkBytes = 1u << 20; // any one chunk (and the total of cached ancillary chunks)
};

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba{}; // width x height x 4, rows from the top, straight alpha
};

// Decodes a PNG into RGBA8, refusing anything outside the limits or not a valid PNG (CRC errors
// included). nullopt with the reason on failure.
std::optional<DecodedImage> decodePng(std::span<const uint8_t> bytes, const PngLimits& limits = {},
                                      std::string* why = nullptr);

// Encodes RGBA8 as a PNG (for our own pictures and for tests); empty on failure.
std::vector<uint8_t> encodePng(const DecodedImage& image);

class IconCache {
public:
    explicit IconCache(std::filesystem::path folder, PngLimits limits = {});

    const std::filesystem::path& folder() const { return m_folder; }
    // "<folder>/<key>.png", or nullopt (logged) for a key that is not safe.
    std::optional<std::filesystem::path> pathFor(std::string_view key) const;
    bool contains(std::string_view key) const;
    // Reads and decodes the cached picture; nullopt (logged) when missing, unreadable or bad.
    std::optional<DecodedImage> load(std::string_view key) const;
    // Checks that `bytes` decode, then writes them under the key (temporary file, then rename).
    // Returns the decoded picture, or nullopt (logged, nothing written) when the key is unsafe, the
    // bytes are not a PNG within the limits, or the file cannot be written.
    std::optional<DecodedImage> store(std::string_view key, std::span<const uint8_t> bytes) const;

private:
    std::filesystem::path m_folder;
    PngLimits m_limits;
};

} // namespace engine

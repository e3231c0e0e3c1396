#pragma once
// Sprites: named RGBA images that widgets (Image::sprite) and the immediate-mode GUI draw by
// name. Content registers its procedural sprites here; downloaded pictures are added the same way
// after decoding. The GPU drawer uploads a sprite when it is first drawn and again after it is
// replaced.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

struct SpriteImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba{}; // width x height x 4 bytes, rows from the top, straight alpha
};

class SpriteRegistry {
public:
    static constexpr int kMaxSide = 4096;

    // False, with a log line naming the sprite, for an empty name, a size outside 1..kMaxSide or
    // pixel data of the wrong length; the registry keeps what it had. A new image under a taken
    // name replaces the old one.
    bool add(std::string name, SpriteImage image);
    bool contains(std::string_view name) const;
    // nullptr (one warning per unknown name) when there is no such sprite.
    const SpriteImage* find(std::string_view name) const;
    // Bumped on every successful add under the name; 0 for unknown names.
    uint64_t revision(std::string_view name) const;
    int size() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        SpriteImage image;
        uint64_t revision = 0;
    };
    std::unordered_map<std::string, Entry> m_entries;
    mutable std::unordered_set<std::string> m_warned;
    uint64_t m_counter = 0;
};

} // namespace engine

#include "content/art/Sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Log.h"

namespace art {

namespace {

// Paints an image from a coverage function of the pixel centre in 0..1 coordinates (alpha), with
// an anti-aliased edge done by 4 x 4 supersampling.
engine::SpriteImage paint(int w, int h, const std::function<float(float x, float y)>& coverage, uint8_t grey = 255) {
    engine::SpriteImage img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float a = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    a += std::clamp(coverage((x + (sx + 0.5f) / 4) / float(w), (y + (sy + 0.5f) / 4) / float(h)), 0.0f, 1.0f);
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            p[0] = p[1] = p[2] = grey;
            p[3] = uint8_t(std::lround(a / 16 * 255));
        }
    return img;
}

float disc(float x, float y, float cx, float cy, float r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r ? 1.0f : 0.0f; }
float box(float x, float y, float x0, float y0, float x1, float y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1 ? 1.0f : 0.0f; }

float ticks(float x, float y) {
    const float t = 0.035f; // half thickness
    float a = 0;
    a += box(x, y, 0.5f - t, 0.06f, 0.5f + t, 0.36f); // top
    a += box(x, y, 0.5f - t, 0.64f, 0.5f + t, 0.94f); // bottom
    a += box(x, y, 0.06f, 0.5f - t, 0.36f, 0.5f + t); // left
    a += box(x, y, 0.64f, 0.5f - t, 0.94f, 0.5f + t); // right
    a += disc(x, y, 0.5f, 0.5f, 0.045f);
    return std::min(a, 1.0f);
}

} // namespace

const std::vector<std::string_view>& spriteNames() {
    static const std::vector<std::string_view> names{"crosshair", "crosshair-detected", "scope", "bullet", "round",
                                                     "ring", "fire", "button", "zoom-handle", "dot"};
    return names;
}

engine::SpriteImage makeSprite(std::string_view name) {
    if (name == "crosshair") return paint(64, 64, ticks);
    if (name == "crosshair-detected")
        return paint(64, 64, [](float x, float y) {
            const float r = std::hypot(x - 0.5f, y - 0.5f);
            return std::max(ticks(x, y), (r > 0.40f && r < 0.46f) ? 1.0f : 0.0f);
        });
    if (name == "scope")
        return paint(640, 360, [](float x, float y) {
            // Pixels are wider than tall in this image (16:9 over 640 x 360 is square), so work
            // in height units.
            const float px = (x - 0.5f) * (640.0f / 360.0f), py = y - 0.5f;
            const float r = std::hypot(px, py);
            if (r > 0.48f) return 1.0f;           // the tube
            if (r > 0.465f) return 0.85f;         // the dark rim of the lens
            const float line = 0.0022f;
            if (std::abs(px) < line && std::abs(py) > 0.03f) return 0.9f;  // vertical hair
            if (std::abs(py) < line && std::abs(px) > 0.03f) return 0.9f;  // horizontal hair
            if (std::abs(px) < line * 4 && std::abs(py) > 0.28f) return 1.0f; // thick posts
            if (std::abs(py) < line * 4 && std::abs(px) > 0.28f) return 1.0f;
            return 0.0f;
        }, 0);
    if (name == "bullet")
        return paint(24, 72, [](float x, float y) {
            if (y > 0.3f && y < 0.97f && x > 0.2f && x < 0.8f) return 1.0f; // case
            if (y <= 0.3f) {                                              // ogive tip
                const float half = 0.3f * std::sqrt(std::max(0.0f, y / 0.3f));
                return std::abs(x - 0.5f) < half * 0.9f ? 1.0f : 0.0f;
            }
            return 0.0f;
        });
    if (name == "round")
        return paint(128, 128, [](float x, float y) {
            const float r = std::hypot(x - 0.5f, y - 0.5f);
            return std::clamp((0.5f - r) / 0.02f, 0.0f, 1.0f);
        });
    if (name == "ring")
        return paint(128, 128, [](float x, float y) {
            const float r = std::hypot(x - 0.5f, y - 0.5f);
            return r < 0.49f && r > 0.43f ? 1.0f : 0.0f;
        });
    if (name == "fire")
        return paint(128, 128, [](float x, float y) {
            const float r = std::hypot(x - 0.5f, y - 0.5f);
            if (r > 0.49f) return 0.0f;
            const bool mark = (r > 0.22f && r < 0.27f) || (std::abs(x - 0.5f) < 0.02f && r < 0.38f) ||
                              (std::abs(y - 0.5f) < 0.02f && r < 0.38f);
            return mark ? 0.0f : 0.85f;
        });
    if (name == "button")
        return paint(192, 64, [](float x, float y) {
            // A rounded rectangle: corners of radius 0.25 of the height.
            const float px = x * 3, r = 0.25f;
            const float dx = std::max(std::max(r - px, px - (3 - r)), 0.0f), dy = std::max(std::max(r - y, y - (1 - r)), 0.0f);
            return std::clamp((r - std::hypot(dx, dy)) / 0.02f, 0.0f, 1.0f);
        });
    if (name == "zoom-handle")
        return paint(64, 64, [](float x, float y) {
            const float r = std::hypot(x - 0.5f, y - 0.5f);
            if (r > 0.48f) return 0.0f;
            const bool grip = std::abs(x - 0.5f) < 0.25f && (std::abs(y - 0.4f) < 0.025f || std::abs(y - 0.5f) < 0.025f ||
                                                            std::abs(y - 0.6f) < 0.025f);
            return grip ? 0.45f : 1.0f;
        });
    if (name == "dot") return paint(32, 32, [](float x, float y) { return disc(x, y, 0.5f, 0.5f, 0.45f); });
    engine::logError("art: no sprite named \"{}\"", name);
    return {};
}

int registerSprites(engine::SpriteRegistry& registry) {
    int n = 0;
    for (std::string_view name : spriteNames())
        if (registry.add(std::string(name), makeSprite(name))) ++n;
    return n;
}

} // namespace art

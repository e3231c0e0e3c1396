// wildscope-icon: draws the game's icon (a scope's reticle on the panel colour) and writes it as
// a PNG, so the installed icon is made by our own code at build time.
//
//   wildscope-icon OUT.png [SIZE]     SIZE in pixels, 16..1024 (default 256)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/platform/Platform.h"

namespace {

struct Rgba {
    float r, g, b, a;
};

// Coverage of one shape at a point of the unit square (0..1, y down).
float roundedSquare(float x, float y) {
    const float r = 0.18f, inset = 0.04f;
    const float dx = std::max({inset + r - x, x - (1 - inset - r), 0.0f});
    const float dy = std::max({inset + r - y, y - (1 - inset - r), 0.0f});
    return std::hypot(dx, dy) <= r ? 1.0f : 0.0f;
}
float ring(float x, float y, float inner, float outer) {
    const float d = std::hypot(x - 0.5f, y - 0.5f);
    return d >= inner && d <= outer ? 1.0f : 0.0f;
}
float reticle(float x, float y) {
    const float t = 0.018f;
    const float dx = std::abs(x - 0.5f), dy = std::abs(y - 0.5f);
    const bool vertical = dx < t && dy > 0.07f && dy < 0.29f;
    const bool horizontal = dy < t && dx > 0.07f && dx < 0.29f;
    const bool dot = std::hypot(dx, dy) < 0.028f;
    return vertical || horizontal || dot ? 1.0f : 0.0f;
}

Rgba over(Rgba below, Rgba above, float coverage) {
    const float a = above.a * coverage;
    return {above.r * a + below.r * (1 - a), above.g * a + below.g * (1 - a), above.b * a + below.b * (1 - a),
            a + below.a * (1 - a)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wildscope-icon OUT.png [SIZE]\n");
        return 2;
    }
    const int size = argc > 2 ? std::atoi(argv[2]) : 256;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "wildscope-icon: size %s is outside 16..1024\n", argc > 2 ? argv[2] : "");
        return 2;
    }
    const Rgba panel{0.118f, 0.165f, 0.133f, 1}, orange{0.949f, 0.549f, 0.157f, 1}, white{0.96f, 0.95f, 0.92f, 1},
        sky{0.31f, 0.56f, 0.84f, 1};
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
    constexpr int kSamples = 4; // 4 x 4 supersampling for smooth edges
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = (px + (sx + 0.5f) / kSamples) / size, y = (py + (sy + 0.5f) / kSamples) / size;
                    Rgba c{0, 0, 0, 0};
                    c = over(c, panel, roundedSquare(x, y));
                    c = over(c, sky, ring(x, y, 0.0f, 0.33f) * 0.35f);
                    c = over(c, orange, ring(x, y, 0.33f, 0.39f));
                    c = over(c, white, reticle(x, y));
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
                }
            const float n = kSamples * kSamples;
            uint8_t* p = &rgba[(size_t(py) * size + px) * 4];
            const float a = sum.a / n;
            // Stored straight (not premultiplied), as PNG expects.
            const auto channel = [&](float v) { return uint8_t(std::lround(std::clamp(a > 0 ? v / n / a : 0.0f, 0.0f, 1.0f) * 255)); };
            p[0] = channel(sum.r);
            p[1] = channel(sum.g);
            p[2] = channel(sum.b);
            p[3] = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    return engine::writePng(argv[1], size, size, rgba) ? 0 : 1;
}

/*
 * Draws the HUD and menu pictures in code, as RGBA pixels computed from small shape functions. The
 * shape tests take a point in 0..1 picture coordinates, y growing downwards, and give its
 * coverage; paint and paintOutlined average 16 samples of it per pixel into alpha. makeSprite
 * picks the picture for a name, with icon as the fallback for plain symbols, while buttonFace sets
 * an icon into a button and loadingArt fills its pixels directly. registerSprites walks
 * spriteNames, so a new sprite needs an entry there as well as a branch that makeSprite can reach.
 */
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
            // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on both axes. For
            // shapes that give only 0 or 1, this averaging is what softens the edge.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    a += std::clamp(coverage((x + (sx + 0.5f) / 4) / float(w), (y + (sy + 0.5f) / 4) / float(h)), 0.0f, 1.0f);
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            // The colour is written even where alpha is 0, so blending between neighbouring pixels
            // at the edge brings in no other colour. With 8 of 16 samples covered, alpha is 127.5
            // and is stored as 128.
            p[0] = p[1] = p[2] = grey;
            p[3] = uint8_t(std::lround(a / 16 * 255));
        }
    return img;
}

// Like paint, with a dark border `border` pixels wide around the shape: white inside, near-black
// in the border, so a tinted HUD icon reads over snow and sky alike.
engine::SpriteImage paintOutlined(int w, int h, const std::function<float(float x, float y)>& coverage, float border) {
    engine::SpriteImage img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    const float dx = border / float(w), dy = border / float(h);
    // Takes the largest coverage at 21 offsets round the point: a 5 x 5 grid in half-border steps
    // without its four corners. A point about one border width outside the shape therefore still
    // counts as covered. The offsets can leave 0..1, so a coverage function used here has to cope
    // with points slightly outside the picture.
    const auto grown = [&](float x, float y) {
        float a = 0;
        for (int oy = -2; oy <= 2; ++oy)
            for (int ox = -2; ox <= 2; ++ox) {
                if (ox * ox + oy * oy > 5) continue;
                a = std::max(a, std::clamp(coverage(x + ox * dx * 0.5f, y + oy * dy * 0.5f), 0.0f, 1.0f));
            }
        return a;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float inner = 0, outer = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float u = (x + (sx + 0.5f) / 4) / float(w), v = (y + (sy + 0.5f) / 4) / float(h);
                    inner += std::clamp(coverage(u, v), 0.0f, 1.0f);
                    outer += grown(u, v);
                }
            inner /= 16;
            outer = std::max(outer / 16, inner);
            // Share of the visible pixel that is shape and not border. Offset zero is among those
            // tried, so outer is at least inner and the share stays in 0..1; an empty pixel takes
            // 0 to avoid dividing by zero. For inner 0.5 and outer 1 the grey is 20 + 117.5,
            // stored as 138.
            const float white = outer > 0 ? inner / outer : 0;
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            p[0] = p[1] = p[2] = uint8_t(std::lround(20 + white * 235));
            p[3] = uint8_t(std::lround(outer * 255));
        }
    return img;
}

float disc(float x, float y, float cx, float cy, float r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r ? 1.0f : 0.0f; }
float box(float x, float y, float x0, float y0, float x1, float y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1 ? 1.0f : 0.0f; }

// The four bars and the dot do not overlap, so adding them works as a union. Between a bar's inner
// end at 0.36 and the dot's edge at 0.455 the view stays open.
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

// Distance from (x, y) to the segment a-b.
float segmentDistance(float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // Where the point projects onto the line, held to 0..1 so that points past an end measure to
    // that end. For a segment from (0, 0) to (1, 0), the point (1.5, 0) gives t = 1 and distance
    // 0.5. The lower bound on the divisor covers a segment of no length.
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
    const float px = ax + t * dx - x, py = ay + t * dy - y;
    return std::sqrt(px * px + py * py);
}
// Because distance is measured to the nearest end, a stroke has round caps reaching halfWidth past
// both points.
float stroke(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    return segmentDistance(x, y, ax, ay, bx, by) <= halfWidth ? 1.0f : 0.0f;
}
// The band is centred on r, so it is twice halfWidth thick and reaches r + halfWidth outwards.
float ringAt(float x, float y, float cx, float cy, float r, float halfWidth) {
    const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    return std::abs(d - r) <= halfWidth ? 1.0f : 0.0f;
}
// A loudspeaker on the left half: the box and the cone.
float speaker(float x, float y) {
    float a = box(x, y, 0.12f, 0.38f, 0.3f, 0.62f);
    if (x >= 0.3f && x <= 0.52f) {
        // Half height of the cone: 0.12 at x = 0.3, which meets the box's 0.38..0.62 exactly, and
        // 0.36 at x = 0.52.
        const float spread = 0.12f + (x - 0.3f) / 0.22f * 0.24f; // the cone widens to the right
        if (std::abs(y - 0.5f) <= spread) a = 1;
    }
    return a;
}
// Whether (x, y) lies inside the polygon (even-odd rule).
bool insidePolygon(float x, float y, const std::vector<std::pair<float, float>>& p) {
    bool inside = false;
    // j trails i and starts at the last point, which closes the outline without repeating the
    // first point. An empty list never enters the loop and gives false.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const auto [xi, yi] = p[i];
        const auto [xj, yj] = p[j];
        // An edge counts only if its ends lie on different sides of y, so horizontal edges are
        // skipped and a corner shared by two edges is not counted twice. Each crossing to the
        // right of x flips the result.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi + 1e-9f) + xi) inside = !inside;
    }
    return inside;
}

// The icons the menus and the hunt show beside their texts, white on clear (tinted by the widget).
float icon(std::string_view name, float x, float y) {
    const float w = 0.07f; // stroke half width
    // A known name has to return 0 or more at every point: makeSprite probes a single point and
    // reads a negative value as "no such icon".
    if (name == "lock") {
        const bool body = box(x, y, 0.22f, 0.46f, 0.78f, 0.9f) > 0 && disc(x, y, 0.5f, 0.64f, 0.07f) == 0;
        // Only the upper part of the ring is kept. Its sides lie at 0.5 - 0.19 = 0.31 and 0.5 +
        // 0.19 = 0.69, where the two legs carry it down into the body.
        const bool shackle = y <= 0.46f && ringAt(x, y, 0.5f, 0.42f, 0.19f, w * 0.8f) > 0;
        const bool legs = stroke(x, y, 0.31f, 0.42f, 0.31f, 0.48f, w * 0.8f) + stroke(x, y, 0.69f, 0.42f, 0.69f, 0.48f, w * 0.8f) > 0;
        return body || shackle || legs ? 1.0f : 0.0f;
    }
    if (name == "tick") return std::max(stroke(x, y, 0.16f, 0.52f, 0.4f, 0.76f, w), stroke(x, y, 0.4f, 0.76f, 0.86f, 0.24f, w));
    if (name == "close") return std::max(stroke(x, y, 0.22f, 0.22f, 0.78f, 0.78f, w), stroke(x, y, 0.78f, 0.22f, 0.22f, 0.78f, w));
    if (name == "sound-on") {
        float a = speaker(x, y);
        // The rings are centred on the picture and would run through the speaker, so only the arcs
        // right of 0.55 are drawn; the cone ends at 0.52.
        if (x > 0.55f) a = std::max({a, ringAt(x, y, 0.5f, 0.5f, 0.17f, 0.04f), ringAt(x, y, 0.5f, 0.5f, 0.3f, 0.04f)});
        return a;
    }
    if (name == "sound-off")
        return std::max({speaker(x, y), stroke(x, y, 0.62f, 0.36f, 0.88f, 0.64f, 0.05f), stroke(x, y, 0.88f, 0.36f, 0.62f, 0.64f, 0.05f)});
    if (name == "graphics-high" || name == "graphics-low") {
        // A frame with a mountain and a sun; high adds a sparkle of detail.
        float a = std::max({stroke(x, y, 0.1f, 0.18f, 0.9f, 0.18f, 0.04f), stroke(x, y, 0.1f, 0.82f, 0.9f, 0.82f, 0.04f),
                            stroke(x, y, 0.1f, 0.18f, 0.1f, 0.82f, 0.04f), stroke(x, y, 0.9f, 0.18f, 0.9f, 0.82f, 0.04f)});
        if (insidePolygon(x, y, {{0.14f, 0.8f}, {0.42f, 0.4f}, {0.58f, 0.62f}, {0.68f, 0.5f}, {0.86f, 0.8f}})) a = 1;
        // The two icons differ only in the sun: a filled disc for high, a thin ring for low.
        if (name == "graphics-high") {
            a = std::max(a, disc(x, y, 0.7f, 0.33f, 0.08f));
        } else {
            a = std::max(a, ringAt(x, y, 0.7f, 0.33f, 0.07f, 0.025f));
        }
        return a;
    }
    if (name == "coin") {
        // The inner ring is thinned to 0.4 alpha, not cut out, so it shows as a paler line. It
        // lies wholly within the disc, so the difference never drops below zero.
        return std::min(1.0f, disc(x, y, 0.5f, 0.5f, 0.44f) - ringAt(x, y, 0.5f, 0.5f, 0.33f, 0.035f) * 0.6f);
    }
    if (name == "clock") {
        return std::max({ringAt(x, y, 0.5f, 0.5f, 0.38f, 0.06f), stroke(x, y, 0.5f, 0.5f, 0.5f, 0.26f, 0.05f),
                         stroke(x, y, 0.5f, 0.5f, 0.68f, 0.58f, 0.05f)});
    }
    if (name == "magnifier") {
        // A lens with a plus in it, its handle to the lower right: zoom.
        return std::max({ringAt(x, y, 0.42f, 0.42f, 0.26f, 0.06f), stroke(x, y, 0.62f, 0.62f, 0.86f, 0.86f, 0.085f),
                         stroke(x, y, 0.3f, 0.42f, 0.54f, 0.42f, 0.04f), stroke(x, y, 0.42f, 0.3f, 0.42f, 0.54f, 0.04f)});
    }
    if (name == "target") {
        return std::max({ringAt(x, y, 0.5f, 0.5f, 0.38f, 0.05f), ringAt(x, y, 0.5f, 0.5f, 0.2f, 0.05f), disc(x, y, 0.5f, 0.5f, 0.06f)});
    }
    if (name == "home") {
        const bool roof = insidePolygon(x, y, {{0.1f, 0.5f}, {0.5f, 0.14f}, {0.9f, 0.5f}});
        const bool walls = box(x, y, 0.22f, 0.48f, 0.78f, 0.88f) > 0 && box(x, y, 0.42f, 0.62f, 0.58f, 0.88f) == 0;
        return roof || walls ? 1.0f : 0.0f;
    }
    if (name == "replay") {
        const float angle = std::atan2(y - 0.5f, x - 0.5f);
        // Leaves a gap in the ring between -2.9 and -2.4 radians. With y downwards, negative
        // angles are in the upper half, so the gap is at the upper left, where the arrowhead below
        // is placed.
        float a = ringAt(x, y, 0.5f, 0.5f, 0.3f, 0.06f) * (angle > -2.4f || angle < -2.9f ? 1.0f : 0.0f);
        if (insidePolygon(x, y, {{0.08f, 0.3f}, {0.36f, 0.3f}, {0.22f, 0.52f}})) a = 1;
        return a;
    }
    if (name == "play" || name == "next") {
        float a = insidePolygon(x, y, {{0.26f, 0.16f}, {0.8f, 0.5f}, {0.26f, 0.84f}}) ? 1.0f : 0.0f;
        // Replaces the play triangle computed above instead of adding to it: "next" is a smaller
        // triangle with a bar at its right.
        if (name == "next") a = std::max(insidePolygon(x, y, {{0.14f, 0.2f}, {0.56f, 0.5f}, {0.14f, 0.8f}}) ? 1.0f : 0.0f,
                                          box(x, y, 0.64f, 0.2f, 0.78f, 0.8f));
        return a;
    }
    if (name == "pause") return std::max(box(x, y, 0.24f, 0.18f, 0.42f, 0.82f), box(x, y, 0.58f, 0.18f, 0.76f, 0.82f));
    if (name == "star") {
        std::vector<std::pair<float, float>> points;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, alternating between tips (0.44) and notches (0.18). The
            // start at -90 degrees points up because y grows downwards. The centre at 0.53
            // balances the star: its top tip is at 0.09 and its lowest tips at about 0.89.
            const float r = i % 2 == 0 ? 0.44f : 0.18f, t = -1.5707963f + float(i) * 0.6283185f;
            points.emplace_back(0.5f + r * std::cos(t), 0.53f + r * std::sin(t));
        }
        return insidePolygon(x, y, points) ? 1.0f : 0.0f;
    }
    if (name == "shop") {
        // A shopping bag: the bag and its handle.
        const bool bag = insidePolygon(x, y, {{0.2f, 0.36f}, {0.8f, 0.36f}, {0.86f, 0.88f}, {0.14f, 0.88f}});
        const bool handle = y <= 0.38f && ringAt(x, y, 0.5f, 0.36f, 0.16f, 0.05f) > 0;
        return bag || handle ? 1.0f : 0.0f;
    }
    if (name == "garage") {
        // A shed: a roof over a door with slats.
        const bool roof = insidePolygon(x, y, {{0.08f, 0.42f}, {0.5f, 0.12f}, {0.92f, 0.42f}});
        const bool walls = box(x, y, 0.18f, 0.42f, 0.82f, 0.88f) > 0;
        // True where the door is cut away. In each step of 0.09 the first 0.05 stays solid and the
        // rest is clear: solid from 0.52 to 0.57, clear to 0.61, and so on.
        const bool door = box(x, y, 0.3f, 0.52f, 0.7f, 0.88f) > 0 && std::fmod(y - 0.52f, 0.09f) > 0.05f;
        return roof || (walls && !door) ? 1.0f : 0.0f;
    }
    if (name == "hunter") {
        // A head and shoulders.
        const bool head = disc(x, y, 0.5f, 0.3f, 0.16f) > 0;
        // The upper half of a disc whose centre lies on the cut at 0.9. Its top at 0.54 leaves a
        // gap below the head, which ends at 0.46.
        const bool body = y >= 0.54f && y <= 0.9f &&
                          disc(x, y, 0.5f, 0.9f, 0.36f) > 0;
        return head || body ? 1.0f : 0.0f;
    }
    if (name == "bullet-icon") {
        // A cartridge lying at a slant, for texts about bullets.
        const float u = (x - 0.5f) * 0.7071f + (y - 0.5f) * 0.7071f, v = -(x - 0.5f) * 0.7071f + (y - 0.5f) * 0.7071f;
        const bool caseBody = std::abs(v) <= 0.12f && u >= -0.12f && u <= 0.38f;
        const bool tip = u < -0.12f && u >= -0.38f && std::abs(v) <= 0.12f * std::sqrt(std::max(0.0f, (u + 0.38f) / 0.26f));
        return caseBody || tip ? 1.0f : 0.0f;
    }
    if (name == "settings") {
        // A gear: a toothed ring round a hole.
        const float dx = x - 0.5f, dy = y - 0.5f, r = std::sqrt(dx * dx + dy * dy);
        // The cosine of eight times the angle peaks eight times per turn, which makes eight teeth.
        // The outer radius is 0.42 on a tooth and 0.33 between teeth.
        const float tooth = std::cos(std::atan2(dy, dx) * 8) > 0.3f ? 0.42f : 0.33f;
        return r <= tooth && r >= 0.14f ? 1.0f : 0.0f;
    }
    return -1;
}

} // namespace

const std::vector<std::string_view>& spriteNames() {
    // Built on the first call and kept. The views point at string literals, so callers may hold on
    // to them.
    static const std::vector<std::string_view> names{
        "crosshair", "crosshair-detected", "scope", "bullet", "round", "ring", "fire", "button", "zoom-handle", "dot",
        // icons
        "lock", "tick", "close", "sound-on", "sound-off", "graphics-high", "graphics-low", "coin", "clock", "target",
        "home", "replay", "next", "play", "pause", "star", "settings", "shop", "garage", "hunter", "bullet-icon", "magnifier",
        // panels, button faces with an icon, the loading picture
        "card", "button-ring", "button-sound-on", "button-sound-off", "button-graphics-high", "button-graphics-low", "loading-art"};
    return names;
}

namespace {

// A rounded rectangle of `w` x `h` pixels, corners of `radius` pixels, in 0..1 coordinates.
float roundedRect(float x, float y, int w, int h, float radius) {
    const float px = x * float(w), py = y * float(h);
    // How far the point lies beyond the inner rectangle that joins the corner centres; both are 0
    // inside it. The result falls from 1 to 0 over the last pixel before the edge: with radius 16,
    // half a pixel in from a straight side gives 16 - 15.5 = 0.5. Points outside the picture give
    // 0.
    const float dx = std::max({radius - px, px - (float(w) - radius), 0.0f});
    const float dy = std::max({radius - py, py - (float(h) - radius), 0.0f});
    return std::clamp(radius - std::hypot(dx, dy), 0.0f, 1.0f);
}

// A button face: the rounded button with an icon set dark into its left end, so a tinted face
// reads as the button's colour with the icon in a deeper shade of it.
engine::SpriteImage buttonFace(std::string_view iconName) {
    const int w = 288, h = 96;
    engine::SpriteImage img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    const float iconLeft = 22.0f / w, iconSide = 60.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float a = 0, mark = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float u = (x + (sx + 0.5f) / 4) / float(w), v = (y + (sy + 0.5f) / 4) / float(h);
                    a += roundedRect(u, v, w, h, h * 0.25f);
                    // Maps the point into the icon's own 0..1 square, 60 pixels wide, 22 from the
                    // left and (96 - 60) / 2 = 18 from the top. Samples outside that square leave
                    // the face unmarked.
                    const float iu = (u - iconLeft) * float(w) / iconSide, iv = (v * float(h) - (h - iconSide) / 2) / iconSide;
                    if (iu >= 0 && iu <= 1 && iv >= 0 && iv <= 1) mark += std::clamp(icon(iconName, iu, iv), 0.0f, 1.0f);
                }
            a /= 16;
            mark /= 16;
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            // The icon changes only the grey, from 255 down to 50 at full coverage; alpha comes
            // from the face alone, so the icon never makes a hole.
            p[0] = p[1] = p[2] = uint8_t(std::lround(255 - mark * 205));
            p[3] = uint8_t(std::lround(a * 255));
        }
    return img;
}

struct Rgb {
    float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb hex(uint32_t v) { return {float((v >> 16) & 255) / 255, float((v >> 8) & 255) / 255, float(v & 255) / 255}; }

// The loading picture: a low-poly forest ground at golden hour, far ridges melting into the sky,
// dark pines in front and a stag on the near ridge.
engine::SpriteImage loadingArt() {
    const int w = 640, h = 360;
    engine::SpriteImage img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    const Rgb zenith = hex(0x4F8FD6), horizon = hex(0xF2DDB0), far = hex(0x8FA9C2), mid = hex(0x4F7A55),
              nearHill = hex(0x3E6B34), pine = hex(0x2E5E3A), pineDark = hex(0x1F3F28), ground = hex(0x6BAA3C),
              sun = hex(0xFFF2C8), stag = hex(0x2A2118);
    // Ridges as piecewise-linear heights (flat facets, the game's low-poly look).
    const auto ridge = [](float x, float base, float amp, float seed) {
        // Gives the skyline's v at x, between base - amp and base. Each unit of t is one facet
        // running straight between two pseudo-random peaks, and neighbouring facets share a peak,
        // so the line has no steps. The first ridge stays within 0.46..0.6.
        const float t = x * 7 + seed;
        const float i = std::floor(t), f = t - i;
        const auto peak = [&](float k) { return std::fmod(std::sin(k * 12.9898f + seed) * 43758.547f, 1.0f); };
        // fmod keeps the sign of the sine, so abs is needed to bring the peaks into 0..1.
        const float a = std::abs(peak(i)), b = std::abs(peak(i + 1));
        return base - amp * (a + (b - a) * f);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            // Painted from back to front: each later test overwrites c, so the order of the blocks
            // decides what hides what. There is one sample per pixel and no edge smoothing.
            Rgb c = mix(zenith, horizon, std::clamp(v / 0.62f, 0.0f, 1.0f));
            // Scaling by w / h measures both axes in picture heights, which keeps the sun round.
            // Its glow fades from 35% at the rim (0.07) to nothing at 0.2.
            const float sd = std::hypot((u - 0.72f) * w / h, v - 0.42f);
            if (sd < 0.07f) c = sun;
            else if (sd < 0.2f) c = mix(c, sun, (0.2f - sd) / 0.13f * 0.35f);
            if (v > ridge(u, 0.6f, 0.14f, 1.3f)) c = mix(far, horizon, 0.35f);
            if (v > ridge(u * 1.4f, 0.7f, 0.12f, 4.1f)) c = mid;
            if (v > ridge(u * 0.9f, 0.8f, 0.08f, 7.7f)) c = nearHill;
            if (v > 0.88f - 0.04f * std::sin(u * 5)) c = mix(ground, nearHill, std::clamp((v - 0.88f) * 3, 0.0f, 0.4f));
            // Pines: stacked triangles on trunks along the near slope.
            for (int k = 0; k < 9; ++k) {
                const float px = 0.04f + 0.118f * k + 0.03f * std::sin(k * 3.1f), base = 0.9f + 0.02f * std::cos(k * 1.7f);
                const float tall = 0.22f + 0.08f * std::abs(std::sin(k * 2.3f));
                // Tree 5 would stand at about u = 0.64, next to the stag's centre at 0.62.
                if (k == 5 || k == 6) continue; // a gap for the stag
                const float dy = base - v;
                if (dy < 0 || dy > tall) continue;
                // Runs from 0 to 1 within each third of the height, which gives three tiers. A
                // tier narrows to a quarter of its width towards its top, and the last factor
                // tapers the whole tree: the half width is 0.06 at the foot and about 0.043 where
                // the second tier begins.
                const float layer = std::fmod(dy / tall * 3, 1.0f);
                const float half = (0.25f + 0.75f * (1 - layer)) * 0.05f * (1.2f - dy / tall);
                if (std::abs(u - px) < half) c = u < px ? pine : pineDark;
            }
            // The stag: body, neck, head and antlers on the gap in the trees.
            const float sx = (u - 0.62f) * w / h, sy = v - 0.6f; // on the near ridge, above the screen's foot
            // sx and sy are in picture heights from the middle of the body, with negative sy
            // upwards. Legs therefore have positive sy, while neck, head and antlers have negative
            // sy. Drawn last, the stag covers any pine behind it.
            const bool body = std::hypot(sx / 0.055f, sy / 0.022f) < 1;
            const bool legs = sy > 0 && sy < 0.06f && (std::abs(sx + 0.035f) < 0.005f || std::abs(sx - 0.035f) < 0.005f);
            const bool neck = sx > 0.03f && sx < 0.055f && sy < -0.005f && sy > -0.05f && std::abs(sx - 0.042f + (sy + 0.025f) * 0.3f) < 0.012f;
            const bool head = std::hypot((sx - 0.06f) / 0.018f, (sy + 0.055f) / 0.01f) < 1;
            const bool antler = sy < -0.06f && sy > -0.1f && (std::abs(sx - 0.05f + (sy + 0.06f) * 0.4f) < 0.003f ||
                                                              std::abs(sx - 0.065f - (sy + 0.06f) * 0.4f) < 0.003f);
            if (body || legs || neck || head || antler) c = stag;
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            p[1] = uint8_t(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            p[2] = uint8_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
            p[3] = 255;
        }
    return img;
}

} // namespace

// Tries the fixed names first, then icon buttons by prefix, then plain icons. A name that matches
// nothing is logged and gives an empty image, so callers have to expect one without pixels.
engine::SpriteImage makeSprite(std::string_view name) {
    if (name == "crosshair") return paintOutlined(64, 64, ticks, 2);
    if (name == "crosshair-detected")
        return paintOutlined(64, 64, [](float x, float y) {
            // The ring's outer edge at 0.46 leaves room for the 2 pixel border, about 0.03 of the
            // 64, inside the picture.
            const float r = std::hypot(x - 0.5f, y - 0.5f);
            return std::max(ticks(x, y), (r > 0.40f && r < 0.46f) ? 1.0f : 0.0f);
        }, 2);
    if (name == "scope")
        return paint(720, 720, [](float x, float y) {
            // Square: drawn at its own shape (the overlay keeps the aspect and fills the bars).
            // The lens is 90% of the side across, with a soft vignette inside the rim.
            const float px = x - 0.5f, py = y - 0.5f;
            const float r = std::hypot(px, py);
            if (r > 0.45f) return 1.0f;           // the tube
            if (r > 0.44f) return 0.9f;           // the dark rim of the lens
            // The alpha climbs from 0 at 0.36 to 0.55 at 0.44, so r = 0.40 gives 0.275. This
            // return comes before the hairs, which therefore end at 0.36.
            if (r > 0.36f) return (r - 0.36f) / 0.08f * 0.55f; // the vignette
            // Mil-dots along both hairs.
            for (int k = 1; k <= 4; ++k) {
                // Dots at 0.05, 0.10, 0.15 and 0.20 from the centre on all four arms. They are
                // tested before the hairs, so they come out at full alpha and not at the hairs'
                // 0.9.
                const float d = 0.05f * float(k);
                if (std::hypot(std::abs(px) - d, py) < 0.0045f || std::hypot(px, std::abs(py) - d) < 0.0045f) return 1.0f;
            }
            const float line = 0.0022f;
            if (std::abs(px) < line && std::abs(py) > 0.03f) return 0.9f;  // vertical hair
            if (std::abs(py) < line && std::abs(px) > 0.03f) return 0.9f;  // horizontal hair
            // The thin hairs were tested first, so the core of a post keeps their 0.9 and only its
            // flanks reach 1. The posts run from 0.28 to the start of the vignette.
            if (std::abs(px) < line * 4 && std::abs(py) > 0.28f) return 1.0f; // thick posts
            if (std::abs(py) < line * 4 && std::abs(px) > 0.28f) return 1.0f;
            return 0.0f;
        }, 0);
    if (name == "bullet")
        return paintOutlined(24, 72, [](float x, float y) {
            if (y > 0.3f && y < 0.97f && x > 0.2f && x < 0.8f) return 1.0f; // case
            if (y <= 0.3f) {                                              // ogive tip
                // A square root rounds the tip: half is 0 at the top, 0.15 at y = 0.075 and 0.3 at
                // the case. The max matters because the outline samples points with negative y.
                const float half = 0.3f * std::sqrt(std::max(0.0f, y / 0.3f));
                return std::abs(x - 0.5f) < half * 0.9f ? 1.0f : 0.0f;
            }
            return 0.0f;
        }, 2);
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
            // The sight mark, a ring with a cross through it, is cut fully clear out of the 0.85
            // disc, so whatever lies behind the button shows through it.
            const bool mark = (r > 0.22f && r < 0.27f) || (std::abs(x - 0.5f) < 0.02f && r < 0.38f) ||
                              (std::abs(y - 0.5f) < 0.02f && r < 0.38f);
            return mark ? 0.0f : 0.85f;
        });
    if (name == "button")
        return paint(192, 64, [](float x, float y) {
            // A rounded rectangle: corners of radius 0.25 of the height.
            const float px = x * 3, r = 0.25f;
            // x was scaled by 3 to match the 192 x 64 shape, so both axes are in button heights
            // and the corners stay circular. The edge fades over 0.02 of the height, about 1.3
            // pixels.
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
    // Drawn as nine slices (a corner of 20 picture pixels), so they keep their corners at any size.
    if (name == "card") return paint(96, 96, [](float x, float y) { return roundedRect(x, y, 96, 96, 16); });
    if (name == "button-ring")
        return paint(96, 96, [](float x, float y) {
            // Subtracts an 88 pixel rectangle set 4 pixels in, leaving a 4 pixel frame. The inner
            // radius is 16 - 4 = 12, so both corners share a centre and the frame keeps its width
            // round them.
            return std::min(roundedRect(x, y, 96, 96, 16), 1.0f - roundedRect((x * 96 - 4) / 88, (y * 96 - 4) / 88, 88, 88, 12));
        });
    if (name.starts_with("button-")) {
        const std::string_view iconName = name.substr(7);
        // One probe is enough, since only the name decides whether icon returns a negative value.
        // An unknown suffix falls through to the tests below.
        if (icon(iconName, 0.5f, 0.5f) >= 0) return buttonFace(iconName);
    }
    if (name == "loading-art") return loadingArt();
    if (icon(name, 0.5f, 0.5f) >= 0) return paint(64, 64, [name](float x, float y) { return icon(name, x, y); });
    engine::logError("art: no sprite named \"{}\"", name);
    return {};
}

int registerSprites(engine::SpriteRegistry& registry) {
    int n = 0;
    // Draws every listed picture and counts those the registry accepted, so a result smaller than
    // the list's size means that some were not added.
    for (std::string_view name : spriteNames())
        if (registry.add(std::string(name), makeSprite(name))) ++n;
    return n;
}

} // namespace art

/*
 * Builds the rifles, the bullet and the pickup as trees of named parts whose meshes are made in
 * code. A rifle starts from one row of the shape table; its stock, barrel and scope are lists of
 * cross-sections that loft sweeps into shells, while the pickup is put together from boxes and
 * cylinders. Finished meshes are cached under string keys, so further copies reuse them. The rifle
 * clips find their parts by path, so part names have to stay in step with them.
 */
#include "content/art/Gear.h"

#include "content/art/Modelling.h"

#include <algorithm>
#include <fmt/format.h>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>


namespace art {

namespace {

constexpr Vec4 kWalnut{0.42f, 0.24f, 0.12f, 1}, kBirch{0.70f, 0.52f, 0.32f, 1}, kBlack{0.10f, 0.10f, 0.11f, 1};
constexpr Vec4 kOlive{0.30f, 0.34f, 0.20f, 1}, kTan{0.70f, 0.60f, 0.42f, 1}, kGrey{0.35f, 0.36f, 0.38f, 1};
constexpr Vec4 kBlued{0.16f, 0.17f, 0.20f, 1}, kSteel{0.62f, 0.63f, 0.66f, 1};

constexpr std::array<const char*, kRifleCount> kNames{"Hunter", "Ranger", "Marksman", "Tracker", "Stalker",
                                                      "Warden", "Sentinel", "Longbow", "Thunder", "Apex"};

// Row i goes with name i, and the values are positional, so both arrays and RifleShape's field
// order have to change together. The shape's stock runs 0 to 3 and its magazine 0 to 2, the kinds
// the mesh builders below know.
constexpr std::array<RifleShape, kRifleCount> kShapes{{
    {0.55f, 0.011f, 0.30f, 0.020f, 0, 0, false, false, kWalnut, kBlued},
    {0.60f, 0.012f, 0.32f, 0.022f, 0, 1, false, false, kBirch, kBlued},
    {0.70f, 0.013f, 0.36f, 0.024f, 1, 1, false, false, kWalnut, kSteel},
    {0.62f, 0.014f, 0.34f, 0.023f, 2, 1, false, true, kBlack, kBlack},
    {0.66f, 0.012f, 0.40f, 0.026f, 1, 0, true, false, kOlive, kBlued},
    {0.58f, 0.016f, 0.28f, 0.022f, 3, 1, false, true, kTan, kGrey},
    {0.75f, 0.014f, 0.42f, 0.028f, 2, 1, true, true, kGrey, kBlack},
    {0.85f, 0.012f, 0.46f, 0.026f, 0, 0, true, false, kBirch, kSteel},
    {0.64f, 0.018f, 0.34f, 0.024f, 3, 2, false, true, kBlack, kGrey},
    {0.90f, 0.015f, 0.50f, 0.030f, 2, 1, true, true, kOlive, kBlack},
}};

// ---- lofted parts: a rifle is drawn as smooth shells swept along its bore ----------------------

// One cross-section of a lofted shell, across X (width) and Y (height) at `z`, centred at `y`.
// Its outline is a superellipse: `square` 2 is an ellipse, higher values square it off towards a
// bevelled box (8 reads as a box with rounded edges).
struct Section {
    float z, y, width, height;
    float square = 3;
};

// How the shell's colour varies over its surface: wood darkens underneath and towards the butt,
// metal has a bright streak along its top.
enum class Finish { Wood, Metal, Matte };

// Sets the cost of every shell: each span between two sections takes 32 triangles and the two caps
// 16 each, so the plainest shell, with two sections, has 64.
constexpr int kRing = 16; // points round every section
constexpr float kTwoPi = 6.28318531f;

Vec4 finished(Vec4 base, Finish finish, Vec3 normal, float along) {
    switch (finish) {
    case Finish::Wood: {
        // Ranges from 0.78 on an underside at the first section to 1.16 on a top face at the last:
        // walnut's red of 0.42 goes from 0.33 to 0.49.
        const float shade = 0.78f + 0.3f * (normal.y * 0.5f + 0.5f) + 0.08f * along;
        return {glm::min(Vec3(base) * shade, Vec3(1)), base.a};
    }
    case Finish::Metal: {
        // The sixth power keeps the streak narrow: a normal straight up adds 0.30, one with y at
        // 0.7 only about 0.035. Clamping first matters, since an even power would light the
        // underside as well.
        const float streak = std::pow(std::max(normal.y, 0.0f), 6.0f);
        return {glm::min(Vec3(base) * 0.9f + Vec3(0.30f) * streak, Vec3(1)), base.a};
    }
    case Finish::Matte: return base;
    }
    return base;
}

// Sweeps the sections (in order of z) into a closed shell: smooth sides, flat caps at both ends.
void loft(MeshBuilder& b, const std::vector<Section>& sections, Vec4 colour, Finish finish,
          const engine::Mat4& m = engine::Mat4(1)) {
    // A single section has no span to sweep and an empty list has no front or back to read below,
    // so either adds nothing.
    if (sections.size() < 2) return;
    // Normals are turned by the plain upper 3x3, which holds for placements that move, turn or
    // scale evenly; an uneven scale would need the inverse transpose.
    const glm::mat3 turn(m);
    const float z0 = sections.front().z, z1 = sections.back().z;
    auto at = [&](const Section& sec, int i, Vec3& position, Vec3& normal) {
        // Half a step off the axes, so no point sits on a flat side's exact normal.
        const float t = kTwoPi * (float(i) + 0.5f) / float(kRing);
        // The power is taken of the absolute value and the sign put back, because a negative base
        // with a fractional exponent gives NaN. For point 0, at 11.25 degrees, a square of 2 gives
        // 0.98 and 0.20 of the half width and height, and 4 gives 0.99 and 0.44: higher values
        // slide the points towards the corners.
        const float c = std::cos(t), sn = std::sin(t), e = 2.0f / sec.square;
        const float x = 0.5f * sec.width * std::copysign(std::pow(std::abs(c), e), c);
        const float y = 0.5f * sec.height * std::copysign(std::pow(std::abs(sn), e), sn);
        // The outline's gradient, for a normal that follows its curve.
        const float q = sec.square - 1;
        // The floor of 1e-4 covers a section of no width or height. Z stays 0, so a taper along
        // the shell does not tilt its shading.
        const Vec3 n(std::copysign(std::pow(std::abs(c), e * q), c) / std::max(sec.width, 1e-4f),
                     std::copysign(std::pow(std::abs(sn), e * q), sn) / std::max(sec.height, 1e-4f), 0);
        position = Vec3(m * engine::Vec4(x, sec.y + y, sec.z, 1));
        normal = glm::normalize(turn * n);
    };
    auto vertexAt = [&](const Section& sec, int i) {
        engine::MeshVertex v{};
        at(sec, i, v.position, v.normal);
        const float along = (sec.z - z0) / std::max(z1 - z0, 1e-4f);
        v.color = finished(colour, finish, v.normal, along);
        return v;
    };
    for (size_t k = 0; k + 1 < sections.size(); ++k)
        for (int i = 0; i < kRing; ++i) {
            const int j = (i + 1) % kRing;
            const engine::MeshVertex a = vertexAt(sections[k], i), bb = vertexAt(sections[k], j);
            const engine::MeshVertex c = vertexAt(sections[k + 1], i), d = vertexAt(sections[k + 1], j);
            const Vec3 out = a.normal + bb.normal + c.normal + d.normal;
            b.triangle(a, bb, c, out);
            b.triangle(bb, d, c, out);
        }
    // Cap corners are copies of the rim vertices with the axis as normal and one colour, so the
    // caps look flat and the edge hard while the sides keep their smooth normals.
    for (const Section* sec : {&sections.front(), &sections.back()}) {
        const Vec3 axis = glm::normalize(turn * Vec3(0, 0, sec == &sections.front() ? -1.0f : 1.0f));
        engine::MeshVertex centre{};
        centre.position = Vec3(m * engine::Vec4(0, sec->y, sec->z, 1));
        centre.normal = axis;
        centre.color = finished(colour, finish, axis, sec == &sections.front() ? 0.0f : 1.0f);
        for (int i = 0; i < kRing; ++i) {
            engine::MeshVertex a = vertexAt(*sec, i), bb = vertexAt(*sec, (i + 1) % kRing);
            a.normal = bb.normal = axis;
            a.color = bb.color = centre.color;
            b.triangle(centre, a, bb, axis);
        }
    }
}

// A round tube along z from `from` to `to`, its radius going through `radii` evenly.
void tube(MeshBuilder& b, float y, float from, float to, std::initializer_list<float> radii, Vec4 colour, Finish finish) {
    // Sections hold full widths, hence 2 * r, and a square of 2 makes them round. The spacing
    // divides by the gaps between radii; with one radius the floor of 1 avoids a division by zero,
    // and loft then draws nothing from the lone section.
    std::vector<Section> sections;
    const size_t n = radii.size();
    size_t i = 0;
    for (float r : radii) {
        const float z = from + (to - from) * float(i++) / float(std::max<size_t>(n - 1, 1));
        sections.push_back({z, y, 2 * r, 2 * r, 2});
    }
    loft(b, sections, colour, finish);
}

// A pistol grip hanging down and back from the wrist at (y, z).
void pistolGrip(MeshBuilder& b, float y, float z, float length, float rake, Vec4 wood) {
    // The grip is swept along its own +z and then turned about x: 90 degrees would hang it
    // straight down, and the rake swings the tip back. With length 0.09 and rake 20 the tip ends
    // 0.085 lower and 0.031 further back than (y, z).
    loft(b, {{0, 0, 0.032f, 0.042f, 3}, {length * 0.6f, 0, 0.034f, 0.046f, 3}, {length, 0, 0.03f, 0.04f, 3}}, wood,
         Finish::Wood, place({0, y, z}, {90 + rake, 0, 0}));
}

// Each butt runs forward past the receiver's rear end at z -0.08, so the two overlap and no gap
// shows. The index must already be within the name table; buildRifle clamps it.
MeshPtr stockMesh(const RifleShape& s, int index) {
    MeshBuilder b(false);
    const Vec4 w = s.wood;
    // Receiver, trigger guard and fore-end are common; the butt differs.
    loft(b, {{-0.08f, 0.018f, 0.046f, 0.056f, 4}, {0.0f, 0.02f, 0.05f, 0.06f, 4}, {0.16f, 0.022f, 0.048f, 0.055f, 4},
             {0.18f, 0.024f, 0.04f, 0.045f, 3}},
         s.metal, Finish::Metal); // receiver
    loft(b, {{0.1f, -0.01f, 0.044f, 0.044f, 3.5f}, {0.16f, -0.008f, 0.048f, 0.05f, 3.5f}, {0.36f, -0.004f, 0.044f, 0.046f, 3.5f},
             {0.42f, 0.0f, 0.036f, 0.036f, 3}, {0.435f, 0.002f, 0.026f, 0.026f, 2.5f}},
         w, Finish::Wood); // fore-end, tapering to a rounded tip
    // Trigger guard: a flat loop under the receiver, and the trigger in it.
    loft(b, {{-0.035f, -0.028f, 0.012f, 0.01f, 2.5f}, {-0.02f, -0.046f, 0.012f, 0.01f, 2.5f}, {0.02f, -0.046f, 0.012f, 0.01f, 2.5f},
             {0.035f, -0.028f, 0.012f, 0.01f, 2.5f}},
         s.metal, Finish::Metal);
    loft(b, {{0, 0, 0.006f, 0.006f, 2}, {0.026f, 0, 0.005f, 0.005f, 2}}, s.metal, Finish::Metal, place({0, -0.012f, -0.002f}, {80, 0, 0}));
    switch (s.stock) {
    case 0: // hunting: a long butt sloping down, with a raised comb for the cheek
        loft(b, {{-0.39f, -0.05f, 0.04f, 0.125f, 3}, {-0.34f, -0.042f, 0.043f, 0.12f, 3}, {-0.22f, -0.026f, 0.044f, 0.092f, 3},
                 {-0.12f, -0.014f, 0.038f, 0.06f, 3}, {-0.07f, -0.008f, 0.036f, 0.05f, 3}, {-0.04f, 0.0f, 0.044f, 0.056f, 3.5f}},
             w, Finish::Wood);
        loft(b, {{-0.3f, 0.004f, 0.036f, 0.03f, 2.5f}, {-0.2f, 0.012f, 0.04f, 0.03f, 2.5f}, {-0.12f, 0.012f, 0.03f, 0.02f, 2.5f}}, w,
             Finish::Wood);
        loft(b, {{-0.4f, -0.05f, 0.042f, 0.128f, 3}, {-0.388f, -0.05f, 0.042f, 0.128f, 3}}, kBlack, Finish::Matte); // recoil pad
        break;
    case 1: // thumbhole: a deep butt whose toe runs forward to meet the grip, a bridge over the thumb
        // The last section lies at z -0.07, y -0.095, right by the tip of the grip added below (z
        // -0.071, y -0.1). The bridge passes over the opening: near z -0.13 its underside is at
        // about 0 and the toe's top near -0.045.
        loft(b, {{-0.39f, -0.045f, 0.042f, 0.13f, 2.8f}, {-0.3f, -0.04f, 0.044f, 0.125f, 2.8f}, {-0.2f, -0.045f, 0.042f, 0.1f, 2.8f},
                 {-0.13f, -0.07f, 0.036f, 0.05f, 2.6f}, {-0.07f, -0.095f, 0.03f, 0.032f, 2.4f}},
             w, Finish::Wood);
        loft(b, {{-0.22f, 0.008f, 0.04f, 0.036f, 2.8f}, {-0.12f, 0.014f, 0.036f, 0.03f, 2.8f}, {-0.04f, 0.008f, 0.042f, 0.046f, 3}}, w,
             Finish::Wood);
        pistolGrip(b, -0.015f, -0.04f, 0.09f, 20, w);
        loft(b, {{-0.4f, -0.045f, 0.044f, 0.132f, 2.8f}, {-0.388f, -0.045f, 0.044f, 0.132f, 2.8f}}, kBlack, Finish::Matte);
        break;
    case 2: // skeleton: round bars framing an open butt, and a pistol grip
        tube(b, 0.012f, -0.36f, -0.04f, {0.011f, 0.011f}, w, Finish::Wood);
        loft(b, {{-0.36f, -0.1f, 0.022f, 0.022f, 2}, {-0.2f, -0.07f, 0.022f, 0.022f, 2}, {-0.08f, -0.04f, 0.022f, 0.022f, 2}}, w,
             Finish::Wood);
        loft(b, {{0, 0, 0.03f, 0.028f, 3}, {0.13f, 0, 0.03f, 0.028f, 3}}, w, Finish::Wood, place({0, 0.02f, -0.37f}, {90, 0, 0}));
        pistolGrip(b, -0.015f, -0.03f, 0.1f, 20, w);
        break;
    default: // straight military: a squarer butt in line with the bore, a pistol grip, a butt plate
        loft(b, {{-0.38f, -0.004f, 0.048f, 0.078f, 5}, {-0.24f, -0.002f, 0.05f, 0.07f, 5}, {-0.1f, 0.004f, 0.044f, 0.05f, 5},
                 {-0.06f, 0.01f, 0.046f, 0.056f, 4}},
             w, Finish::Wood);
        pistolGrip(b, -0.02f, -0.04f, 0.1f, 15, w);
        loft(b, {{-0.392f, -0.005f, 0.054f, 0.082f, 5}, {-0.378f, -0.005f, 0.054f, 0.082f, 5}}, kBlack, Finish::Matte); // butt plate
        break;
    }
    // A maker's band whose place differs per rifle, so even twins differ at a glance.
    const float band = 0.2f + 0.02f * float(index);
    // Band centres run from 0.20 for index 0 to 0.38 for index 9, still on the fore-end, which
    // stops at 0.435; a much longer table would push the band off its tip.
    loft(b, {{band - 0.012f, -0.006f, 0.05f, 0.05f, 3.5f}, {band + 0.012f, -0.006f, 0.05f, 0.05f, 3.5f}}, s.metal, Finish::Metal);
    return b.build(std::string("Rifle ") + kNames[size_t(index)] + " stock");
}

MeshPtr barrelMesh(const RifleShape& s, int index) {
    MeshBuilder b(false);
    // The barrel begins where the receiver ends, and its length is measured from there: 0.55 puts
    // the muzzle at 0.73. The sections below stay in order of z only while 0.3 of the length
    // exceeds 0.08, so a barrel has to be longer than about 0.27.
    const float r = s.barrelRadius, from = 0.18f, to = 0.18f + s.barrelLength;
    // A contoured barrel: thick at the chamber, tapering, with a turned crown at the muzzle.
    loft(b, {{from, 0.025f, 2.8f * r, 2.8f * r, 2}, {from + 0.08f, 0.025f, 2.4f * r, 2.4f * r, 2},
             {from + 0.3f * s.barrelLength, 0.025f, 2.1f * r, 2.1f * r, 2}, {to - 0.012f, 0.025f, 2 * r, 2 * r, 2},
             {to - 0.006f, 0.025f, 2.25f * r, 2.25f * r, 2}, {to, 0.025f, 2.1f * r, 2.1f * r, 2}},
         s.metal, Finish::Metal);
    if (s.muzzleBrake) {
        // Ported rings: wide bands with narrow waists between them.
        const float rb = 1.8f * r, z = to;
        loft(b, {{z - 0.002f, 0.025f, 2 * rb, 2 * rb, 2}, {z + 0.015f, 0.025f, 2 * rb, 2 * rb, 2}, {z + 0.02f, 0.025f, 1.6f * rb, 1.6f * rb, 2},
                 {z + 0.03f, 0.025f, 1.6f * rb, 1.6f * rb, 2}, {z + 0.035f, 0.025f, 2 * rb, 2 * rb, 2}, {z + 0.055f, 0.025f, 2 * rb, 2 * rb, 2},
                 {z + 0.06f, 0.025f, 1.7f * rb, 1.7f * rb, 2}},
             kBlack, Finish::Metal);
    }
    if (s.bipod)
        for (float side : {-1.0f, 1.0f})
            loft(b, {{0, 0, 0.012f, 0.012f, 2}, {0.2f, 0, 0.01f, 0.01f, 2}, {0.21f, 0, 0.016f, 0.016f, 2}}, kBlack, Finish::Metal,
                 place({side * 0.012f, -0.01f, 0.33f}, {75, 0, side * 20}));
    return b.build(std::string("Rifle ") + kNames[size_t(index)] + " barrel");
}

MeshPtr scopeMesh(const RifleShape& s, int index) {
    MeshBuilder b(false);
    const float y = kScopeHeight, R = s.scopeRadius, L = s.scopeLength, mid = 0.08f;
    // The scope is centred on z 0.08, so a length of 0.30 spans -0.07 to 0.23 before the eyepiece
    // and bell add 0.035 and 0.04. Lengths must exceed 0.1 to keep the sections below in order.
    const float back = mid - L / 2, front = mid + L / 2;
    // The tube with its eyepiece behind and the objective bell in front.
    loft(b, {{back - 0.035f, y, 1.6f * R, 1.6f * R, 2}, {back, y, 1.6f * R, 1.6f * R, 2}, {back + 0.03f, y, 1.4f * R, 1.4f * R, 2},
             {front - 0.07f, y, 1.4f * R, 1.4f * R, 2}, {front - 0.035f, y, 2 * R, 2 * R, 2}, {front + 0.035f, y, 2 * R, 2 * R, 2},
             {front + 0.04f, y, 1.85f * R, 1.85f * R, 2}},
         kBlack, Finish::Metal);
    // Turrets on top and at the side.
    loft(b, {{0, 0, 0.024f, 0.024f, 2}, {0.018f, 0, 0.026f, 0.026f, 2}}, kBlack, Finish::Metal, place({0, y + 0.6f * R, mid}, {-90, 0, 0}));
    loft(b, {{0, 0, 0.02f, 0.02f, 2}, {0.014f, 0, 0.022f, 0.022f, 2}}, kBlack, Finish::Metal, place({0.6f * R, y, mid}, {0, 90, 0}));
    // Two rings clamped round the tube on bases down to the receiver.
    for (float z : {-0.04f, 0.18f}) {
        loft(b, {{z - 0.009f, y, 1.65f * R, 1.65f * R, 2}, {z + 0.009f, y, 1.65f * R, 1.65f * R, 2}}, s.metal, Finish::Metal);
        // Each post starts inside the receiver, whose top is just above 0.045, and stops inside
        // the tube. Its length must stay positive, so kScopeHeight has to exceed 0.045 + 0.6 R, or
        // 0.063 for the widest scope.
        const float top = y - 0.6f * R, bottom = 0.045f;
        loft(b, {{0, 0, 0.02f, 0.018f, 4}, {top - bottom, 0, 0.016f, 0.016f, 4}}, s.metal, Finish::Metal,
             place({0, bottom, z}, {-90, 0, 0}));
    }
    return b.build(std::string("Rifle ") + kNames[size_t(index)] + " scope");
}

MeshPtr boltMesh() {
    MeshBuilder b(false);
    b.cylinder(0.006f, 0.006f, 0.05f, 8, place({0.025f, 0, 0}, {0, 0, 90}), kSteel);
    b.sphere(0.011f, 5, 8, place({0.052f, -0.004f, 0}), kSteel);
    return b.build("Rifle bolt");
}

// The box kind is tilted 82 degrees, not 90, so its foot is 0.079 down and 0.011 forward of the
// pivot. A kind other than 0, 1 or 2 adds no geometry.
MeshPtr magazineMesh(int kind) {
    MeshBuilder b(false);
    if (kind == 0) loft(b, {{-0.04f, -0.006f, 0.04f, 0.012f, 4}, {0.04f, -0.006f, 0.04f, 0.012f, 4}}, kBlued, Finish::Metal);
    if (kind == 1)
        loft(b, {{0, 0, 0.03f, 0.07f, 5}, {0.08f, 0, 0.03f, 0.07f, 5}}, kBlack, Finish::Matte, place({0, 0, 0}, {82, 0, 0}));
    if (kind == 2) b.cylinder(0.05f, 0.05f, 0.04f, 16, place({0, -0.05f, 0}, {0, 0, 90}), kBlack);
    return b.build("Rifle magazine " + std::to_string(kind));
}

engine::GameObject& partWith(engine::Scene& scene, engine::Transform* parent, const char* name, Vec3 at, const MeshPtr& mesh,
                             Look look = Look::Solid) {
    engine::GameObject& o = scene.createObject(name, parent);
    o.transform().setLocalPosition(at);
    if (mesh) o.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = mesh, .material = material(look)});
    return o;
}

// The map is static inside a template, and every lambda has its own type, so each call site keeps
// a separate map and its keys need to differ only there. A mesh is made by the first call with a
// key; later calls ignore what their lambda captures. Entries are never dropped, and references to
// them stay valid as the map grows.
template <class F> const MeshPtr& cached(const std::string& key, F&& make) {
    static std::unordered_map<std::string, MeshPtr> cache;
    MeshPtr& slot = cache[key];
    if (!slot) slot = make();
    return slot;
}

} // namespace

// Gives an empty name out of range, where rifleShape clamps: index 12 has no name but gets the
// last row's shape.
std::string_view rifleName(int index) {
    return index >= 0 && index < kRifleCount ? std::string_view(kNames[size_t(index)]) : std::string_view();
}

RifleShape rifleShape(int index) { return kShapes[size_t(std::clamp(index, 0, kRifleCount - 1))]; }

engine::GameObject& buildRifle(engine::Scene& scene, int index, engine::Transform* parent) {
    index = std::clamp(index, 0, kRifleCount - 1);
    const RifleShape s = kShapes[size_t(index)];
    const std::string key = std::to_string(index);
    engine::GameObject& model = scene.createObject("Model", parent);
    engine::GameObject& body = partWith(scene, &model.transform(), "Body", {0, 0, 0},
                                        cached("stock" + key, [&] { return stockMesh(s, index); }));
    partWith(scene, &body.transform(), "Barrel", {0, 0, 0}, cached("barrel" + key, [&] { return barrelMesh(s, index); }));
    partWith(scene, &body.transform(), "Scope", {0, 0, 0}, cached("scope" + key, [&] { return scopeMesh(s, index); }));
    // One bolt serves every rifle, and the magazines are keyed by kind, so ten rifles need at most
    // three.
    partWith(scene, &body.transform(), "Bolt", {0.02f, 0.03f, -0.02f}, cached("bolt", [] { return boltMesh(); }));
    partWith(scene, &body.transform(), "Magazine", {0, -0.025f, 0.08f},
             cached("magazine" + std::to_string(s.magazine), [&] { return magazineMesh(s.magazine); }));
    // Marks the end of the bore at the barrel's own height, for a barrel of 0.55 at z 0.73. With a
    // brake it moves 0.03 on, halfway along the brake's 0.06.
    partWith(scene, &body.transform(), "Muzzle", {0, 0.025f, 0.18f + s.barrelLength + (s.muzzleBrake ? 0.03f : 0.0f)}, nullptr);
    return model;
}

std::vector<std::shared_ptr<engine::AnimationClip>> rifleClips() {
    // These paths start below Model, so the clips play on the object buildRifle returns, and they
    // must match the part names given there.
    return {engine::makeRifleFireClip({.body = "Body", .bolt = "Body/Bolt"}),
            engine::makeRifleReloadClip({.body = "Body", .magazine = "Body/Magazine", .bolt = "Body/Bolt"})};
}

engine::GameObject& buildBullet(engine::Scene& scene, engine::Transform* parent) {
    engine::GameObject& root = scene.createObject("Bullet", parent);
    const MeshPtr& mesh = cached("bullet", [] {
        MeshBuilder b(true);
        const Vec4 copper{0.78f, 0.45f, 0.22f, 1}, brass{0.80f, 0.65f, 0.30f, 1};
        b.cylinder(0.0045f, 0.0045f, 0.02f, 10, place({0, 0, -0.005f}, {90, 0, 0}), brass);
        b.cylinder(0.0045f, 0.0015f, 0.018f, 10, place({0, 0, 0.014f}, {90, 0, 0}), copper);
        b.sphere(0.0016f, 3, 6, place({0, 0, 0.023f}), copper);
        return b.build("Bullet");
    });
    partWith(scene, &root.transform(), "Model", {0, 0, 0}, mesh);
    return root;
}

engine::GameObject& buildPickup(engine::Scene& scene, engine::Transform* parent) {
    return buildPickup(scene, parent, kPickupPaint);
}

engine::GameObject& buildPickup(engine::Scene& scene, engine::Transform* parent, Vec4 paint) {
    const Vec4 trim{0.12f, 0.12f, 0.13f, 1}, chrome{0.75f, 0.76f, 0.78f, 1};
    engine::GameObject& root = scene.createObject("Pickup", parent);
    const float wheelR = kPickupWheelRadius;
    // The paint is baked into the vertices, so each colour needs its own mesh and the key carries
    // its channels; trucks of one colour share theirs.
    const MeshPtr& body = cached(fmt::format("pickup body {} {} {}", paint.r, paint.g, paint.b), [&] {
        MeshBuilder b(true);
        b.box({1.9f, 0.5f, 5.2f}, place({0, 0.75f, 0}), paint);           // chassis and lower body
        b.box({1.8f, 0.75f, 1.9f}, place({0, 1.35f, 0.25f}), paint);      // cabin
        b.box({1.9f, 0.08f, 2.1f}, place({0, 1.04f, -1.5f}), trim);       // bed floor
        for (float s : {-1.0f, 1.0f}) b.box({0.08f, 0.45f, 2.1f}, place({s * 0.91f, 1.25f, -1.5f}), paint); // bed sides
        b.box({1.9f, 0.45f, 0.08f}, place({0, 1.25f, -2.56f}), paint);    // tailgate
        b.box({2.0f, 0.18f, 0.15f}, place({0, 0.6f, 2.62f}), chrome);     // bumper
        b.box({2.0f, 0.18f, 0.15f}, place({0, 0.6f, -2.62f}), chrome);
        b.box({1.5f, 0.3f, 0.05f}, place({0, 0.85f, 2.6f}), trim);        // grille
        for (float s : {-1.0f, 1.0f})
            for (float z : {1.6f, -1.6f}) b.box({0.1f, 0.25f, 1.1f}, place({s * 0.98f, 0.95f, z}), trim); // wheel arches
        return b.build("Pickup body");
    });
    engine::GameObject& bodyObject = partWith(scene, &root.transform(), "Body", {0, 0, 0}, body);
    const MeshPtr& glass = cached("pickup glass", [] {
        MeshBuilder b(false);
        b.box({1.7f, 0.5f, 0.04f}, place({0, 1.5f, 1.21f}, {-12, 0, 0}));
        b.box({1.7f, 0.45f, 0.04f}, place({0, 1.5f, -0.7f}));
        return b.build("Pickup glass");
    });
    partWith(scene, &bodyObject.transform(), "Glass", {0, 0, 0}, glass, Look::Glass);
    const MeshPtr& steering = cached("pickup steering", [&] {
        MeshBuilder b(true);
        b.cylinder(0.19f, 0.19f, 0.03f, 12, place({0, 0, 0}, {90, 0, 0}), trim);
        return b.build("Steering wheel");
    });
    // The wheel's axle lies along the object's z, so a spin about local z steers it. The -30 tilt
    // set next is the object's own rotation, and code that sets a new rotation has to include it.
    engine::GameObject& wheelObject = partWith(scene, &bodyObject.transform(), "SteeringWheel", {0.4f, 1.35f, 0.8f}, steering);
    wheelObject.transform().setLocalEulerAngles({-30, 0, 0});
    const MeshPtr& lamp = cached("pickup lamp", [] {
        MeshBuilder b(false);
        b.box({0.3f, 0.18f, 0.06f});
        return b.build("Back light");
    });
    for (auto [name, x] : {std::pair{"BackLightL", -0.75f}, std::pair{"BackLightR", 0.75f}}) {
        engine::GameObject& l = scene.createObject(name, &bodyObject.transform());
        l.transform().setLocalPosition({x, 1.1f, -2.62f});
        // Made inside the loop, so every lamp of every truck has its own material and can be
        // tinted without changing another.
        auto shared = std::make_shared<engine::Material>(engine::MaterialDesc{
            .name = "Back light", .shader = engine::ShaderKind::Transparent, .color = {1, 0.1f, 0.05f, 1}});
        shared->setColor("_TintColor", {1, 1, 1, 0.5f});
        l.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = lamp, .material = shared, .castShadows = false});
    }
    const MeshPtr& tyre = cached("pickup wheel", [&] {
        MeshBuilder b(true);
        b.cylinder(wheelR, wheelR, 0.3f, 14, place({0, 0, 0}, {0, 0, 90}), trim);
        b.cylinder(wheelR * 0.55f, wheelR * 0.55f, 0.32f, 8, place({0, 0, 0}, {0, 0, 90}), chrome);
        return b.build("Pickup wheel");
    });
    // Wheels hang from the root, not from Body, so the body can rock without them, and their
    // centres sit one radius up so they touch the ground at y 0.
    for (auto [name, x, z] : {std::tuple{"WheelFL", -0.85f, 1.6f}, std::tuple{"WheelFR", 0.85f, 1.6f},
                              std::tuple{"WheelBL", -0.85f, -1.6f}, std::tuple{"WheelBR", 0.85f, -1.6f}})
        partWith(scene, &root.transform(), name, {x, wheelR, z}, tyre);
    return root;
}

} // namespace art

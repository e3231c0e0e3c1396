#include "content/art/Gear.h"

#include <algorithm>
#include <fmt/format.h>
#include <array>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "content/art/Materials.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/Renderers.h"

namespace art {

using engine::MeshBuilder;
using engine::MeshPtr;
using engine::place;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr Vec4 kWalnut{0.42f, 0.24f, 0.12f, 1}, kBirch{0.70f, 0.52f, 0.32f, 1}, kBlack{0.10f, 0.10f, 0.11f, 1};
constexpr Vec4 kOlive{0.30f, 0.34f, 0.20f, 1}, kTan{0.70f, 0.60f, 0.42f, 1}, kGrey{0.35f, 0.36f, 0.38f, 1};
constexpr Vec4 kBlued{0.16f, 0.17f, 0.20f, 1}, kSteel{0.62f, 0.63f, 0.66f, 1};

constexpr std::array<const char*, kRifleCount> kNames{"Hunter", "Ranger", "Marksman", "Tracker", "Stalker",
                                                      "Warden", "Sentinel", "Longbow", "Thunder", "Apex"};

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

MeshPtr stockMesh(const RifleShape& s, int index) {
    MeshBuilder b(true);
    const Vec4 w = s.wood;
    // Receiver, trigger guard and fore-end are common; the butt differs.
    b.box({0.05f, 0.06f, 0.26f}, place({0, 0.02f, 0.05f}), s.metal);                     // receiver
    b.box({0.045f, 0.05f, 0.30f}, place({0, -0.005f, 0.28f}), w);                        // fore-end
    b.box({0.012f, 0.035f, 0.06f}, place({0, -0.035f, 0.0f}), s.metal);                  // trigger guard
    switch (s.stock) {
    case 0: // hunting: a long sloped butt with a cheek piece
        b.box({0.045f, 0.07f, 0.34f}, place({0, -0.03f, -0.22f}, {-8, 0, 0}), w);
        b.box({0.05f, 0.035f, 0.14f}, place({0, 0.015f, -0.22f}), w);
        break;
    case 1: // thumbhole: a deep butt with an open grip
        b.box({0.045f, 0.11f, 0.24f}, place({0, -0.04f, -0.27f}), w);
        b.box({0.045f, 0.03f, 0.12f}, place({0, 0.02f, -0.1f}, {-15, 0, 0}), w);
        b.box({0.045f, 0.08f, 0.03f}, place({0, -0.05f, -0.05f}, {20, 0, 0}), w);
        break;
    case 2: // skeleton: a frame of bars and a pistol grip
        b.box({0.02f, 0.02f, 0.3f}, place({0, 0.015f, -0.2f}), w);
        b.box({0.02f, 0.02f, 0.3f}, place({0, -0.06f, -0.22f}, {-12, 0, 0}), w);
        b.box({0.03f, 0.12f, 0.025f}, place({0, -0.03f, -0.36f}), w);
        b.box({0.035f, 0.09f, 0.04f}, place({0, -0.06f, -0.03f}, {18, 0, 0}), w);
        break;
    default: // straight military: a square butt in line with the bore
        b.box({0.05f, 0.06f, 0.3f}, place({0, 0.0f, -0.24f}), w);
        b.box({0.04f, 0.1f, 0.045f}, place({0, -0.07f, -0.04f}, {15, 0, 0}), w);
        b.box({0.054f, 0.075f, 0.02f}, place({0, -0.005f, -0.39f}), kBlack); // butt plate
        break;
    }
    // A maker's stripe whose place differs per rifle, so even twins differ at a glance.
    b.box({0.047f, 0.008f, 0.03f}, place({0, 0.03f, 0.2f + 0.02f * float(index)}), s.metal);
    return b.build(std::string("Rifle ") + kNames[size_t(index)] + " stock");
}

MeshPtr barrelMesh(const RifleShape& s, int index) {
    MeshBuilder b(true);
    b.cylinder(s.barrelRadius * 1.4f, s.barrelRadius, s.barrelLength, 8, place({0, 0.025f, 0.18f + s.barrelLength / 2}, {90, 0, 0}), s.metal);
    if (s.muzzleBrake) b.cylinder(s.barrelRadius * 1.8f, s.barrelRadius * 1.8f, 0.06f, 8, place({0, 0.025f, 0.18f + s.barrelLength}, {90, 0, 0}), kBlack);
    if (s.bipod)
        for (float side : {-1.0f, 1.0f}) b.cylinder(0.006f, 0.006f, 0.2f, 4, place({side * 0.03f, -0.06f, 0.42f}, {15, 0, side * 20}), kBlack);
    return b.build(std::string("Rifle ") + kNames[size_t(index)] + " barrel");
}

MeshPtr scopeMesh(const RifleShape& s, int index) {
    MeshBuilder b(true);
    const float y = kScopeHeight;
    b.cylinder(s.scopeRadius * 0.7f, s.scopeRadius * 0.7f, s.scopeLength, 10, place({0, y, 0.08f}, {90, 0, 0}), kBlack);
    b.cylinder(s.scopeRadius, s.scopeRadius * 0.75f, 0.07f, 10, place({0, y, 0.08f + s.scopeLength / 2}, {90, 0, 0}), kBlack);
    b.cylinder(s.scopeRadius * 0.8f, s.scopeRadius * 0.7f, 0.06f, 10, place({0, y, 0.08f - s.scopeLength / 2}, {90, 0, 0}), kBlack);
    b.cylinder(0.012f, 0.012f, 0.02f, 6, place({0, y + s.scopeRadius * 0.8f, 0.08f}), kBlack); // turret
    for (float z : {-0.04f, 0.18f}) b.box({0.02f, y - 0.04f, 0.018f}, place({0, 0.04f + (y - 0.04f) / 2, z}), s.metal);
    return b.build(std::string("Rifle ") + kNames[size_t(index)] + " scope");
}

MeshPtr boltMesh() {
    MeshBuilder b(true);
    b.cylinder(0.006f, 0.006f, 0.05f, 5, place({0.025f, 0, 0}, {0, 0, 90}), kSteel);
    b.sphere(0.011f, 3, 6, place({0.052f, -0.004f, 0}), kSteel);
    return b.build("Rifle bolt");
}

MeshPtr magazineMesh(int kind) {
    MeshBuilder b(true);
    if (kind == 0) b.box({0.04f, 0.012f, 0.08f}, place({0, -0.006f, 0}), kBlued);
    if (kind == 1) b.box({0.03f, 0.08f, 0.07f}, place({0, -0.04f, 0}, {-8, 0, 0}), kBlack);
    if (kind == 2) b.cylinder(0.05f, 0.05f, 0.04f, 12, place({0, -0.05f, 0}, {0, 0, 90}), kBlack);
    return b.build("Rifle magazine " + std::to_string(kind));
}

engine::GameObject& partWith(engine::Scene& scene, engine::Transform* parent, const char* name, Vec3 at, const MeshPtr& mesh,
                             Look look = Look::Solid) {
    engine::GameObject& o = scene.createObject(name, parent);
    o.transform().setLocalPosition(at);
    if (mesh) o.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = mesh, .material = material(look)});
    return o;
}

template <class F> const MeshPtr& cached(const std::string& key, F&& make) {
    static std::unordered_map<std::string, MeshPtr> cache;
    MeshPtr& slot = cache[key];
    if (!slot) slot = make();
    return slot;
}

} // namespace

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
    partWith(scene, &body.transform(), "Bolt", {0.02f, 0.03f, -0.02f}, cached("bolt", [] { return boltMesh(); }));
    partWith(scene, &body.transform(), "Magazine", {0, -0.025f, 0.08f},
             cached("magazine" + std::to_string(s.magazine), [&] { return magazineMesh(s.magazine); }));
    partWith(scene, &body.transform(), "Muzzle", {0, 0.025f, 0.18f + s.barrelLength + (s.muzzleBrake ? 0.03f : 0.0f)}, nullptr);
    return model;
}

std::vector<std::shared_ptr<engine::AnimationClip>> rifleClips() {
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
    for (auto [name, x, z] : {std::tuple{"WheelFL", -0.85f, 1.6f}, std::tuple{"WheelFR", 0.85f, 1.6f},
                              std::tuple{"WheelBL", -0.85f, -1.6f}, std::tuple{"WheelBR", 0.85f, -1.6f}})
        partWith(scene, &root.transform(), name, {x, wheelR, z}, tyre);
    return root;
}

} // namespace art

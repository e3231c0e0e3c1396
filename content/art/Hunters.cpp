/*
 * Assembles a hunter from coloured boxes, cylinders and spheres: an outfit row gives colours and
 * hat, the mesh makers turn it into torso, head, arm and leg, and buildHunter hangs these as
 * separate objects that turn about their own origins. Meshes are cached by part and outfit name,
 * so a second hunter of the same kind gets new objects but shares the meshes. Each mesh is
 * modelled round its joint, which ties the sizes in the makers to the offsets in buildHunter.
 */
#include "content/art/Hunters.h"

#include "content/art/Modelling.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "engine/scene/Scene.h"

namespace art {

namespace {

// One hunter's looks. `name` also names the root object and is part of the mesh cache key, so two
// rows must not share it.
struct Outfit {
    const char* name;
    Vec4 jacket, trousers, boots, skin, hat, accent;
    int hat_kind; // 0 cap, 1 beanie, 2 fur hat
    bool beard;
};

const std::array<Outfit, kHunterCount> kOutfits{{
    {"Ranger", {0.26f, 0.36f, 0.22f, 1}, {0.32f, 0.3f, 0.24f, 1}, {0.22f, 0.15f, 0.1f, 1}, {0.86f, 0.68f, 0.55f, 1},
     {0.45f, 0.32f, 0.18f, 1}, {0.7f, 0.62f, 0.4f, 1}, 0, false},
    {"Tracker", {0.92f, 0.45f, 0.08f, 1}, {0.2f, 0.22f, 0.26f, 1}, {0.12f, 0.1f, 0.09f, 1}, {0.62f, 0.45f, 0.33f, 1},
     {0.95f, 0.5f, 0.1f, 1}, {0.15f, 0.15f, 0.15f, 1}, 1, false},
    {"Trapper", {0.45f, 0.3f, 0.18f, 1}, {0.28f, 0.24f, 0.2f, 1}, {0.18f, 0.12f, 0.08f, 1}, {0.9f, 0.74f, 0.62f, 1},
     {0.55f, 0.42f, 0.3f, 1}, {0.85f, 0.8f, 0.7f, 1}, 2, true},
}};

// Calls `make` only while the slot is empty. The static map exists once per callable type, so each
// lambda in buildHunter fills a map of its own. The returned reference stays valid as the map
// grows, since unordered_map does not move its elements when it rehashes.
template <class F> const MeshPtr& cached(const std::string& key, F&& make) {
    static std::unordered_map<std::string, MeshPtr> cache;
    MeshPtr& slot = cache[key];
    if (!slot) slot = make();
    return slot;
}

engine::GameObject& part(engine::Scene& scene, engine::Transform* parent, const char* name, Vec3 at, const MeshPtr& mesh) {
    engine::GameObject& o = scene.createObject(name, parent);
    o.transform().setLocalPosition(at);
    o.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = mesh, .material = material(Look::Solid)});
    return o;
}

// Modelled upwards from the hips at y = 0. The neck ends at 0.62 + 0.04 = 0.66, the height at
// which buildHunter sets the head; sling and rifle have negative z because they hang on the back.
MeshPtr torso(const Outfit& o) {
    MeshBuilder b(true);
    b.box({0.46f, 0.58f, 0.26f}, place({0, 0.3f, 0}), o.jacket);            // jacket
    b.box({0.48f, 0.08f, 0.28f}, place({0, 0.04f, 0}), o.accent);           // belt
    b.box({0.14f, 0.08f, 0.2f}, place({0, 0.62f, 0}), o.skin);              // neck
    b.box({0.1f, 0.5f, 0.04f}, place({0.14f, 0.34f, -0.15f}, {0, 0, 25}), o.accent); // rifle sling
    b.cylinder(0.03f, 0.03f, 0.9f, 6, place({-0.05f, 0.4f, -0.19f}, {0, 0, -25}), {0.35f, 0.22f, 0.12f, 1}); // slung rifle
    return b.build(std::string("Hunter torso ") + o.name);
}

MeshPtr head(const Outfit& o) {
    MeshBuilder b(true);
    b.box({0.22f, 0.26f, 0.24f}, place({0, 0.13f, 0}), o.skin);
    b.box({0.16f, 0.03f, 0.02f}, place({0, 0.17f, 0.12f}), {0.12f, 0.1f, 0.1f, 1}); // brows and eyes
    if (o.beard) b.box({0.22f, 0.12f, 0.06f}, place({0, 0.03f, 0.11f}), {0.4f, 0.3f, 0.22f, 1});
    switch (o.hat_kind) {
    case 0: // cap with a peak
        b.box({0.25f, 0.08f, 0.27f}, place({0, 0.28f, 0}), o.hat);
        b.box({0.22f, 0.02f, 0.12f}, place({0, 0.25f, 0.17f}), o.hat);
        break;
    case 1: // beanie
        b.cylinder(0.13f, 0.1f, 0.14f, 10, place({0, 0.3f, 0}), o.hat);
        b.sphere(0.04f, 3, 6, place({0, 0.39f, 0}), o.hat);
        break;
    default: // fur hat with ear flaps
        b.cylinder(0.15f, 0.15f, 0.16f, 10, place({0, 0.3f, 0}), o.hat);
        for (float s : {-1.0f, 1.0f}) b.box({0.04f, 0.14f, 0.12f}, place({s * 0.13f, 0.17f, 0}), o.hat);
        break;
    }
    return b.build(std::string("Hunter head ") + o.name);
}

// Hangs down from the shoulder at the origin, so turning the object swings the whole arm; one mesh
// serves both sides.
MeshPtr arm(const Outfit& o) {
    MeshBuilder b(true);
    b.box({0.12f, 0.56f, 0.13f}, place({0, -0.28f, 0}), o.jacket);
    b.box({0.1f, 0.1f, 0.11f}, place({0, -0.6f, 0}), o.skin);
    return b.build(std::string("Hunter arm ") + o.name);
}

MeshPtr leg(const Outfit& o) {
    MeshBuilder b(true);
    b.box({0.17f, 0.86f, 0.18f}, place({0, -0.45f, 0}), o.trousers);
    b.box({0.18f, 0.12f, 0.28f}, place({0, -0.94f, 0.04f}), o.boots);
    return b.build(std::string("Hunter leg ") + o.name);
}

} // namespace

std::string_view hunterName(int index) {
    // The range is checked before the cast, which would turn a negative index into a huge size_t.
    return index >= 0 && index < kHunterCount ? std::string_view(kOutfits[size_t(index)].name) : std::string_view();
}

engine::GameObject& buildHunter(engine::Scene& scene, int index, engine::Transform* parent, bool seated) {
    // Index -1 builds the Ranger and 7 the Trapper.
    const Outfit& o = kOutfits[size_t(std::clamp(index, 0, kHunterCount - 1))];
    const std::string key = o.name;
    engine::GameObject& root = scene.createObject(o.name, parent);
    engine::GameObject& model = scene.createObject("Model", &root.transform());
    const float hips = seated ? 0.0f : 1.0f;
    engine::GameObject& body = part(scene, &model.transform(), "Body", {0, hips, 0}, cached("torso" + key, [&] { return torso(o); }));
    part(scene, &body.transform(), "Head", {0, 0.66f, 0}, cached("head" + key, [&] { return head(o); }));
    const MeshPtr& armMesh = cached("arm" + key, [&] { return arm(o); });
    engine::GameObject& left = part(scene, &body.transform(), "ArmL", {-0.3f, 0.56f, 0}, armMesh);
    engine::GameObject& right = part(scene, &body.transform(), "ArmR", {0.3f, 0.56f, 0}, armMesh);
    const MeshPtr& legMesh = cached("leg" + key, [&] { return leg(o); });
    // The legs hang under the model, not the body, so turning the torso leaves the feet where they
    // are.
    engine::GameObject& legL = part(scene, &model.transform(), "LegL", {-0.12f, hips, 0}, legMesh);
    engine::GameObject& legR = part(scene, &model.transform(), "LegR", {0.12f, hips, 0}, legMesh);
    // At 85 degrees a leg 1 m long ends about 0.09 m below the hips, just short of level.
    if (seated) {
        // Thighs forward, arms reaching for the wheel.
        legL.transform().setLocalEulerAngles({-85, 0, 0});
        legR.transform().setLocalEulerAngles({-85, 0, 0});
        left.transform().setLocalEulerAngles({-60, 0, 0});
        right.transform().setLocalEulerAngles({-60, 0, 0});
    } else {
        left.transform().setLocalEulerAngles({0, 0, 6});
        right.transform().setLocalEulerAngles({0, 0, -6});
    }
    return root;
}

} // namespace art

#include "content/scenes/Models.h"

#include <unordered_map>

#include "engine/render/MeshShapes.h"
#include "engine/render/Renderers.h"

namespace content {

using engine::GameObject;
using engine::MeshBuilder;
using engine::place;
using engine::Vec3;
using engine::Vec4;

engine::MaterialPtr litMaterial(const std::string& name, engine::Color color) {
    // Models share materials by name, so a scene of many animals draws with few materials.
    static std::unordered_map<std::string, engine::MaterialPtr> cache;
    auto& slot = cache[name];
    if (!slot) slot = std::make_shared<engine::Material>(engine::MaterialDesc{.name = name, .color = color});
    return slot;
}

engine::MaterialPtr unlitMaterial(const std::string& name, engine::Color color) {
    static std::unordered_map<std::string, engine::MaterialPtr> cache;
    auto& slot = cache[name];
    if (!slot)
        slot = std::make_shared<engine::Material>(
            engine::MaterialDesc{.name = name, .shader = engine::ShaderKind::Unlit, .color = color});
    return slot;
}

AnimalShape animalShape(AnimalKind kind) {
    switch (kind) {
    case AnimalKind::Deer:
        return {1.3f, 1.0f, 0.8f, 0.55f, 0.28f, {0.55f, 0.36f, 0.2f, 1}, {0.9f, 0.85f, 0.75f, 1}, true, false};
    case AnimalKind::Herd:
    case AnimalKind::HerdRunner:
        return {1.5f, 1.1f, 0.7f, 0.5f, 0.35f, {0.42f, 0.38f, 0.3f, 1}, {0.25f, 0.2f, 0.15f, 1}, false, false};
    case AnimalKind::Raptor:
    case AnimalKind::RaptorWalker:
        return {1.8f, 1.1f, 0.9f, 0.6f, 0.4f, {0.3f, 0.5f, 0.25f, 1}, {0.8f, 0.75f, 0.4f, 1}, false, true};
    case AnimalKind::Rex:
        return {3.6f, 2.4f, 1.8f, 0.9f, 0.9f, {0.35f, 0.28f, 0.22f, 1}, {0.7f, 0.2f, 0.15f, 1}, false, true};
    }
    return {1, 1, 0.6f, 0.5f, 0.3f, {1, 1, 1, 1}, {1, 1, 1, 1}, false, false};
}

namespace {
engine::MeshPtr cachedMesh(const std::string& key, const std::function<engine::MeshPtr()>& make) {
    static std::unordered_map<std::string, engine::MeshPtr> cache;
    auto& slot = cache[key];
    if (!slot) slot = make();
    return slot;
}

GameObject& part(engine::Scene& scene, engine::Transform* parent, const char* name, Vec3 at, engine::MeshPtr mesh,
                 engine::MaterialPtr material) {
    GameObject& o = scene.createObject(name, parent);
    o.transform().setLocalPosition(at);
    if (mesh) o.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = std::move(mesh), .material = std::move(material)});
    return o;
}
} // namespace

GameObject& buildAnimalModel(engine::Scene& scene, engine::Transform* parent, AnimalKind kind) {
    const AnimalShape s = animalShape(kind);
    const std::string key(animalKindName(kind));
    const auto material = litMaterial("animal", {1, 1, 1, 1}); // colours live in the vertices

    GameObject& model = scene.createObject("Model", parent);
    // Body: the trunk, centred at shoulder height.
    const float bodyY = s.legLength + (s.height - s.legLength) * 0.5f;
    const auto bodyMesh = cachedMesh(key + "/body", [&] {
        MeshBuilder b(true);
        const float r = (s.height - s.legLength) * 0.55f;
        b.capsule(r, s.length, 10, place({0, 0, 0}, {90, 0, 0}), s.color);
        b.sphere(r * 0.7f, 6, 8, place({0, -r * 0.35f, 0}, {0, 0, 0}, {1, 0.6f, 1.6f}), s.accent);
        return b.build(key + " body");
    });
    GameObject& body = part(scene, &model.transform(), "Body", {0, bodyY, 0}, bodyMesh, material);

    const auto legMesh = cachedMesh(key + "/leg", [&] {
        MeshBuilder b(true);
        b.cylinder(s.legLength * 0.09f, s.legLength * 0.06f, s.legLength, 6, place({0, -s.legLength * 0.5f, 0}), s.color);
        b.box(Vec3(s.legLength * 0.12f, 0.06f, s.legLength * 0.18f), place({0, -s.legLength, 0.03f}), Vec4(Vec3(s.accent) * 0.6f, 1));
        return b.build(key + " leg");
    });
    const auto smallLegMesh = cachedMesh(key + "/arm", [&] {
        MeshBuilder b(true);
        b.cylinder(s.legLength * 0.05f, s.legLength * 0.04f, s.legLength * 0.45f, 6,
                   place({0, -s.legLength * 0.22f, 0}, {-30, 0, 0}), s.color);
        return b.build(key + " arm");
    });
    const float hipY = -(s.height - s.legLength) * 0.4f;
    const float halfWidth = (s.height - s.legLength) * 0.35f;
    const float front = s.length * 0.38f, back = -s.length * 0.38f;
    const float legTop = bodyY + hipY;
    // Legs hang from the body; their tops sit at the hip so a swing turns them at the hip.
    part(scene, &body.transform(), "LegFL", {-halfWidth, hipY, front}, s.biped ? smallLegMesh : legMesh, material);
    part(scene, &body.transform(), "LegFR", {halfWidth, hipY, front}, s.biped ? smallLegMesh : legMesh, material);
    const auto backLeg = s.biped ? cachedMesh(key + "/thigh", [&] {
        MeshBuilder b(true);
        b.cylinder(s.legLength * 0.16f, s.legLength * 0.07f, legTop, 6, place({0, -legTop * 0.5f, 0}), s.color);
        b.box(Vec3(s.legLength * 0.2f, 0.08f, s.legLength * 0.3f), place({0, -legTop, 0.08f}), Vec4(Vec3(s.accent) * 0.6f, 1));
        return b.build(key + " thigh");
    })
                                 : legMesh;
    part(scene, &body.transform(), "LegBL", {-halfWidth, hipY, back}, backLeg, material);
    part(scene, &body.transform(), "LegBR", {halfWidth, hipY, back}, backLeg, material);

    const auto neckMesh = cachedMesh(key + "/neck", [&] {
        MeshBuilder b(true);
        b.cylinder(s.headSize * 0.45f, s.headSize * 0.35f, s.neckLength, 8, place({0, s.neckLength * 0.4f, s.neckLength * 0.25f}, {30, 0, 0}), s.color);
        return b.build(key + " neck");
    });
    GameObject& neck = part(scene, &body.transform(), "Neck", {0, (s.height - s.legLength) * 0.25f, s.length * 0.45f}, neckMesh, material);
    const auto headMesh = cachedMesh(key + "/head", [&] {
        MeshBuilder b(true);
        b.box(Vec3(s.headSize * 0.8f, s.headSize * 0.75f, s.headSize * 1.5f), place({0, 0, s.headSize * 0.35f}), s.color);
        b.box(Vec3(s.headSize * 0.5f, s.headSize * 0.4f, s.headSize * 0.6f), place({0, -s.headSize * 0.12f, s.headSize * 1.2f}), s.accent);
        b.sphere(s.headSize * 0.1f, 4, 6, place({-s.headSize * 0.42f, s.headSize * 0.15f, s.headSize * 0.6f}), Vec4(0.05f, 0.05f, 0.05f, 1));
        b.sphere(s.headSize * 0.1f, 4, 6, place({s.headSize * 0.42f, s.headSize * 0.15f, s.headSize * 0.6f}), Vec4(0.05f, 0.05f, 0.05f, 1));
        if (s.antlers) {
            const Vec4 bone(0.85f, 0.8f, 0.65f, 1);
            for (float side : {-1.0f, 1.0f}) {
                b.cylinder(0.025f, 0.015f, 0.45f, 5, place({side * 0.12f, 0.35f, 0}, {0, 0, side * -25}), bone);
                b.cylinder(0.02f, 0.01f, 0.25f, 5, place({side * 0.22f, 0.45f, 0.08f}, {40, 0, side * -50}), bone);
            }
        }
        if (kind == AnimalKind::Rex || kind == AnimalKind::Raptor || kind == AnimalKind::RaptorWalker)
            for (int t = 0; t < 4; ++t)
                b.cone(s.headSize * 0.05f, s.headSize * 0.18f, 4,
                       place({-s.headSize * 0.2f + t * s.headSize * 0.13f, -s.headSize * 0.38f, s.headSize * 1.2f}, {180, 0, 0}),
                       Vec4(0.95f, 0.95f, 0.9f, 1));
        return b.build(key + " head");
    });
    part(scene, &neck.transform(), "Head", {0, s.neckLength * 0.85f, s.neckLength * 0.55f}, headMesh, material);
    const auto tailMesh = cachedMesh(key + "/tail", [&] {
        MeshBuilder b(true);
        const float len = s.biped ? s.length * 0.9f : s.length * 0.2f;
        b.cone(s.headSize * (s.biped ? 0.5f : 0.2f), len, 6, place({0, 0, -len * 0.5f}, {-90, 0, 0}), s.color);
        return b.build(key + " tail");
    });
    part(scene, &body.transform(), "Tail", {0, (s.height - s.legLength) * 0.1f, -s.length * 0.5f}, tailMesh, material);
    return model;
}

GameObject& buildRifleModel(engine::Scene& scene, engine::Transform* parent, int index) {
    // Ten rifles: longer barrels, heavier stocks and bigger scopes as the index rises; odd ones dark.
    const float barrel = 0.45f + 0.04f * index;
    const float stock = 0.28f + 0.015f * index;
    const float scope = 0.22f + 0.02f * (index % 5);
    const Vec4 metal = index % 2 ? Vec4(0.12f, 0.12f, 0.13f, 1) : Vec4(0.35f, 0.36f, 0.38f, 1);
    const Vec4 wood = index >= 5 ? Vec4(0.15f, 0.2f, 0.12f, 1) : Vec4(0.45f, 0.28f, 0.14f, 1);
    const auto material = litMaterial("rifle", {1, 1, 1, 1});
    const std::string key = "rifle" + std::to_string(index);

    GameObject& model = scene.createObject("Model", parent);
    const auto bodyMesh = cachedMesh(key + "/body", [&] {
        MeshBuilder b(true);
        b.box({0.06f, 0.08f, 0.32f}, place({0, 0, 0}), metal);                              // receiver
        b.cylinder(0.016f, 0.014f, barrel, 8, place({0, 0.02f, 0.16f + barrel * 0.5f}, {90, 0, 0}), metal);
        b.box({0.055f, 0.1f + 0.005f * index, stock}, place({0, -0.03f, -0.16f - stock * 0.5f}, {8, 0, 0}), wood);
        b.box({0.05f, 0.05f, 0.28f}, place({0, -0.05f, 0.2f}), wood);                      // fore-end
        b.cylinder(0.03f + 0.003f * (index % 4), 0.03f, scope, 10, place({0, 0.085f, 0.02f}, {90, 0, 0}), Vec4(0.05f, 0.05f, 0.05f, 1));
        b.box({0.02f, 0.1f, 0.04f}, place({0, -0.08f, -0.06f}, {-15, 0, 0}), wood);        // grip
        if (index >= 7) b.box({0.01f, 0.14f, 0.01f}, place({0, -0.08f, 0.16f + barrel * 0.8f}, {20, 0, 0}), metal); // bipod
        return b.build("rifle " + std::to_string(index));
    });
    GameObject& body = part(scene, &model.transform(), "Body", {0, 0, 0}, bodyMesh, material);
    const auto boltMesh = cachedMesh("bolt", [] {
        MeshBuilder b(true);
        b.cylinder(0.008f, 0.008f, 0.07f, 6, place({0, 0, 0}, {0, 0, 90}), Vec4(0.7f, 0.7f, 0.72f, 1));
        b.sphere(0.014f, 4, 6, place({0.04f, 0, 0}), Vec4(0.7f, 0.7f, 0.72f, 1));
        return b.build("bolt");
    });
    part(scene, &body.transform(), "Bolt", {0.03f, 0.02f, -0.04f}, boltMesh, material);
    const auto magazineMesh = cachedMesh("magazine", [&] {
        MeshBuilder b(true);
        b.box({0.035f, 0.09f, 0.07f}, place({0, -0.045f, 0}), metal);
        return b.build("magazine");
    });
    part(scene, &body.transform(), "Magazine", {0, -0.04f, 0.05f}, magazineMesh, material);
    part(scene, &body.transform(), "Muzzle", {0, 0.02f, 0.16f + barrel}, nullptr, nullptr);
    return model;
}

} // namespace content

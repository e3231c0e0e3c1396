#include "game/animals/BloodMarks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Terrain.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/scene/Scene.h"

namespace game {

namespace {

using engine::Vec3;

// The turn that takes unit `from` onto unit `to`, also when they are opposite.
engine::Quat turnOnto(Vec3 from, Vec3 to) {
    const float d = glm::dot(from, to);
    if (d > 0.9999f) return engine::Quat(1, 0, 0, 0);
    if (d < -0.9999f) {
        const Vec3 side = std::abs(from.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(glm::cross(from, side)));
    }
    return glm::rotation(from, to);
}
engine::Quat upTo(Vec3 to) { return turnOnto(engine::kUp, to); }

// A repeatable yaw from a position, so two wounds never lie the same way round.
float yawOf(Vec3 p) {
    const float h = std::sin(p.x * 12.9898f + p.z * 78.233f + p.y * 37.719f) * 43758.5453f;
    return (h - std::floor(h)) * 360.0f;
}

} // namespace

void BloodMarks::start() {
    if (!material || (!stainMesh && !poolMesh)) {
        engine::logWarning("BloodMarks on '{}': no meshes or material; no marks are left", gameObject().path());
        for (engine::ParticleSystem* burst : gameObject().getComponentsInChildren<engine::ParticleSystem>()) burst->play();
        return;
    }
    if (stainMesh) placeStain();
    if (poolMesh) placePool();
    // The bursts wait for the wound to be found, so they start at the hide and spray outwards.
    for (engine::ParticleSystem* burst : gameObject().getComponentsInChildren<engine::ParticleSystem>()) burst->play();
}

void BloodMarks::placeStain() {
    const Vec3 wound = transform().position();
    auto drawn = [this](const engine::MeshRenderer& r) {
        return r.mesh() && !r.mesh()->isEmpty() && r.castShadows() && // not markers and effects
               &r.transform() != &transform() && !r.transform().isChildOf(transform());
    };
    // A burst on a hit zone belongs to the part the zone rides on; one on the animal itself goes
    // to the drawn part nearest the wound (the bigger one when the wound is inside several: the
    // body rather than the top of a leg sunk into it).
    engine::MeshRenderer* best = nullptr;
    std::vector<engine::MeshRenderer*> parts;
    for (engine::Transform* holder = transform().parent(); holder && !best && parts.empty(); holder = holder->parent()) {
        if (auto* own = holder->gameObject().getComponent<engine::MeshRenderer>(); own && drawn(*own)) best = own;
        else
            for (engine::MeshRenderer* r : holder->gameObject().getComponentsInChildren<engine::MeshRenderer>())
                if (drawn(*r)) parts.push_back(r);
    }
    float bestDistance = 1e9f, bestVolume = 0;
    for (engine::MeshRenderer* r : parts) {
        const engine::Bounds& b = r->mesh()->bounds();
        const Vec3 q = r->transform().inverseTransformPoint(wound);
        const float distance = glm::length(glm::max(glm::abs(q - b.center) - b.extents, Vec3(0)));
        const float volume = b.extents.x * b.extents.y * b.extents.z;
        if (distance < bestDistance - 1e-4f || (distance < bestDistance + 1e-4f && volume > bestVolume)) {
            best = r;
            bestDistance = distance;
            bestVolume = volume;
        }
    }
    if (!best) return;
    engine::Transform& part = best->transform();
    const engine::Bounds& b = best->mesh()->bounds();
    const Vec3 q = part.inverseTransformPoint(wound);
    // Outward from the part's long axis, so the stain lies on the hide.
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (b.extents[i] > b.extents[axis]) axis = i;
    Vec3 core = b.center;
    core[axis] += std::clamp(q[axis] - b.center[axis], -b.extents[axis], b.extents[axis]);
    Vec3 out = q - core;
    out = glm::length(out) > 1e-4f ? glm::normalize(out) : engine::kUp;
    // The hit zones are boxes inside the hide: the wound goes out to the drawn surface, where a
    // ray from the axis through the hit leaves the mesh for the last time.
    float reach = glm::dot(q - core, out);
    const auto& verts = best->mesh()->vertices();
    const auto& idx = best->mesh()->indices();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vec3 a = verts[idx[t]].position, e1 = verts[idx[t + 1]].position - a, e2 = verts[idx[t + 2]].position - a;
        const Vec3 p = glm::cross(out, e2);
        const float det = glm::dot(e1, p);
        if (std::abs(det) < 1e-9f) continue;
        const Vec3 s = core - a;
        const float u = glm::dot(s, p) / det;
        if (u < 0 || u > 1) continue;
        const Vec3 qv = glm::cross(s, e1);
        const float v = glm::dot(out, qv) / det;
        if (v < 0 || u + v > 1) continue;
        reach = std::max(reach, glm::dot(e2, qv) / det);
    }
    const Vec3 surface = core + out * reach;
    // The burst sprays out of the wound.
    const Vec3 worldOut = glm::normalize(part.transformDirection(out));
    transform().setPosition(part.transformPoint(surface));
    transform().setRotation(turnOnto(engine::kForward, worldOut));

    engine::GameObject& stain = gameObject().scene().createObject("Wound", &part);
    stain.transform().setLocalPosition(surface);
    stain.transform().setLocalRotation(upTo(out) * engine::quatFromEulerDegrees({0, yawOf(wound), 0}));
    // The part may be scaled (a small dog built from the deer): the stain keeps its metres.
    const Vec3 partScale = part.lossyScale();
    stain.transform().setLocalScale(Vec3(std::clamp(stainSize, 0.01f, 2.0f)) / glm::max(partScale, Vec3(1e-3f)));
    stain.addComponent<engine::MeshRenderer>(
        engine::MeshRendererDesc{.mesh = stainMesh, .material = material, .castShadows = false});
    m_stain = stain;
}

void BloodMarks::placePool() {
    const engine::Terrain* ground = engine().findObjectOfType<engine::Terrain>();
    if (!ground) return;
    const Vec3 wound = transform().position();
    auto heightAt = [&](float dx, float dz) { return ground->sampleHeight(wound + Vec3(dx, 0, dz)); };
    const float h = heightAt(0, 0);
    const Vec3 normal = glm::normalize(Vec3(heightAt(-0.5f, 0) - heightAt(0.5f, 0), 1.0f, heightAt(0, -0.5f) - heightAt(0, 0.5f)));
    engine::GameObject& pool = gameObject().scene().createObject("BloodPool");
    pool.transform().setPosition({wound.x, h + 0.01f, wound.z});
    pool.transform().setRotation(upTo(normal) * engine::quatFromEulerDegrees({0, yawOf(wound) + 90, 0}));
    pool.transform().setLocalScale(Vec3(std::clamp(poolSize, 0.05f, 5.0f) * 0.15f));
    pool.addComponent<engine::MeshRenderer>(
        engine::MeshRendererDesc{.mesh = poolMesh, .material = material, .castShadows = false});
    m_pool = pool;
}

void BloodMarks::update() {
    engine::GameObject* pool = m_pool.get();
    if (!pool) return;
    m_age += engine().clock().deltaTime();
    const float t = std::clamp(m_age / std::max(spreadSeconds, 0.01f), 0.0f, 1.0f);
    // Fast at first, slowing as it soaks in.
    const float spread = 0.15f + 0.85f * (1 - (1 - t) * (1 - t));
    pool->transform().setLocalScale(Vec3(std::clamp(poolSize, 0.05f, 5.0f) * spread));
}

} // namespace game

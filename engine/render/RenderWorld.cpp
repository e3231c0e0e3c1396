// The render world: registries, the quality levels, and the frame plan.
//
//   1. quality levels
//   2. registries and lookups
//   3. the frame: particles, plan, backend
//   4. planning one camera (culling)
//   5. planning the sun's shadows
//   6. headless statistics
#include "engine/render/RenderWorld.h"

#include "engine/core/DetailLevels.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace engine {

// ---- 1. quality levels -------------------------------------------------------------------------

namespace {
// The array index is the quality level, from lowest to highest. Values are matched to the fields
// of QualityLevel by position, so a change to the field order there must be mirrored in each row.
constexpr std::array<QualityLevel, kQualityLevelCount> kQualityLevels{{
    {"Low", ShadowMode::None, 0.75f, 250.0f, 512, 60.0f, 2, false, false},
    {"Medium", ShadowMode::Hard, 1.0f, 450.0f, 1024, 90.0f, 1, true, false},
    {"High", ShadowMode::Soft, 1.0f, 700.0f, 2048, 120.0f, 1, true, true},
}};

// Compares the enumerators' numeric values, so ShadowMode has to be declared from the weakest mode
// to the strongest. buildPlan uses this to let the quality level cap what the light asks for.
ShadowMode lesser(ShadowMode a, ShadowMode b) { return static_cast<int>(a) < static_cast<int>(b) ? a : b; }

// Destroyed components stay registered until the end-of-frame sweep disables them; they count as
// gone from the moment destroy() is called.
bool isGone(const Component& c) { return c.isDestroyed() || c.gameObject().isDestroyed(); }
} // namespace

// Out-of-range indices are clamped, not rejected: -1 gives the Low entry. The reference points
// into a constant table and stays valid.
const QualityLevel& qualityLevel(int index) {
    return kQualityLevels[static_cast<size_t>(std::clamp(index, 0, kQualityLevelCount - 1))];
}

// ---- 2. registries -----------------------------------------------------------------------------

RenderWorld::RenderWorld(Engine& engine) : m_engine(engine) {
    // Every camera that draws is a viewpoint for the detail levels of animation and navigation.
    engine.subsystem<DetailLevels>().setViewpointSource([this](std::vector<Viewpoint>& out) {
        // The list is walked anew on each call, so the viewpoints follow the live cameras.
        // Inactive cameras are left out as well as destroyed ones. A field of view of 60 degrees
        // gives tanHalfHeight = tan(30) = about 0.577.
        for (const Camera* c : m_cameras)
            if (!isGone(*c) && c->gameObject().activeInHierarchy())
                out.push_back({.position = c->transform().position(),
                               .zoom = viewZoom(c->fieldOfView()),
                               .forward = c->transform().forward(),
                               .up = c->transform().up(),
                               .tanHalfHeight = std::tan(glm::radians(c->fieldOfView()) * 0.5f),
                               .aspect = c->aspect(),
                               .farClip = c->farClip()});
    });
}
RenderWorld::~RenderWorld() = default;

// A minimised window can report a size of 0; the floor of one pixel keeps any ratio of the two
// finite.
void RenderWorld::setScreenSize(int width, int height) {
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
}

void RenderWorld::setQualityLevel(int level) {
    if (level < 0 || level >= kQualityLevelCount) {
        logWarning("render: quality level {} is out of range 0..{}; using {}", level, kQualityLevelCount - 1,
                   std::clamp(level, 0, kQualityLevelCount - 1));
    }
    m_quality = std::clamp(level, 0, kQualityLevelCount - 1);
    // Keep the game's quality service in step, so its next reading is not taken for a change.
    if (Services* services = m_engine.findSubsystem<Services>()) {
        // The level is read back after it is set, so m_followedServiceLevel holds what the service
        // really reports. onPhase compares against that value, and a mismatch would make it apply
        // the service's level again on the next frame.
        services->quality().setLevel(m_quality);
        m_followedServiceLevel = services->quality().level();
    }
}

std::vector<Camera*> RenderWorld::camerasByDepth() const {
    std::vector<Camera*> out;
    for (Camera* c : m_cameras)
        if (!isGone(*c)) out.push_back(c);
    // The sort is stable, so cameras of equal depth keep their order in m_cameras from frame to
    // frame. buildPlan depends on this order: a later camera draws over an earlier one.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    return out;
}

// The first tagged camera in m_cameras wins when several carry the tag. The result is null when
// there is none, so callers have to check.
Camera* RenderWorld::mainCamera() const {
    for (Camera* c : m_cameras)
        if (!isGone(*c) && c->gameObject().compareTag("MainCamera")) return c;
    return nullptr;
}

// Only the first living light acts as the sun; further lights have no influence on the plan. Null
// means no sun, which buildPlan handles by resetting its SunView.
Light* RenderWorld::sun() const {
    for (Light* l : m_lights)
        if (!isGone(*l)) return l;
    return nullptr;
}

// Searched from the back, so the settings added last win, and the earlier ones take over again
// once those are gone. The static defaults give the returned reference something lasting to point
// at when no settings exist.
const RenderSettingsDesc& RenderWorld::environment() const {
    static const RenderSettingsDesc kDefaults{};
    for (auto it = m_settings.rbegin(); it != m_settings.rend(); ++it)
        if (!isGone(**it)) return (*it)->settings();
    return kDefaults;
}

// ---- 3. the frame ------------------------------------------------------------------------------

void RenderWorld::onPhase(FramePhase phase, float) {
    if (phase != FramePhase::Render) return;
    if (Services* services = m_engine.findSubsystem<Services>()) {
        const int level = services->quality().level();
        // The service is polled, and only a change since the last reading is applied. A level set
        // directly through setQualityLevel therefore stays in force until the service reports a
        // different one.
        if (level != m_followedServiceLevel) {
            m_followedServiceLevel = level;
            setQualityLevel(level);
        }
    }
    const Clock& clock = m_engine.clock();
    // Simulation never adds or removes systems, so the list is stable during the walk.
    for (ParticleSystem* p : m_particles)
        p->simulate(p->settings().unscaledTime ? clock.unscaledDeltaTime() : clock.deltaTime());
    // Particles have already advanced at this point, so they keep simulating in headless runs that
    // need no plan.
    if (!m_backend && !m_planWithoutBackend) return;
    buildPlan();
    if (m_backend) {
        m_stats = {};
        m_backend->render(m_plan, m_stats);
    } else {
        estimateStats();
    }
}

// Fills the one plan owned by the world and returns a reference to it, so the next call overwrites
// what an earlier caller still holds. The frame counter goes up first because planCamera stamps
// visible renderers with it.
const FramePlan& RenderWorld::buildPlan() {
    const uint64_t frame = ++m_renderedFrames;
    const QualityLevel& q = quality();
    m_plan.frame = frame;
    m_plan.screenWidth = m_width;
    m_plan.screenHeight = m_height;
    m_plan.resolutionScale = q.resolutionScale;
    m_plan.qualityLevel = qualityLevel();
    m_plan.time = m_engine.clock().time();
    m_plan.environment = environment();

    // Cameras in draw order. Views are reused between frames to keep their item buffers.
    const std::vector<Camera*> cameras = camerasByDepth();
    m_plan.cameras.resize(cameras.size());
    size_t used = 0;
    for (size_t i = 0; i < cameras.size(); ++i) {
        Camera* c = cameras[i];
        // The slot index advances only for views with a non-empty rectangle, so the slot of a
        // skipped camera is simply reused by the next one. The final resize drops what is left
        // over.
        CameraView& view = m_plan.cameras[used];
        view.opaque.clear();
        view.transparent.clear();
        view.particles.clear();
        // A camera under a later one that clears all its pixels (the hip camera left on under
        // the scope's) would be drawn only to be painted over.
        const PixelRect rect = c->pixelRect();
        view.covered = false;
        for (size_t j = i + 1; j < cameras.size() && !view.covered; ++j) {
            if (cameras[j]->clear() == CameraClear::DepthOnly) continue;
            const PixelRect over = cameras[j]->pixelRect();
            // Each later camera is tested alone and must contain the whole rectangle. Two later
            // cameras that fill the left and right halves of the screen do not hide a full-screen
            // one between them.
            view.covered = over.width > 0 && over.height > 0 && over.x <= rect.x && over.y <= rect.y &&
                           over.x + over.width >= rect.x + rect.width && over.y + over.height >= rect.y + rect.height;
        }
        // A covered view gets only its camera, rectangle and clear mode. Its matrices and position
        // may be left from an earlier frame, so readers of the plan must test `covered` before
        // using them.
        if (view.covered) {
            view.camera = c;
            view.rect = rect;
            view.clear = c->clear();
        } else {
            planCamera(*c, view);
        }
        if (view.rect.width > 0 && view.rect.height > 0) ++used;
    }
    m_plan.cameras.resize(used);

    SunView& sun = m_plan.sun;
    sun.casters.clear();
    if (Light* light = this->sun()) {
        sun.present = true;
        // The tiny offset keeps a zero direction from turning into NaN, which would spread through
        // all the shadow matrices.
        sun.direction = glm::normalize(light->direction() + Vec3(1e-9f));
        sun.color = light->color();
        sun.intensity = light->intensity();
        sun.shadows = lesser(light->shadows(), q.shadows);
        sun.shadowStrength = light->shadowStrength();
        sun.shadowMapSize = q.shadowMapSize;
    } else {
        sun = SunView{};
    }
    if (sun.shadows != ShadowMode::None) {
        // The anchor is the last full view drawn, the one the player sees on top.
        const CameraView* anchor = nullptr;
        // Views are in draw order, so the last assignment is the topmost one. Depth-only overlays
        // are passed over, and if nothing else remains, shadows are switched off for the frame.
        for (const CameraView& v : m_plan.cameras)
            if (v.clear != CameraClear::DepthOnly && !v.covered) anchor = &v;
        if (anchor) {
            planShadows(*anchor);
        } else {
            sun.shadows = ShadowMode::None;
        }
    }
    return m_plan;
}

// ---- 4. one camera -----------------------------------------------------------------------------

int RenderWorld::detailStride(RenderDetail detail) const {
    // The result is the step between drawn placements: 1 draws each of them, 2 draws numbers 0, 2,
    // 4 and so on, and 0 draws none. Callers must leave on 0 before they loop, because a step of 0
    // would never end.
    const QualityLevel& q = quality();
    switch (detail) {
    case RenderDetail::Essential: return 1;
    case RenderDetail::Plants: return std::max(q.plantStride, 1);
    case RenderDetail::NearGround: return q.nearGround ? 1 : 0;
    case RenderDetail::Effect: return q.effects ? 1 : 0;
    }
    return 1;
}

void RenderWorld::planCamera(const Camera& camera, CameraView& view) {
    view.camera = &camera;
    view.rect = camera.pixelRect();
    if (view.rect.width <= 0 || view.rect.height <= 0) return;
    view.view = camera.viewMatrix();
    view.projection = camera.projectionMatrix();
    view.position = camera.transform().position();
    view.farClip = camera.farClip();
    view.clear = camera.clear();
    view.background = camera.background();
    // Projection times view gives planes in world space, which is why the bounds below are
    // transformed by the model matrix before they are tested.
    const Frustum frustum = Frustum::fromMatrix(view.projection * view.view);
    const float drawDistance = quality().drawDistance;
    const float drawDistanceSq = drawDistance * drawDistance;

    // Renderers under an enabled outline, with the outline that covers them (the nearest one up).
    std::unordered_map<const MeshRenderer*, const Outline*> outlined;
    for (const Outline* o : m_outlines) {
        if (isGone(*o)) continue;
        for (const MeshRenderer* r : o->gameObject().getComponentsInChildren<MeshRenderer>()) {
            auto [it, inserted] = outlined.emplace(r, o);
            // With an outline on a root and another on its child, renderers under the child are
            // found by both. The child's outline replaces the root's if it comes second and stays
            // if it comes first, so the order of m_outlines does not matter.
            if (!inserted && o->transform().isChildOf(it->second->transform())) it->second = o;
        }
    }

    for (MeshRenderer* r : m_renderers) {
        if (isGone(*r)) continue;
        if (!r->mesh() || !r->sharedMaterial()) {
            r->reportMissing();
            continue;
        }
        if (r->mesh()->isEmpty() || !camera.drawsLayer(r->gameObject().layer())) continue;
        const Mat4 model = r->transform().localToWorldMatrix();
        const Bounds wb = r->mesh()->bounds().transformed(model);
        const float distSq = wb.sqrDistance(view.position);
        if (distSq > drawDistanceSq || !frustum.intersects(wb)) continue;
        r->markVisible(m_renderedFrames);
        MeshDraw item;
        // Draw items hold raw pointers, so the mesh and material must outlive the use of the plan.
        item.mesh = r->mesh().get();
        item.material = r->sharedMaterial().get();
        item.model = model;
        item.receiveShadows = r->receiveShadows();
        item.sortDistance = glm::length(wb.center - view.position);
        if (auto it = outlined.find(r); it != outlined.end()) {
            item.outline = it->second->color();
            item.outlineWidth = it->second->width();
        }
        const ShaderKind kind = item.material->shader();
        // Blended materials go to a list of their own because they need sorting by distance; the
        // opaque list keeps registry order.
        if (kind == ShaderKind::Transparent || kind == ShaderKind::Additive) {
            view.transparent.push_back(item);
        } else {
            view.opaque.push_back(item);
        }
    }

    for (MeshInstances* m : m_instances) {
        if (isGone(*m)) continue;
        if (!m->mesh() || !m->material()) {
            m->reportMissing();
            continue;
        }
        if (m->mesh()->isEmpty() || !camera.drawsLayer(m->gameObject().layer())) continue;
        const int stride = detailStride(m->detail());
        if (stride == 0) continue;
        // An object's own limit can only shorten the draw distance. With a draw distance of 250, a
        // cullDistance of 80 gives 80, while 900 or 0 gives 250.
        const float limit = m->cullDistance() > 0 ? std::min(m->cullDistance(), drawDistance) : drawDistance;
        const float limitSq = limit * limit;
        const Mat4 parent = m->transform().localToWorldMatrix();
        const Bounds& local = m->mesh()->bounds();
        const bool transparent = m->material()->shader() == ShaderKind::Transparent ||
                                 m->material()->shader() == ShaderKind::Additive;
        const std::vector<Mat4>& placements = m->instances();
        // Each placement is culled by itself, so a wide field of instances yields only the items
        // in view. The stride picks by index, so the same placements are chosen each frame and
        // thinned plants do not flicker.
        for (size_t i = 0; i < placements.size(); i += size_t(stride)) {
            const Mat4 model = parent * placements[i];
            const Bounds wb = local.transformed(model);
            if (wb.sqrDistance(view.position) > limitSq || !frustum.intersects(wb)) continue;
            MeshDraw item;
            item.mesh = m->mesh().get();
            item.material = m->material().get();
            item.model = model;
            item.sortDistance = glm::length(wb.center - view.position);
            (transparent ? view.transparent : view.opaque).push_back(item);
        }
    }
    // Farthest first, because blending has to lay nearer surfaces over those behind them.
    // Renderers and instances are sorted together, by the distance to the centres of their bounds.
    std::sort(view.transparent.begin(), view.transparent.end(),
              [](const MeshDraw& a, const MeshDraw& b) { return a.sortDistance > b.sortDistance; });

    // Particle systems are filtered by layer and quality but not by distance or frustum. The view
    // stores pointers to the live systems, so the particles are read when the plan is drawn, not
    // copied here.
    const bool effects = quality().effects;
    for (const ParticleSystem* p : m_particles)
        if (!isGone(*p) && p->particleCount() > 0 && (effects || !p->settings().effect) &&
            camera.drawsLayer(p->gameObject().layer()))
            view.particles.push_back(p);
}

// ---- 5. shadows --------------------------------------------------------------------------------

void RenderWorld::planShadows(const CameraView& anchor) {
    SunView& sun = m_plan.sun;
    const QualityLevel& q = quality();
    // The shadow box reaches from the camera to shadowDistance along the view: for a distance of
    // 120, the radius is 60 and the centre lies 60 metres ahead.
    const float radius = q.shadowDistance * 0.5f;
    const Vec3 forward = Vec3(glm::inverse(anchor.view)[2]);
    Vec3 centre = anchor.position + glm::normalize(forward) * radius;

    const Vec3 dir = sun.direction;
    // A sun that is almost vertical would be parallel to the usual up vector, and the look-at
    // matrix would have no valid side axis.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // Snap the centre to whole shadow texels in light space, so the shadow edges do not crawl as
    // the camera moves.
    const Mat4 lightRotation = glm::lookAtLH(Vec3(0), dir, up);
    // For a distance of 120 and a 2048 map, a texel is about 0.0586 metres, so x = 10 snaps down
    // to 170 texels, about 9.96. The rotation is taken about the world origin so that this grid
    // stays fixed while the camera moves.
    const float texel = 2 * radius / float(sun.shadowMapSize);
    Vec3 lightSpace = Vec3(lightRotation * Vec4(centre, 1));
    lightSpace.x = std::floor(lightSpace.x / texel) * texel;
    lightSpace.y = std::floor(lightSpace.y / texel) * texel;
    centre = Vec3(glm::inverse(lightRotation) * Vec4(lightSpace, 1));

    // Casters up to `reach` metres towards the sun still throw shadows into the box.
    const float reach = 300.0f;
    // With radius 60 the eye sits 360 metres back from the centre and the far plane at 420, which
    // is 60 metres past the centre. If `reach` changes, both lines follow, since they share it.
    const Vec3 eye = centre - dir * (radius + reach);
    const Mat4 lightView = glm::lookAtLH(eye, centre, up);
    const Mat4 lightProjection = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, 2 * radius + reach);
    sun.shadowViewProjection = lightProjection * lightView;
    const Frustum volume = Frustum::fromMatrix(sun.shadowViewProjection);

    // Casters are chosen by the light's volume, not the camera's frustum, so objects outside the
    // picture can still throw shadows into it. The draw distance and cullDistance are not applied
    // here.
    for (MeshRenderer* r : m_renderers) {
        if (isGone(*r) || !r->castShadows() || !r->mesh() || !r->sharedMaterial() || r->mesh()->isEmpty()) continue;
        const ShaderKind kind = r->sharedMaterial()->shader();
        if (kind == ShaderKind::Transparent || kind == ShaderKind::Additive) continue;
        const Mat4 model = r->transform().localToWorldMatrix();
        const Bounds wb = r->mesh()->bounds().transformed(model);
        if (!volume.intersects(wb)) continue;
        MeshDraw item;
        item.mesh = r->mesh().get();
        item.material = r->sharedMaterial().get();
        item.model = model;
        sun.casters.push_back(item);
    }
    for (MeshInstances* m : m_instances) {
        if (isGone(*m) || !m->castShadows() || !m->mesh() || !m->material() || m->mesh()->isEmpty()) continue;
        const ShaderKind kind = m->material()->shader();
        if (kind == ShaderKind::Transparent || kind == ShaderKind::Additive) continue;
        // The same stride as in planCamera, so a placement that is thinned out of the picture
        // leaves no shadow behind.
        const int stride = detailStride(m->detail());
        if (stride == 0) continue;
        const Mat4 parent = m->transform().localToWorldMatrix();
        const std::vector<Mat4>& placements = m->instances();
        for (size_t i = 0; i < placements.size(); i += size_t(stride)) {
            const Mat4 model = parent * placements[i];
            if (!volume.intersects(m->mesh()->bounds().transformed(model))) continue;
            MeshDraw item;
            item.mesh = m->mesh().get();
            item.material = m->material().get();
            item.model = model;
            sun.casters.push_back(item);
        }
    }
}

// ---- 6. headless statistics --------------------------------------------------------------------

namespace {
// Items that agree in these three fields are counted as one instanced draw. The outline flag is
// part of the key because outlined items need a second pass.
struct GroupKey {
    const Mesh* mesh;
    const Material* material;
    bool outline;
    bool operator==(const GroupKey&) const = default;
};
struct GroupKeyHash {
    size_t operator()(const GroupKey& k) const {
        return std::hash<const void*>()(k.mesh) * 31 + std::hash<const void*>()(k.material) * 7 + (k.outline ? 1 : 0);
    }
};
} // namespace

// Estimates from the plan what a renderer would draw when no backend is set. Covered views count
// as cameras but add no items, calls or triangles.
void RenderWorld::estimateStats() {
    RenderStats s;
    s.cameras = static_cast<int>(m_plan.cameras.size());
    auto countGroups = [&](const std::vector<MeshDraw>& items, bool outlines) {
        std::unordered_set<GroupKey, GroupKeyHash> groups;
        for (const MeshDraw& item : items) {
            const bool outlined = outlines && item.outline.a > 0;
            // Three items sharing a 100-triangle mesh and a material, one of them outlined, form
            // two groups: 1 + 2 = 3 calls, and 100 + 100 + 200 = 400 triangles.
            if (groups.insert({item.mesh, item.material, outlined}).second) s.drawCalls += outlined ? 2 : 1;
            s.triangles += item.mesh->triangleCount() * (outlined ? 2 : 1);
        }
        return static_cast<int>(groups.size());
    };
    for (const CameraView& v : m_plan.cameras) {
        if (v.covered) continue;
        s.items += static_cast<int>(v.opaque.size() + v.transparent.size());
        countGroups(v.opaque, true);
        s.drawCalls += static_cast<int>(v.transparent.size()); // sorted, drawn one by one
        for (const MeshDraw& item : v.transparent) s.triangles += item.mesh->triangleCount();
        if (v.clear == CameraClear::Sky) {
            s.drawCalls += 1;
            s.triangles += 2;
        }
        for (const ParticleSystem* p : v.particles) {
            s.drawCalls += 1;
            s.triangles += p->particleCount() * 2;
        }
    }
    if (m_plan.sun.shadows != ShadowMode::None) {
        // countGroups adds to the common total, so the shadow share is taken as a difference;
        // drawCalls and triangles include the shadow pass.
        const int before = s.drawCalls;
        countGroups(m_plan.sun.casters, false);
        s.shadowDrawCalls = s.drawCalls - before;
    }
    m_stats = s;
}

} // namespace engine

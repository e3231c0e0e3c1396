#pragma once
// The render world: the engine subsystem that knows every camera, renderer, light and particle
// system, applies the quality level, and each frame turns them into a FramePlan (which cameras
// draw, in which order, and what each one sees) that a RenderBackend draws. Without a backend
// (headless runs and tests) the plan is still built, so visibility, culling and particle
// simulation behave as in the game.
//
// Frame: in the engine's Render phase, particle systems advance, the plan is built, and the
// backend (if any) draws it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/render/Sprites.h"

namespace engine {

// One of the game's quality presets (0 low, 1 medium, 2 high). They differ visibly: shadows and
// their resolution and reach, draw distance, how many plants stand, the ground detail near the
// player, and extra effects.
struct QualityLevel {
    const char* name;
    ShadowMode shadows;      // the best shadows any light gets
    float resolutionScale;   // the 3D view renders at this fraction of the window, then is scaled up
    float drawDistance;      // metres; renderers and instances further away are not drawn
    int shadowMapSize;       // texels per side
    float shadowDistance;    // metres in front of the camera that shadows cover
    int plantStride;         // RenderDetail::Plants instances: every n-th one stands (1: all)
    bool nearGround;         // RenderDetail::NearGround is drawn (grass cards, pebbles)
    bool effects;            // RenderDetail::Effect particle systems are drawn
};
constexpr int kQualityLevelCount = 3;
const QualityLevel& qualityLevel(int index); // index clamped to 0..2

// What one draw of the plan covers.
struct MeshDraw {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    Mat4 model{1};
    bool receiveShadows = true;
    Color outline{0, 0, 0, 0}; // alpha 0: none
    float outlineWidth = 0;    // pixels
    float sortDistance = 0;    // metres from the camera, for transparent ordering
};

struct CameraView {
    const Camera* camera = nullptr;
    PixelRect rect;          // on the screen, in window pixels
    Mat4 view{1}, projection{1};
    Vec3 position{0};
    float farClip = 1000;    // metres
    CameraClear clear = CameraClear::Sky;
    Color background{};
    // A later view clears every pixel of this one (its rectangle holds this one's, and it clears
    // colour): nothing of it would show, so it is neither culled nor drawn and its lists are empty.
    bool covered = false;
    std::vector<MeshDraw> opaque;      // in no particular order (the backend groups them)
    std::vector<MeshDraw> transparent; // back to front
    std::vector<const ParticleSystem*> particles;
};

struct SunView {
    bool present = false;
    Vec3 direction{0, -1, 0}; // unit, the way the light travels
    Color color{};
    float intensity = 0;
    ShadowMode shadows = ShadowMode::None; // after the quality level
    float shadowStrength = 0;
    Mat4 shadowViewProjection{1};          // world to the shadow map's clip space
    int shadowMapSize = 1024;
    std::vector<MeshDraw> casters;
};

struct FramePlan {
    uint64_t frame = 0;
    int screenWidth = 0, screenHeight = 0;
    float resolutionScale = 1;
    int qualityLevel = 1;
    double time = 0; // game seconds, for wind
    RenderSettingsDesc environment;
    SunView sun;
    std::vector<CameraView> cameras; // in draw order
};

// Filled by the backend after each frame (headless: estimated from the plan, one draw per group
// of items sharing mesh, material and outline).
struct RenderStats {
    int drawCalls = 0;    // every draw call of the frame: shadows, sky, meshes, particles, widgets
    int triangles = 0;    // triangles submitted by those calls
    int cameras = 0;
    int items = 0;        // visible renderers and instances over all cameras
    int shadowDrawCalls = 0;
    int widgetDrawCalls = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws the frame's 3D views. Called in the Render phase; the plan is valid during the call.
    virtual void render(const FramePlan& plan, RenderStats& stats) = 0;
    // The GPU context was lost and a new one is current (a phone's app came back from the
    // background without its context): every GPU object is gone; make what drawing needs again.
    // False when that fails (nothing is drawn then).
    virtual bool resetContext() { return true; }
    // Memory is short: free what can be made again when next needed.
    virtual void dropCaches() {}
};

class RenderWorld final : public Subsystem {
public:
    explicit RenderWorld(Engine& engine);
    ~RenderWorld() override;
    // Passes the warning to the backend, which frees its GPU caches.
    void onLowMemory() override {
        if (m_backend) m_backend->dropCaches();
    }

    // The window's drawable size in pixels; the platform sets it at start and on every resize.
    // Default 1280 x 720. Sizes below 1 are raised to 1.
    void setScreenSize(int width, int height);
    int screenWidth() const { return m_width; }
    int screenHeight() const { return m_height; }

    // 0 low, 1 medium, 2 high. Out-of-range values are clamped with a warning. Default 1. When the
    // engine has the Services subsystem, the two stay in step: this sets the service's level too,
    // and a change of the service's level (QualitySettings::setLevel, what the game's settings
    // call) is applied at the next Render phase.
    void setQualityLevel(int level);
    // The level drawn, whatever the game or its settings set: a capture or a benchmark of one
    // quality level. -1 gives the choice back to setQualityLevel and the service.
    void forceQualityLevel(int level) { m_forcedQuality = level < 0 ? -1 : std::min(level, kQualityLevelCount - 1); }
    int qualityLevel() const { return m_forcedQuality >= 0 ? m_forcedQuality : m_quality; }
    const QualityLevel& quality() const { return engine::qualityLevel(qualityLevel()); }

    // The backend that draws; not owned; nullptr for headless runs.
    void setBackend(RenderBackend* backend) { m_backend = backend; }
    // Headless runs plan each frame (and estimate its figures) unless told not to: a simulation
    // that draws nothing can skip the culling work. Particles simulate either way.
    void setPlanWithoutBackend(bool plan) { m_planWithoutBackend = plan; }
    RenderBackend* backend() const { return m_backend; }

    // Enabled cameras on active objects, in draw order (depth, then enabling order).
    std::vector<Camera*> camerasByDepth() const;
    // The first enabled camera tagged "MainCamera", or nullptr.
    Camera* mainCamera() const;
    // The first enabled light, or nullptr.
    Light* sun() const;
    // The environment in effect.
    const RenderSettingsDesc& environment() const;

    // Builds the plan for the current state (the Render phase does this each frame).
    const FramePlan& buildPlan();
    const FramePlan& lastPlan() const { return m_plan; }
    const RenderStats& stats() const { return m_stats; }
    // The backend adds its widget draws to the frame's figures after the Gui phase.
    RenderStats& mutableStats() { return m_stats; }

    // Named images for widgets and the immediate-mode GUI.
    SpriteRegistry& sprites() { return m_sprites; }
    uint64_t renderedFrames() const { return m_renderedFrames; }

    void onPhase(FramePhase phase, float seconds) override;

    // Registration, called by the components as they are enabled and disabled.
    void add(Camera& c) { m_cameras.push_back(&c); }
    void remove(Camera& c) { erase(m_cameras, &c); }
    void add(MeshRenderer& r) { m_renderers.push_back(&r); }
    void remove(MeshRenderer& r) { erase(m_renderers, &r); }
    void add(MeshInstances& r) { m_instances.push_back(&r); }
    void remove(MeshInstances& r) { erase(m_instances, &r); }
    void add(Light& l) { m_lights.push_back(&l); }
    void remove(Light& l) { erase(m_lights, &l); }
    void add(ParticleSystem& p) { m_particles.push_back(&p); }
    void remove(ParticleSystem& p) { erase(m_particles, &p); }
    void add(Outline& o) { m_outlines.push_back(&o); }
    void remove(Outline& o) { erase(m_outlines, &o); }
    void add(RenderSettings& s) { m_settings.push_back(&s); }
    void remove(RenderSettings& s) { erase(m_settings, &s); }

private:
    template <class T> static void erase(std::vector<T*>& list, T* item) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == item) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    void planCamera(const Camera& camera, CameraView& view);
    // Every n-th instance of that detail class is drawn at the current level; 0: none.
    int detailStride(RenderDetail detail) const;
    void planShadows(const CameraView& anchor);
    void estimateStats();

    Engine& m_engine;
    int m_width = 1280, m_height = 720;
    int m_quality = 1;
    int m_forcedQuality = -1;
    int m_followedServiceLevel = -1;
    bool m_planWithoutBackend = true;
    RenderBackend* m_backend = nullptr;
    std::vector<Camera*> m_cameras;
    std::vector<MeshRenderer*> m_renderers;
    std::vector<MeshInstances*> m_instances;
    std::vector<Light*> m_lights;
    std::vector<ParticleSystem*> m_particles;
    std::vector<Outline*> m_outlines;
    std::vector<RenderSettings*> m_settings;
    FramePlan m_plan;
    RenderStats m_stats;
    SpriteRegistry m_sprites;
    uint64_t m_renderedFrames = 0;
};

} // namespace engine

#include "content/scenes/HuntNavigation.h"

#include <memory>

namespace content {

engine::NavBakeSettings huntNavSettings() {
    // Coarse detail (a height sample every 24 cells, within a metre of the ground): the navigation
    // world puts every agent on the true ground below it, so the mesh surface need only be roughly
    // right, and the fine detail build was most of the bake. The crowd looks up its agents'
    // heights on that surface every step, at a cost that grows with the triangles of a polygon:
    // at 0.2 m the open ground's large polygons held up to 65 of them, at 1 m at most 28.
    // Polygon heights alone (0) would bake faster still, but paths across the snow ground's
    // slopes then bend around the parked pickup instead of through it.
    return engine::NavBakeSettings{.cellSize = 1.0f, .cellHeight = 0.2f, .agentRadius = 0.6f, .detailSampleDistance = 24,
                                   .detailSampleMaxError = 1.0f};
}

void addHuntNavigationStep(engine::SceneBuild& build) {
    engine::Scene& scene = build.scene();
    auto job = std::make_shared<std::shared_ptr<engine::NavBuildJob>>();
    build.stepUntil([&scene, job](float& progress) {
        auto& nav = scene.engine().subsystem<engine::NavMeshWorld>();
        if (!*job) *job = nav.beginBuild(scene, huntNavSettings());
        // Waiting out the frame's load budget leaves the core to the bake (the frame stays short).
        const bool done = nav.poll(**job, scene.engine().loadBudget());
        progress = (*job)->progress();
        if (done) job->reset();
        return done;
    });
}

} // namespace content

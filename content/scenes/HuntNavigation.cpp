#include "content/scenes/HuntNavigation.h"

#include <memory>

namespace content {

engine::NavBakeSettings huntNavSettings() {
    // Detail sampling stays at the default for now: coarser detail (24 cells, or polygon heights
    // only) bakes several times faster, but changes where the snow hunt's pickup drive ends up.
    return engine::NavBakeSettings{.cellSize = 1.0f, .cellHeight = 0.2f, .agentRadius = 0.6f};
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

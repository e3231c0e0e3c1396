#pragma once
// The standard scene loader: one reachable instance per scene loads a scene by name
// asynchronously, drives a progress bar and a percent label, and animates a row of loading images.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class LoadingManager : public engine::Behaviour {
public:
    LoadingManager();

    // The last manager created.
    static engine::Ref<LoadingManager> instance;

    std::vector<engine::Ref<engine::GameObject>> loadingImages; // objects carrying the images
    engine::Ref<engine::Slider> loadingBar;                      // 0..1
    engine::Ref<engine::Label> loadingText;                      // "50 %"

    // Starts loading `name` asynchronously and returns at once. The manager's object must be
    // active: the load runs as a routine on it.
    void LoadLevel(const std::string& name);
    void StartLoading();

    // Maps an asynchronous load's progress (0..0.9 while building) to 0..1.
    static float displayedProgress(float progress);

protected:
    void awake() override;
    void start() override;

private:
    engine::Routine loadRoutine(std::string name);
    engine::Routine imageRoutine();
};

// Loads `name` through the reachable loading manager, or directly (with a log line) when the
// scene has none.
void loadThroughLoader(const std::string& name);

} // namespace game

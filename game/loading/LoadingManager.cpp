/*
 * Runs a scene load as a routine that copies its progress to a bar and a label, beside a separate
 * repeating animation of the loading images. The component publishes itself in a static reference
 * on waking. The free function at the end uses that reference while it is alive and active, and
 * otherwise loads the scene in one step.
 */
#include "game/loading/LoadingManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/loading/LoadProgress.h"
#include "game/util/Scene.h"

namespace game {

engine::Ref<LoadingManager> LoadingManager::instance;

LoadingManager::LoadingManager() {
    registerOp("StartLoading", [this] { StartLoading(); });
}

void LoadingManager::awake() { instance = this; }

void LoadingManager::start() { invokeRepeating("StartLoading", 0.02f, 2.0f); }

float LoadingManager::displayedProgress(float progress) { return loadFraction(progress); }

void LoadingManager::StartLoading() {
    // At 0.5 s an image, a row of four fills the 2 s period exactly.
    for (auto& image : loadingImages) hide(image);
    startRoutine(imageRoutine(), "images");
}

engine::Routine LoadingManager::imageRoutine() {
    // An earlier period's routine is not stopped: it runs to its end.
    for (size_t i = 0; i < loadingImages.size(); ++i) {
        co_await engine::seconds(0.5f);
        show(loadingImages[i]);
    }
}

void LoadingManager::LoadLevel(const std::string& name) { startRoutine(loadRoutine(name), "LoadLevel"); }

// The name is taken by value because the routine can outlive the caller's string.
engine::Routine LoadingManager::loadRoutine(std::string name) {
    auto load = engine().loadSceneAsync(name);
    if (!load) co_return; // unknown scene: logged by the engine; this scene goes on
    while (!load->isDone()) {
        // A progress of 0.45 gives 0.45 / 0.9 = 0.5, shown as "50 %".
        const float p = displayedProgress(load->progress());
        if (loadingBar) loadingBar->setValue(p);
        if (loadingText) loadingText->setText(roundedPercentText(p));
        co_await engine::nextFrame();
    }
}

void loadThroughLoader(const std::string& name) {
    LoadingManager* manager = LoadingManager::instance.get();
    // The reference is static, so it can outlast the scene its manager belonged to.
    if (manager && !manager->isDestroyed() && manager->gameObject().activeInHierarchy()) {
        manager->LoadLevel(name);
        return;
    }
    engine::logWarning("no active loading manager in this scene: loading \"{}\" without a read-out", name);
    currentEngine().loadScene(name);
}

} // namespace game

#include "game/loading/AsynLoadingScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/loading/LoadProgress.h"
#include "game/util/Scene.h"

namespace game {

namespace {
// An asynchronous load reports exactly this once the scene is built and held back.
constexpr float kBuiltProgress = 0.9f;
} // namespace

AsynLoadingScreen::AsynLoadingScreen() {
    registerOp("LoadMainMenu", [this] { LoadMainMenu(); });
    registerOp("GamePlay1", [this] { GamePlay1(); });
    registerOp("GamePlay2", [this] { GamePlay2(); });
    registerOp("GamePlay3", [this] { GamePlay3(); });
    registerOp("Reload", [this] { Reload(); });
}

void AsynLoadingScreen::LoadMainMenu() {
    beginLoad(LoadingSceneMainMenu, false);
}
void AsynLoadingScreen::GamePlay1() {
    beginLoad(GamePlaySceneName1, false);
}
void AsynLoadingScreen::GamePlay2() {
    beginLoad(GamePlaySceneName2, false);
}
void AsynLoadingScreen::GamePlay3() {
    beginLoad(GamePlaySceneName3, false);
}
// The name is ignored by a reload.
void AsynLoadingScreen::Reload() {
    beginLoad({}, true);
}

void AsynLoadingScreen::beginLoad(const std::string& name, bool reload) {
    engine::GameObject& self = gameObject();
    if (m_load && !m_load->isDone()) {
        // A second load would stay held for ever once the first one's activation took this
        // loader away.
        engine::logWarning("AsynLoadingScreen on \"{}\": \"{}\" is still loading; the new request is ignored",
                           self.path(), m_load->sceneName());
        return;
    }
    engine::Engine& e = engine();
    std::shared_ptr<engine::SceneLoad> load =
        reload ? e.loadSceneAsync(e.activeScene().buildIndex()) : e.loadSceneAsync(name);
    if (!load) return; // logged by the engine; this scene goes on, the loader stays as it was

    show(self);
    m_load = load;
    if (!self.activeInHierarchy()) {
        // The routine cannot run on a hidden object: let the scene in as soon as it is built.
        engine::logWarning("AsynLoadingScreen on \"{}\": its object is inside a hidden parent; \"{}\" loads "
                           "without a read-out",
                           self.path(), load->sceneName());
        return;
    }
    load->allowSceneActivation = false;
    startRoutine(loadRoutine(load), "load");
}

engine::Routine AsynLoadingScreen::loadRoutine(std::shared_ptr<engine::SceneLoad> load) {
    while (!load->isDone()) {
        const float progress = load->progress();
        const float p = loadFraction(progress);
        if (LoadingImage) LoadingImage->setFillAmount(p);
        if (LoadingPercentageText) LoadingPercentageText->setText(flooredPercentText(p));
        if (progress == kBuiltProgress) load->allowSceneActivation = true;
        co_await engine::nextFrame();
    }
}

void AsynLoadingScreen::onDisable() {
    // Hiding the loader stops its routine, which alone would let the new scene in: let it in now
    // rather than hold it for ever. When the loader dies with its scene, that scene has been
    // replaced already and a load still held must stay held.
    engine::GameObject& self = gameObject();
    if (!m_load || m_load->isDone() || m_load->allowSceneActivation) return;
    if (self.isDestroyed() || self.activeInHierarchy()) return; // destroyed, or only this component disabled
    engine::logWarning(
        "AsynLoadingScreen on \"{}\" was hidden while loading \"{}\"; the scene comes in without "
        "a read-out",
        self.path(), m_load->sceneName());
    m_load->allowSceneActivation = true;
}

} // namespace game

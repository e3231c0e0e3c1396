#pragma once
// An asynchronous loader that holds its target scene names as settings. It shows its own object,
// fills an image with the load's progress, and keeps the new scene back until it is fully built.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace engine {
class SceneLoad;
}

namespace game {

class AsynLoadingScreen : public engine::Behaviour {
public:
    // Registers the operations "LoadMainMenu", "GamePlay1", "GamePlay2", "GamePlay3" and "Reload".
    AsynLoadingScreen();

    engine::Ref<engine::Image> LoadingImage;          // fill amount 0..1 shows the progress
    engine::Ref<engine::Label> LoadingPercentageText; // "50%": rounded down, no space
    std::string LoadingSceneMainMenu;                 // loaded by LoadMainMenu()
    std::string GamePlaySceneName1;                   // loaded by GamePlay1()
    std::string GamePlaySceneName2;                   // loaded by GamePlay2()
    std::string GamePlaySceneName3;                   // loaded by GamePlay3()

    // Each shows this loader's object and starts an asynchronous load, then returns at once.
    // The new scene activates in the frame after the load reports 0.9 (fully built); the old
    // scene, this loader with it, goes then. An unknown or empty name is logged, the object is
    // left as it was and the current scene goes on. A call while this loader's load is under way
    // is logged and ignored.
    void LoadMainMenu();
    void GamePlay1();
    void GamePlay2();
    void GamePlay3();
    // Loads the active scene again, by its build position.
    void Reload();

    // The load this loader started last; null before the first. Valid as long as the loader.
    std::shared_ptr<const engine::SceneLoad> currentLoad() const { return m_load; }

protected:
    void onDisable() override;

private:
    void beginLoad(const std::string& name, bool reload);
    engine::Routine loadRoutine(std::shared_ptr<engine::SceneLoad> load);

    std::shared_ptr<engine::SceneLoad> m_load;
};

} // namespace game

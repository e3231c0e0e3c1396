#include "game/story/cutsceneManager.h"

#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

void cutsceneManager::start() {
    // A level the scene has no cut-scene for plays without one (the table lookup logs it).
    show(tableAt(CutsceneObj, GameManager::Instance().CurrentLevelNumber, "cutsceneManager", "CutsceneObj",
                 engine::Ref<engine::GameObject>{}));
}

} // namespace game

/*
 * Copies the template names into a static list, which outlives the scene change, so that
 * ShowSelectedChar can look up the pick afterwards.
 */
#include "game/driving/SelectCharStyled.h"

#include "engine/core/Engine.h"
#include "engine/render/Gui.h"

namespace game {

void SelectCharStyled::awake() {
    charsPrefabsAux = charsPrefabs;
    spawnModels();
}

void SelectCharStyled::drawExtra(int width, int height) {
    auto& gui = engine().subsystem<engine::Gui>();
    if (gui.button(engine::Rect{{float((width - 100) / 2), float(height - 70)}, {100, 50}}, "Pick"))
        engine().loadScene(kSelectedScene);
}

} // namespace game

/*
 * Draws one entry of textLr at start and writes it to the label, if there is one.
 */
#include "game/story/textLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace game {

void textLoader::start() {
    if (textLr.empty()) {
        engine::logWarning("textLoader on {}: no tips to show", gameObject().path());
        return;
    }
    // The draw must leave out its upper bound: with 3 tips only 0 to 2 are valid indices.
    const int index = engine().random().range(0, static_cast<int>(textLr.size()));
    if (engine::Label* label = LoadingText.get()) label->setText(textLr[static_cast<size_t>(index)]);
}

} // namespace game

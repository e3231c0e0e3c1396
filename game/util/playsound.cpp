/*
 * Makes one random draw at start: it checks for an audio source and at least one clip first, and
 * each failed check logs a warning and returns before the source is touched.
 */
#include "game/util/playsound.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace game {

void playsound::start() {
    auto* source = gameObject().getComponent<engine::AudioSource>();
    // Five clips give 3 choices, two give 2, and none gives 0, which ends the call below.
    const int choices = std::min(kChoices, static_cast<int>(Adu.size()));
    if (!source || choices == 0) {
        engine::logWarning("playsound on '{}': {}; nothing plays", gameObject().path(),
                           source ? "Adu holds no clips" : "no audio source on the object");
        return;
    }
    const auto& clip = Adu[static_cast<size_t>(engine().random().range(0, choices))];
    if (!clip) {
        engine::logWarning("playsound on '{}': the drawn clip is empty; nothing plays", gameObject().path());
        return;
    }
    source->setClip(clip);
    source->play();
}

} // namespace game

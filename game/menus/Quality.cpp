/*
 * Keeps three quality marks, the engine's quality level and the saved Settings value in step. A
 * level button goes through choose(), which sets all three at once; update() then reads the saved
 * number every frame and applies it again, so a value written elsewhere shows up here too. The
 * sound buttons work apart from this: they set the listener volume and swap the two button
 * objects.
 */
#include "game/menus/Quality.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "game/menus/MenuSupport.h"
#include "game/state/GameManager.h"
#include "game/state/SavedKeys.h"
#include "game/util/Scene.h"

namespace game {

Quality::Quality() {
    registerOp("qualitybtnClick", [this] { qualitybtnClick(); });
    registerOp("lowClick", [this] { lowClick(); });
    registerOp("mediumClick", [this] { mediumClick(); });
    registerOp("highClick", [this] { highClick(); });
    registerOp("crosCLK", [this] { crosCLK(); });
    registerOp("SoundOn", [this] { SoundOn(); });
    registerOp("SoundOff", [this] { SoundOff(); });
}

void Quality::awake() { prefs().setInt(SavedKeys::Settings, 1); }

void Quality::showOnlyTick(int level) {
    setShown(lowTick, level == 0);
    setShown(mediumTick, level == 1);
    setShown(highTick, level == 2);
}

void Quality::update() {
    const int level = prefs().getInt(SavedKeys::Settings, 0);
    // A saved number outside 0 to 2 has no mark, so the marks and the engine level stay as they
    // were.
    if (level < 0 || level > 2) return;
    showOnlyTick(level);
    engine().subsystem<engine::Services>().quality().setLevel(level);
}

void Quality::qualitybtnClick() { show(qualityDlg); }

void Quality::crosCLK() {
    menus::buttonSound();
    hide(qualityDlg);
}

void Quality::choose(int level, const char* logLine) {
    menus::buttonSound();
    engine::logInfo("{}", logLine);
    showOnlyTick(level);
    engine().subsystem<engine::Services>().quality().setLevel(level);
    // Without this save the next update() would put the former level back, since it goes by the
    // saved value alone.
    prefs().setInt(SavedKeys::Settings, level);
}

void Quality::lowClick() { choose(0, "LOWQUALITY"); }
void Quality::mediumClick() { choose(1, "mediumQUALITY"); }
void Quality::highClick() { choose(2, "hIGHQUALITY"); }

void Quality::SoundOn() {
    menus::buttonSound();
    engine().subsystem<engine::AudioSystem>().setListenerVolume(1);
    show(OnBtn);
    hide(OffBtn);
}

void Quality::SoundOff() {
    menus::buttonSound();
    engine().subsystem<engine::AudioSystem>().setListenerVolume(0);
    hide(OnBtn);
    show(OffBtn);
}

} // namespace game

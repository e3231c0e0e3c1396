#include "game/menus/PlayButtonPressSound.h"

#include "game/menus/SoundManager.h"

namespace game {

// One handler per enabling, removed again on disabling: a button whose object is enabled several
// times still plays one click per press.
void PlayButtonPressSound::onEnable() {
    m_button = gameObject().getComponent<engine::Button>();
    if (engine::Button* b = m_button.get())
        m_listener = b->onClick.add([] { SoundManager::instance().PlayButtonSound(); });
}

void PlayButtonPressSound::onDisable() {
    if (engine::Button* b = m_button.get(); b && !m_listener.isNull()) b->onClick.remove(m_listener);
    m_listener = {};
}

} // namespace game

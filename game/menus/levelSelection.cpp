/*
 * Pages between two level panels and starts the chosen level through a loading screen. Enabling
 * fetches the panels' animators, opens the page that holds the current level and sets the locks. A
 * level button stores its number in the GameManager and goes on to Next(), which reads it from
 * there, so the GameManager's current level is the state that links choice and start.
 */
#include "game/menus/levelSelection.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

namespace {
engine::Animator* animatorOf(const engine::Ref<engine::GameObject>& page) {
    engine::GameObject* o = page.get();
    return o ? o->getComponent<engine::Animator>() : nullptr;
}

void trigger(const engine::Ref<engine::Animator>& animator, const char* name) {
    if (engine::Animator* a = animator.get()) a->setTrigger(name);
}

void setInteractable(const engine::Ref<engine::Button>& button, bool on) {
    if (engine::Button* b = button.get()) b->setInteractable(on);
}
} // namespace

levelSelection::levelSelection() {
    registerOp("NextLevel", [this] { NextLevel(); });
    registerOp("PreviousLevel", [this] { PreviousLevel(); });
    registerOp("LevelSelect", [this](int level) { LevelSelect(level); });
    registerOp("Next", [this] { Next(); });
}

void levelSelection::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "PreviousButton", PreviousButton);
    check.require(*this, "NextButton", NextButton);
    check.require(*this, "LevelPanel1", LevelPanel1);
    check.require(*this, "LevelPanel2", LevelPanel2);
    check.require(*this, "LoadAsynScreen", LoadAsynScreen);
}

void levelSelection::onEnable() {
    GameManager& gm = GameManager::Instance();
    if (gm.GetLevelUnlock() <= 0) gm.SetLevelUnlock();
    // Both animators must be fetched before the page is chosen below, because NextLevel() and
    // PreviousLevel() send their triggers through anim1 and anim2.
    anim2 = animatorOf(LevelPanel2);
    anim1 = animatorOf(LevelPanel1);
    // Levels up to 5 open on page 1, level 6 and above on page 2.
    if (gm.CurrentLevelNumber > 5)
        NextLevel();
    else
        PreviousLevel();
    const int unlocked = gm.GetLevelUnlock();
    for (int i = 0; i < static_cast<int>(LockImages.size()); ++i) setShown(LockImages[static_cast<size_t>(i)], i >= unlocked);
}

void levelSelection::NextLevel() {
    // With two pages, the button towards the page now shown is switched off and the other one on,
    // so neither can be pressed twice in a row.
    setInteractable(NextButton, false);
    setInteractable(PreviousButton, true);
    trigger(anim2, "ShowLevelPanel");
    trigger(anim1, "HideLevelPanel");
}

void levelSelection::PreviousLevel() {
    setInteractable(NextButton, true);
    setInteractable(PreviousButton, false);
    trigger(anim2, "HideLevelPanel");
    trigger(anim1, "ShowLevelPanel");
}

void levelSelection::LevelSelect(int LevelNumber) {
    GameManager::Instance().CurrentLevelNumber = LevelNumber;
    Next();
}

void levelSelection::Next() {
    const int level = GameManager::Instance().CurrentLevelNumber;
    if (level < 1 || level > 3) {
        // Only three slots exist; a loading screen shown without a load would never go away.
        engine::logWarning("levelSelection on {}: level {} has no loading slot; nothing is loaded",
                           gameObject().path(), level);
        return;
    }
    show(LoadAsynScreen);
    // Level 2 gives the operation name GamePlay2.
    const std::string slot = fmt::format("GamePlay{}", level);
    engine::GameObject* screen = LoadAsynScreen.get();
    if (!screen) return;
    // The loading screen is found by the operation it offers, not by its type. The first behaviour
    // that has the slot gets the call and the search ends, so a level is started once.
    for (engine::Behaviour* b : screen->getComponents<engine::Behaviour>())
        if (b->hasOp(slot)) {
            b->call(slot);
            return;
        }
    engine::logError("levelSelection on {}: {} carries no loading screen with \"{}\"", gameObject().path(),
                     screen->path(), slot);
}

} // namespace game

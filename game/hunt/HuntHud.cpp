/*
 * Corrects the hunt's screen once per late update, from state held by the level controller, the
 * play screen and the launcher. lateUpdate works out the camera and level-over conditions once and
 * passes them on, so the steps that take them agree within a frame. Some steps also remember
 * earlier frames: which closing message was chosen, whether an alert is waiting, which panels were
 * open and the last count written. Unset references are skipped.
 */
#include "game/hunt/HuntHud.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "game/hunt/PlayScreenController.h"
#include "game/hunt/gameHandler.h"
#include "game/shooting/CreateBullet.h"
#include "game/shooting/PlayerShooting.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

namespace {
bool isOpen(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }
} // namespace

void HuntHud::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "Controller", Controller);
    check.require(*this, "PlayScreen", PlayScreen);
    check.require(*this, "Launcher", Launcher);
}

void HuntHud::watchKillCamera(engine::GameObject& camera) {
    std::erase_if(KillCameras, [](const ObjectRef& c) { return !c; });
    if (std::none_of(KillCameras.begin(), KillCameras.end(), [&](const ObjectRef& c) { return c.get() == &camera; }))
        KillCameras.emplace_back(camera);
}

// Either source is enough: the play screen's own flag, or a launcher with IsFired set and State at
// 1 or 2.
bool HuntHud::bulletCameraOn() const {
    const PlayScreenController* screen = PlayScreen.get();
    const CreateBullet* launcher = Launcher.get();
    return (screen && screen->BulletCamActive) || (launcher && launcher->IsFired && (launcher->State == 1 || launcher->State == 2));
}

bool HuntHud::killCameraOn() const {
    return std::any_of(KillCameras.begin(), KillCameras.end(), [](const ObjectRef& c) { return isOpen(c); });
}

// Without a controller the level counts as still running.
bool HuntHud::levelOver() const {
    const gameHandler* c = Controller.get();
    if (!c) return false;
    return c->isComleted || isOpen(c->LevelFail);
}

// With TotalBullets at 5, a BulletsCounter of 0 gives 6, 5 gives 1 and 6 gives 0; a higher counter
// stays at 0.
int HuntHud::shotsLeft() const {
    const GameManager& gm = GameManager::Instance();
    return std::max(0, gm.TotalBullets + 1 - gm.BulletsCounter);
}

void HuntHud::lateUpdate() {
    const bool cinematic = bulletCameraOn() || killCameraOn();
    const bool over = levelOver();
    hud(cinematic, over);
    closingMessage();
    alert(cinematic, over);
    oneModalAtATime();
    bulletReadOut();
}

void HuntHud::hud(bool cinematic, bool over) {
    gameHandler* c = Controller.get();
    if (!c) return;
    // The bullet camera hands the view back half a second after the bullet lands; on a level that
    // bullet won, the play screen stays put away.
    if (cinematic || over) hide(c->AfterObj);
    if (cinematic)
        if (PlayScreenController* screen = PlayScreen.get()) hide(screen->OutOfBullets);
}

void HuntHud::closingMessage() {
    gameHandler* c = Controller.get();
    if (!c) return;
    // The message is remembered the first time one is found active, because the setShown call
    // below may switch it off, and activeSelf would then no longer tell which was chosen. If
    // several are active, the last in the list is taken.
    if (!m_ending)
        for (const ObjectRef& e : c->endingstatement)
            if (e && e->activeSelf()) m_ending = e;
    if (!m_ending) return;
    const bool panelOpen = std::any_of(Modals.begin(), Modals.end(), [](const ObjectRef& m) { return isOpen(m); }) ||
                           isOpen(c->LevelFail) || isOpen(c->LoadingScreen);
    // This latches, so the message does not come back when the panel closes again.
    if (panelOpen) m_endingDone = true;
    // Shown once the bullet that won the level has landed, through the kill camera, until the
    // interlude opens.
    const CreateBullet* launcher = Launcher.get();
    const bool inFlight = launcher && launcher->IsFired && (launcher->State == 1 || launcher->State == 2);
    setShown(m_ending, c->isComleted && !m_endingDone && !inFlight);
}

void HuntHud::alert(bool cinematic, bool over) {
    gameHandler* c = Controller.get();
    if (!c || !c->Alerted) return;
    // Once the level is decided, the alert is hidden on every later frame too, so one raised
    // afterwards is put away in the same late update.
    if (m_alertDone || over) {
        // The animals hearing the shot is no news once the level is decided.
        hide(c->Alerted);
        m_alertPending = false;
        m_alertDone = true;
        return;
    }
    if (cinematic) {
        // Raised under a camera: put away now, shown when the camera is done. Its ffSelf counts
        // its seconds from that showing.
        if (c->Alerted->activeSelf()) {
            // Hiding clears activeSelf, so m_alertPending has to carry the request until the first
            // frame without a camera.
            hide(c->Alerted);
            m_alertPending = true;
        }
        return;
    }
    if (m_alertPending) {
        m_alertPending = false;
        show(c->Alerted);
    }
}

void HuntHud::oneModalAtATime() {
    // Resizing keeps the earlier states and gives new entries false, so a panel added while open
    // counts as just opened.
    m_modalWasOpen.resize(Modals.size(), false);
    std::vector<bool> opened(Modals.size(), false);
    bool anyOpened = false;
    for (size_t i = 0; i < Modals.size(); ++i) {
        const bool open = Modals[i] && Modals[i]->activeSelf();
        opened[i] = open && !m_modalWasOpen[i];
        anyOpened = anyOpened || opened[i];
    }
    // Nothing is hidden unless a panel opened this frame. With A open and B just opened, only B is
    // marked and A is hidden; two that open in the same frame both stay.
    if (anyOpened)
        for (size_t i = 0; i < Modals.size(); ++i)
            if (!opened[i]) hide(Modals[i]);
    // The states are read again after the hiding, so a panel put away here counts as closed and
    // its next opening is noticed.
    for (size_t i = 0; i < Modals.size(); ++i) m_modalWasOpen[i] = Modals[i] && Modals[i]->activeSelf();
}

void HuntHud::bulletReadOut() {
    const int left = shotsLeft();
    for (const auto& ref : Rifles) {
        PlayerShooting* shooting = ref.get();
        if (!shooting || !shooting->gameObject().activeInHierarchy()) continue;
        // The comparison caps the shots left at the number of icons: 6 shots with 5 icons compares
        // against 5. The setter is called only on a difference and gets the uncapped number.
        if (shooting->BulletCount() != std::min(left, int(shooting->bullets.size()))) shooting->BulletCount(left);
    }
    // m_lastShotsLeft starts at -1, a value shotsLeft cannot return, so the first pass writes the
    // label if it is set.
    if (left != m_lastShotsLeft)
        if (engine::Label* label = BulletsLeft.get()) label->setText(std::to_string(left));
    m_lastShotsLeft = left;
}

} // namespace game

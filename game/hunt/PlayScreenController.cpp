/*
 * Turns the hunt's screen controls into changes of camera, weapon, clock and on-screen objects.
 * The zoom methods choose the camera and set targetZoom; update then eases the zoom camera towards
 * it for as long as that camera is enabled. BulletCamActive changes what the zoom methods do, so
 * the bullet camera methods must set it before they call UpdateZoom. Cameras are found by tag in
 * start, and the zoom camera and the weapon are looked up again on use, so a changed rifle rig is
 * picked up.
 */
#include "game/hunt/PlayScreenController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/animals/Patrol.h"
#include "game/hunt/gameHandler.h"
#include "game/menus/SoundManager.h"
#include "game/shooting/PlayerShooting.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

// Both are static and outlive the component, so start clears them; otherwise a new scene would
// inherit the last zoom state.
bool PlayScreenController::zoom = false;
bool PlayScreenController::OFFZoom = false;

namespace {
// Gives null both when no object has the tag and when the object has no camera; setCamera accepts
// either case.
engine::Camera* cameraOnTag(engine::Engine& e, std::string_view tag) {
    engine::GameObject* o = e.findWithTag(tag);
    return o ? o->getComponent<engine::Camera>() : nullptr;
}
void setCamera(const engine::Ref<engine::Camera>& cam, bool enabled) {
    if (engine::Camera* c = cam.get()) c->setEnabled(enabled);
}
} // namespace

PlayScreenController::PlayScreenController() {
    // These strings are also the names that invoke, cancelInvoke, startRoutine and stopRoutine use
    // below, so a rename must change both places.
    registerOp("AttemptShoot", [this] { AttemptShoot(); });
    registerOp("ZoomOn", [this] { ZoomOn(); });
    registerOp("zoomOff", [this] { zoomOff(); });
    registerOp("UpdateZoom", [this] { UpdateZoom(); });
    registerOp("ReloadStarted", [this] { ReloadStarted(); });
    registerOp("ReloadFinished", [this] { ReloadFinished(); });
    registerOp("BulletCamActivated", [this] { BulletCamActivated(); });
    registerOp("BulletCamDeactivated", [this] { BulletCamDeactivated(); });
    registerOp("PauseMenu", [this] { PauseMenu(); });
    registerOp("Resume", [this] { Resume(); });
    registerOp("StartGame", [this] { StartGame(); });
    registerOp("Skip", [this] { Skip(); });
    registerOp("SucceedMission", [this] { SucceedMission(); });
    registerOp("GoToWeaponsScreen", [this] { GoToWeaponsScreen(); });
    registerOp("GoToMissionsScreen", [this] { GoToMissionsScreen(); });
    registerOp("RestartMissions", [this] { RestartMissions(); });
    registerOp("SetTimeScaleToZero", [this] { SetTimeScaleToZero(); });
    registerRoutine("Customeffect", [this] { return Customeffect(); });
}

void PlayScreenController::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "ZoomSlider", ZoomSlider);
    check.require(*this, "Aim", Aim);
    check.require(*this, "OutOfBullets", OutOfBullets);
    check.require(*this, "ZoomImage", ZoomImage);
    check.require(*this, "BulletBaseContainer", BulletBaseContainer);
}

void PlayScreenController::awake() {
    // Stops the clock after 2.5 s unless start runs first: start sets the clock to 1 and cancels
    // this call.
    invoke("SetTimeScaleToZero", 2.5f);
    Player = engine().findWithTag("Player");
}

void PlayScreenController::SetTimeScaleToZero() { engine().clock().setTimeScale(0); }

void PlayScreenController::start() {
    OFFZoom = false;
    zoom = false;
    IsGameStarted = true;
    engine().clock().setTimeScale(1);
    cancelInvoke("SetTimeScaleToZero");
    show(BulletBaseContainer);
    PlayerPos = engine().findWithTag("PlayerPos");
    MainCam = cameraOnTag(engine(), "MainCamera");
    ZoomCam = cameraOnTag(engine(), "ZoomCam");
    BulletCam = cameraOnTag(engine(), "BulletCam");
    setCamera(ZoomCam, false);
    setCamera(BulletCam, false);
    if (engine::GameObject* barrel = engine().findWithTag("WeaponBarrel"))
        PlyrShooting = barrel->getComponent<PlayerShooting>();
}

void PlayScreenController::findZoomCam() {
    // Keeps the camera found earlier when the lookup finds none, instead of clearing the
    // reference.
    if (engine::Camera* c = cameraOnTag(engine(), "ZoomCam")) ZoomCam = c;
}

// ---- fire ---------------------------------------------------------------------------------------

void PlayScreenController::AttemptShoot() {
    // Looked up on every press because gameHandler::ChangeGun can show another rifle during play.
    if (engine::GameObject* barrel = engine().findWithTag("WeaponBarrel"))
        PlyrShooting = barrel->getComponent<PlayerShooting>();
    GameManager& gm = GameManager::Instance();
    // With an allowance of 5, a press at counter 5 still fires and makes it 6; the next press is
    // refused.
    if (gm.TotalBullets < gm.BulletsCounter) {
        startRoutine(OutOfBulletsWarning(), "OutOfBullets");
        return;
    }
    Patrol::Fire = true;
    // gameHandler::update reads this flag to raise the level's alert.
    gm.IsFired = true;
    if (PlyrShooting) PlyrShooting->Shoot();
    SoundManager::instance().Shoot();
    gm.BulletsCounter += 1;
}

engine::Routine PlayScreenController::OutOfBulletsWarning() {
    // Each refused press shows the warning for 2 s; the first one to end hides it.
    show(OutOfBullets);
    co_await engine::seconds(2.0f);
    hide(OutOfBullets);
}

// ---- zoom ---------------------------------------------------------------------------------------

void PlayScreenController::ZoomOn() {
    findZoomCam();
    const float v = ZoomSlider ? ZoomSlider->value() : 0;
    // The bullet camera takes the full 11 degrees whatever the slider says. Otherwise a slider at
    // 0.5 gives 5.5, and so a target of 54.5.
    const float amount = BulletCamActive ? 11.0f : 11.0f * v;
    hide(Aim);
    setCamera(MainCam, false);
    setCamera(ZoomCam, true);
    show(ZoomImage);
    targetZoom = 60 - amount;
}

void PlayScreenController::zoomOff() {
    findZoomCam();
    // While the bullet camera is active the main camera must stay off, as BulletCamActivated left
    // it.
    if (!BulletCamActive) setCamera(MainCam, true);
    setCamera(ZoomCam, false);
    hide(ZoomImage);
    // Set at once, because update no longer eases a disabled camera; the next zoom then starts
    // from the wide view.
    if (ZoomCam) ZoomCam->setFieldOfView(60);
    show(Aim);
}

void PlayScreenController::UpdateZoom() {
    findZoomCam();
    const float v = ZoomSlider ? ZoomSlider->value() : 0;
    // The slider's lowest value is no zoom; a value below it (a slider whose range starts lower)
    // is no zoom too, never a scope at almost no magnification.
    if (BulletCamActive || v <= 1.0f) {
        // Only the view angle is reset here; handing the view back to the main camera is the work
        // of zoomOff.
        if (ZoomCam) ZoomCam->setFieldOfView(60);
        return;
    }
    hide(Aim);
    setCamera(MainCam, false);
    setCamera(ZoomCam, true);
    show(ZoomImage);
    // A slider at 3 gives 60 - 33 = 27 degrees; the smaller the angle, the stronger the
    // magnification.
    targetZoom = 60 - 11.0f * v;
}

void PlayScreenController::ReloadStarted() { UpdateZoom(); }
void PlayScreenController::ReloadFinished() { invoke("UpdateZoom", 0.1f); }

void PlayScreenController::update() {
    // zoom still holds last frame's state here, since it is refreshed further down.
    if (OFFZoom && zoom && ZoomSlider) ZoomSlider->setValue(0);
    engine::Camera* cam = ZoomCam.get();
    if (cam && cam->enabled()) {
        findZoomCam();
        cam = ZoomCam.get();
        zoom = true;
        hide(Aim);
        // Eases on the real clock, so it keeps its pace in slow motion and while paused. The step
        // is capped at the whole distance: a long frame must not overshoot the target.
        const float step = std::min(1.0f, engine().clock().unscaledDeltaTime() * 10.0f);
        // At a 20 ms frame the step is 0.2, so a view at 60 with target 27 moves to 53.4. From 100
        // ms up it lands on the target.
        const float f = cam->fieldOfView();
        cam->setFieldOfView(f + (targetZoom - f) * step);
    } else {
        zoom = false;
    }
}

// ---- bullet camera ------------------------------------------------------------------------------

void PlayScreenController::BulletCamActivated() {
    hide(Aim);
    // Must be set before UpdateZoom, which then takes its early return instead of switching the
    // zoom camera on.
    BulletCamActive = true;
    setCamera(MainCam, false);
    UpdateZoom();
    if (gameHandler* controller = gameHandler::_instancee.get()) hide(controller->AfterObj);
}

void PlayScreenController::BulletCamDeactivated() {
    show(Aim);
    setCamera(MainCam, true);
    // Cleared before UpdateZoom, so a slider above 1 brings the scope back. That call must also
    // come after the main camera and Aim are shown, because it turns them off again when zoomed.
    BulletCamActive = false;
    setCamera(BulletCam, false);
    UpdateZoom();
    if (gameHandler* controller = gameHandler::_instancee.get()) show(controller->AfterObj);
}

// ---- pause, intro, success, direct scene changes ------------------------------------------------

void PlayScreenController::PauseMenu() {
    IsGameStarted = false;
    if (ZoomSlider) hide(engine::Ref<engine::GameObject>(ZoomSlider->gameObject()));
    hide(BulletBaseContainer);
    engine().clock().setTimeScale(0);
}

void PlayScreenController::Resume() {
    engine().clock().setTimeScale(1);
    IsGameStarted = true;
    if (ZoomSlider) show(engine::Ref<engine::GameObject>(ZoomSlider->gameObject()));
    show(BulletBaseContainer);
}

void PlayScreenController::placePlayerForPlay() {
    // The move needs both objects; the slider and bullet display appear even when one is missing.
    if (Player && PlayerPos)
        Player->transform().setPositionAndRotation(PlayerPos->transform().position(), PlayerPos->transform().rotation());
    if (ZoomSlider) show(engine::Ref<engine::GameObject>(ZoomSlider->gameObject()));
    show(BulletBaseContainer);
}

// Started by name so that Skip can stop the wait by the same name.
void PlayScreenController::StartGame() { startRoutine("Customeffect"); }

engine::Routine PlayScreenController::Customeffect() {
    co_await engine::seconds(19.7f);
    placePlayerForPlay();
    GameSTARTEDd = true;
}

void PlayScreenController::Skip() {
    // Stopping the routine first keeps it from moving the player a second time when its 19.7 s run
    // out.
    stopRoutine("Customeffect");
    placePlayerForPlay();
    IsGameStarted = true;
}

void PlayScreenController::SucceedMission() {
    IsGameStarted = false;
    // Stays true for the 3 s of SucceedDelay, which then clears it and hides the slider and bullet
    // display.
    DelayFade = true;
    startRoutine(SucceedDelay(), "SucceedDelay");
}

engine::Routine PlayScreenController::SucceedDelay() {
    co_await engine::seconds(3.0f);
    DelayFade = false;
    if (ZoomSlider) hide(engine::Ref<engine::GameObject>(ZoomSlider->gameObject()));
    hide(BulletBaseContainer);
}

void PlayScreenController::GoToWeaponsScreen() { engine().loadScene("WeaponScreen"); }
void PlayScreenController::GoToMissionsScreen() { engine().loadScene("MissionScreen"); }
void PlayScreenController::RestartMissions() { engine().loadScene("PlayScene"); }

} // namespace game

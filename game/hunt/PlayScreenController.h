#pragma once
// The on-screen side of the hunt: the fire button with the bullet allowance, the scope zoom, the
// hand-over to and from the bullet camera, pause and resume, the intro, and direct scene changes.
#include "engine/core/Behaviour.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"

namespace game {

class PlayerShooting;

class PlayScreenController : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    PlayScreenController();

    // Scene-set.
    ObjectRef ZoomImage, BulletBaseContainer;
    engine::Ref<engine::Slider> ZoomSlider;
    ObjectRef Aim, OutOfBullets;

    // Found at creation and start.
    ObjectRef Player, PlayerPos;
    engine::Ref<engine::Camera> MainCam, ZoomCam, BulletCam;
    engine::Ref<PlayerShooting> PlyrShooting;

    // Run-time state.
    bool IsGameStarted = false;
    float targetZoom = 60;
    bool BulletCamActive = false;
    bool DelayFade = false;
    bool GameSTARTEDd = false;
    static bool zoom;    // the zoom camera was on last frame
    static bool OFFZoom; // zoom-out request from the shooting side

    void AttemptShoot();
    void ZoomOn();
    void zoomOff();
    void UpdateZoom();
    void ReloadStarted();
    void ReloadFinished();
    void BulletCamActivated();
    void BulletCamDeactivated();
    void PauseMenu();
    void Resume();
    void StartGame();
    void Skip();
    void SucceedMission();
    void GoToWeaponsScreen();
    void GoToMissionsScreen();
    void RestartMissions();
    void SetTimeScaleToZero();

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    engine::Routine OutOfBulletsWarning();
    engine::Routine Customeffect();
    engine::Routine SucceedDelay();
    void findZoomCam();
    void placePlayerForPlay();
};

} // namespace game

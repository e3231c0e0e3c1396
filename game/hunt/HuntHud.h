#pragma once
// What the hunt's screen shows in each moment of a level, on top of what the level controller and
// the play screen switch themselves:
//
// - During the bullet camera and an animal's kill camera only their own picture is on screen: the
//   play-screen group (read-outs, fire button, zoom slider, crosshair, scope overlay) is put away,
//   and so it stays once the level is won or lost, even when the bullet camera hands the view back.
// - A message appears when its event happens and is gone when its moment ends: the closing message
//   of a won level waits until the bullet has landed and goes when the interlude panel opens; the
//   first-shot alert waits for the bullet camera to finish and never shows on a won level (how
//   long it stays is its own object's ffSelf: it switches itself off 3 game seconds after each
//   showing); the out-of-bullets warning gives way to the cameras.
// - One full-screen panel at a time: a panel that opens puts away the ones already open, so no
//   earlier panel's text shows behind it.
// - The bullet read-out: the icons of the active rifle deplete with the shots left, and the count
//   beside them says how many shots the level still accepts.
//
// Runs in lateUpdate, after the controllers' updates and timer calls of the frame, so what it puts
// away is never drawn.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class CreateBullet;
class PlayerShooting;
class PlayScreenController;
class gameHandler;

class HuntHud : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    // Scene-set.
    engine::Ref<gameHandler> Controller;
    engine::Ref<PlayScreenController> PlayScreen;
    engine::Ref<CreateBullet> Launcher;
    std::vector<ObjectRef> KillCameras;   // the animals' kill-camera objects
    std::vector<engine::Ref<PlayerShooting>> Rifles; // every rifle rig's shooting component
    std::vector<ObjectRef> Modals;        // full-screen panels that open one at a time
    engine::Ref<engine::Label> BulletsLeft; // the count beside the bullet icons

    // Watches one more kill camera besides the scene's own: an animal that a spawner placed during
    // the hunt brings its own. Watching one twice changes nothing; cameras gone with their animals
    // are dropped.
    void watchKillCamera(engine::GameObject& camera);

    // The moments, as this frame sees them.
    bool bulletCameraOn() const;
    bool killCameraOn() const;
    bool levelOver() const; // won (the closing moments) or lost
    // Shots the level still accepts (the allowance of N takes N + 1 shots).
    int shotsLeft() const;

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void lateUpdate() override;

private:
    void hud(bool cinematic, bool over);
    void closingMessage();
    void alert(bool cinematic, bool over);
    void oneModalAtATime();
    void bulletReadOut();

    ObjectRef m_ending;          // the closing message the controller chose
    bool m_endingDone = false;   // its moment is over (an interlude panel opened)
    bool m_alertPending = false; // raised during a camera: shown once the camera is done
    bool m_alertDone = false;    // the level is decided: the alert stays away
    std::vector<bool> m_modalWasOpen;
    int m_lastShotsLeft = -1;
};

} // namespace game

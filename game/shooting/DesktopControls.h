#pragma once
// The hunt's mouse, keyboard and game-controller controls, beside the touch controls (which stay):
//
//   look       mouse with the pointer locked (0.12 degrees per count at the hip view), right stick
//              (radial dead zone 0.15, response exponent 2, 180 degrees per second at full tilt);
//              scoped, both scale by tan(scope FOV / 2) / tan(hip FOV / 2) x the scoped sensitivity
//   fire       left button, the fire key (Space), right trigger
//   scope      right button or the scope key (Shift) held (or toggled, a setting), left trigger
//   zoom       wheel, the zoom keys (+ and -), bumpers: steps of the scope's magnification
//   pause      the pause key (Escape) or Start pauses a running hunt and resumes it; B resumes
//
// Everything reads the engine's Input, so tests drive it with the same events the platform
// pushes. The pointer is locked only while a hunt runs on a machine whose mouse is a mouse (no
// touch screen), and released in panels, pauses and on focus loss; losing focus pauses the hunt.
// Fire and scope go through the play screen's own operations and respect the fire button's block
// during the reload.
#include "engine/core/Behaviour.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "game/menus/PlayerSettings.h"

namespace game {

class PlayScreenController;
class PlayerLook;
class gameHandler;

class DesktopControls : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    // Scene-set.
    engine::Ref<gameHandler> Controller;
    engine::Ref<PlayScreenController> PlayScreen;
    engine::Ref<PlayerLook> Look;
    engine::Ref<engine::Slider> ZoomSlider;
    ObjectRef FireButton;                 // the object with the fire button (BulletHolder)
    engine::Ref<engine::Camera> HipCamera; // the main camera: its field of view is the setting's
    std::vector<engine::Ref<engine::Image>> Crosshairs; // tinted with the crosshair colour

    // Tuning.
    float MouseDegreesPerCount = 0.12f;
    float StickDeadZone = 0.15f;
    float StickExponent = 2;
    float StickDegreesPerSecond = 180;
    float ZoomStep = 0.5f;     // slider units per wheel step
    float DefaultZoom = 2.5f;  // the scope's magnification on the slider when first raised

    // The settings in force (read from the preference store at start).
    PlayerSettings settings;
    float scopeZoom = 2.5f;    // the magnification the scope comes up at

    bool isHunting() const;    // a hunt runs and takes aim: the pointer may be locked
    bool isPaused() const;
    bool isScoped() const;
    // The look's scale while scoped: tan(scoped FOV / 2) / tan(hip FOV / 2) x scoped sensitivity.
    float lookScale() const;

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;
    void update() override;
    void onDisable() override;

private:
    void look(const engine::Input& input);
    void fire(const engine::Input& input);
    void scope(const engine::Input& input);
    void pause(const engine::Input& input);
    void pauseHunt();
    void resumeHunt();
    void setScope(bool on);

    bool m_scopeWanted = false;  // held, or toggled on
    bool m_scopeSourceHeld = false;
    bool m_triggerFire = false;  // the right trigger was past its threshold last frame
    bool m_triggerScope = false;
};

} // namespace game

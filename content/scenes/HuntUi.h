#pragma once
// The widgets of a hunt scene: the play screen (fire, zoom, crosshair, scope, read-outs), the
// objective, result, failure, pause and interlude panels and the loading screen, wired to the
// level controller and the play screen controller.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"

namespace game {
class gameHandler;
class PlayScreenController;
} // namespace game

namespace content {

struct HuntUi {
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::GameObject> fireButton;  // BulletHolder: the object with the fire button
    engine::Ref<engine::GameObject> aim;         // crosshair with an image
    engine::Ref<engine::GameObject> crossHairNormal, crossHairDetected;
    engine::Ref<engine::Slider> zoomSlider;      // 1 .. 4; 1: no zoom
    engine::Ref<engine::GameObject> zoomImage;   // scope overlay
    std::vector<engine::Ref<engine::GameObject>> bulletImages;
    engine::Ref<engine::Label> bulletsLeft;      // shots left, beside the icons
    std::vector<engine::Ref<engine::GameObject>> modals; // full-screen panels, one open at a time
    engine::Ref<engine::GameObject> playButton;  // on the objective panel
    engine::Ref<engine::GameObject> objective;
    engine::Ref<engine::Label> objectiveText;
    engine::Ref<engine::GameObject> touchZone;   // the look zone behind the controls
    // Buttons of the result, failure and interlude panels, for tests and bots.
    engine::Ref<engine::GameObject> continueButtons[2]; // on the success interludes
    engine::Ref<engine::GameObject> nextButtons[2];     // on the next-level interludes
    engine::Ref<engine::GameObject> nextButton, replayButton, homeButton, failReplayButton, failHomeButton;
    engine::Ref<engine::GameObject> extraBulletsButton;
    engine::Ref<engine::GameObject> pauseButton, resumeButton;
    engine::Ref<engine::GameObject> tutorialDone; // the tutorial's closing panel
};

// Builds the hunt's widgets under a new canvas and fills the widget fields of both controllers.
HuntUi buildHuntUi(engine::Scene& scene, game::gameHandler& controller, game::PlayScreenController& playScreen);

} // namespace content

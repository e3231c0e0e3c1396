/*
 * Builds the whole widget tree of a hunt scene in one pass under a single canvas, from the look
 * zone at the back to the panels that open over play. Each widget a controller has to show, hide
 * or write to is stored in a field of gameHandler or PlayScreenController, and those that others
 * need are returned in a HuntUi, often the same object in both. Control comes back through the
 * buttons: their callbacks call the controllers by way of Refs, which are tested before use. The
 * anchors run from the top left, y growing downward, so offsets from the right or bottom edge are
 * negative.
 */
#include "content/scenes/HuntUi.h"

#include "content/scenes/DesktopUi.h"
#include "content/scenes/UiLook.h"
#include "content/scenes/Widgets.h"
#include "engine/ui/TouchControls.h"
#include "game/hunt/PlayScreenController.h"
#include "game/hunt/gameHandler.h"
#include "game/loading/LoadingManager.h"
#include "game/util/Scene.h"

namespace content {

using engine::anchoredAt;
using engine::fillParent;
using engine::Ref;

namespace {
// The plate HUD read-outs and messages sit on: the panel colour, translucent.
constexpr Color kHudPlate{0.118f, 0.165f, 0.133f, 0.74f};

// The plate takes no raycasts, so a press or drag that lands on a read-out still reaches the look
// zone behind it. The caller adds the text as a child label.
GameObject& hudPlate(Scene& scene, Transform* parent, std::string name, engine::UiRectDesc rect) {
    GameObject& o = widget(scene, parent, std::move(name), rect);
    o.addComponent<engine::Image>(engine::ImageDesc{.color = kHudPlate, .sprite = "button", .raycastTarget = false});
    return o;
}
} // namespace

// Both controllers must exist already, since their fields are filled as the widgets are made. Call
// it once for a given pair: endingstatement, UnlockPannels and UnlockPannels1 are appended to, not
// replaced, so a second call would leave two sets of panels in them.
HuntUi buildHuntUi(Scene& scene, game::gameHandler& h, game::PlayScreenController& ps) {
    HuntUi ui;
    GameObject& canvasObject = scene.createObject("HuntCanvas");
    // Fitted to the window, so every panel stays inside it whatever its shape.
    canvasObject.addComponent<engine::Canvas>(engine::CanvasDesc{.scaleMode = engine::CanvasScaleMode::ScaleWithHeight});
    ui.canvas = canvasObject;
    Transform* root = &canvasObject.transform();

    // The look zone sits at the back: drags that start on no button turn the rifle.
    GameObject& zone = widget(scene, root, "TouchControl", fillParent());
    zone.addComponent<engine::TouchZone>();
    ui.touchZone = zone;
    h.TouchControl = zone;

    // ---- play screen (AfterObj): read-outs, fire, zoom, crosshair, scope ----------------------
    GameObject& after = widget(scene, root, "PlayScreen", fillParent());
    // The play screen starts off and is switched through AfterObj. Parts that must stay hidden
    // even once it opens, such as the scope, the red crosshair and the two warnings, are switched
    // off one by one below.
    after.setActive(false);
    h.AfterObj = after;
    Transform* play = &after.transform();

    GameObject& scope = widget(scene, play, "ScopeOverlay", fillParent());
    // This image covers the full screen, so as a raycast target it would swallow the drags that
    // turn the rifle while the scope is up.
    scope.addComponent<engine::Image>(engine::ImageDesc{.color = {0, 0, 0, 1}, .sprite = "scope", .raycastTarget = false});
    scope.setActive(false);
    ui.zoomImage = scope;
    ps.ZoomImage = scope;

    GameObject& aim = widget(scene, play, "Aim", anchoredAt({0.5f, 0.5f}, {0, 0}, {64, 64}));
    aim.addComponent<engine::Image>(engine::ImageDesc{.color = {1, 1, 1, 1}, .sprite = "crosshair", .raycastTarget = false});
    ui.aim = aim;
    ps.Aim = aim;
    // The normal and the detected crosshair both fill the 64 by 64 rect of Aim, so swapping one
    // for the other does not move the aiming point. Only the normal one starts visible.
    ui.crossHairNormal = image(scene, &aim.transform(), "CrossHairNormal", fillParent(), {1, 1, 1, 1}, "crosshair").gameObject();
    GameObject& detected =
        image(scene, &aim.transform(), "CrossHairDetected", fillParent(), {1, 0.2f, 0.2f, 1}, "crosshair-detected").gameObject();
    detected.setActive(false);
    ui.crossHairDetected = detected;

    // Read-outs sit on translucent dark plates, so they read over snow, sand and sky alike.
    GameObject& timePlate = hudPlate(scene, play, "TimePlate", anchoredAt({0, 0}, {24, 20}, {170, 56}));
    h.TimeText = label(scene, &timePlate.transform(), "TimeText", fillParent(), "00:00", 36, palette::kText);
    GameObject& killsPlate = hudPlate(scene, play, "KillsPlate", anchoredAt({0.5f, 0}, {0, 20}, {200, 56}));
    h.LevelInfo1Text = label(scene, &killsPlate.transform(), "LevelInfo1Text", fillParent(), "", 36);
    // The offset of 104 leaves the corner to the pause button, which takes 20 + 70 = 90 units from
    // the right edge; a gap of 14 remains.
    GameObject& goldPlate = hudPlate(scene, play, "GoldPlate", anchoredAt({1, 0}, {-104, 20}, {170, 56}));
    h.Gold = label(scene, &goldPlate.transform(), "Gold", fillParent(-8), "0", 30, palette::kGold, engine::TextAlign::Right);

    // Fire button, bullet icons and count share this parent, so hiding it takes them all away
    // together. buildHuntVehicle finds this object, ZoomSlider and Aim by name under the play
    // screen, so a rename here must be made there too.
    GameObject& container = widget(scene, play, "BulletBaseContainer", fillParent());
    ps.BulletBaseContainer = container;
    engine::Button& fire = button(scene, &container.transform(), "FireButton", anchoredAt({1, 1}, {-40, -40}, {180, 180}),
                                  "FIRE", callOp(ps, "AttemptShoot"), palette::kWarning, 36);
    ui.fireButton = fire.gameObject();
    // The bullet read-out: a row of icons that deplete, the count of shots left beside the row.
    GameObject& bulletPlate = hudPlate(scene, &container.transform(), "BulletPlate", anchoredAt({1, 1}, {-28, -222}, {266, 64}));
    (void)bulletPlate;
    // The icons run from right to left: number 0 sits 40 units from the right edge and number 4
    // sits 40 + 4 * 36 = 184 units from it. bulletImages keeps that order, so its last entry is
    // the leftmost icon.
    for (int i = 0; i < 5; ++i) {
        GameObject& b = image(scene, &container.transform(), "Bullet" + std::to_string(i),
                              anchoredAt({1, 1}, {-40.0f - i * 36.0f, -230}, {24, 48}), {1, 1, 1, 1}, "bullet")
                            .gameObject();
        ui.bulletImages.push_back(b);
    }
    // The leftmost icon ends 184 + 24 = 208 units from the right edge, so the count starts at 214
    // and reaches 280, still inside the plate, which ends at 28 + 266 = 294. Changing the number
    // or spacing of the icons means moving the count and widening the plate.
    ui.bulletsLeft = label(scene, &container.transform(), "BulletsLeft", anchoredAt({1, 1}, {-214, -230}, {66, 48}), "0", 32,
                           palette::kText, engine::TextAlign::Right);

    GameObject& sliderObject = widget(scene, play, "ZoomSlider", anchoredAt({0, 0.5f}, {30, 0}, {60, 420}));
    // The starting value is given in the description, before the listener below is added, so
    // building the slider calls neither ZoomOn nor zoomOff.
    engine::Slider& zoom = sliderObject.addComponent<engine::Slider>(engine::SliderDesc{
        .minValue = 1, .maxValue = 4, .value = 1, .direction = engine::SliderDirection::BottomToTop, .handleSprite = "zoom-handle"});
    // Its lowest value, 1, is no zoom: the slider switches between the main view and the scope. A
    // shot sets it to 0, which the slider clamps to 1, so after a shot the scope is off.
    Ref<game::PlayScreenController> psRef(ps);
    // This runs for each change of value, not just when the scope goes up or down: a drag through
    // 1.2, 1.5 and 2.0 calls ZoomOn three times, and a return to exactly 1 calls zoomOff.
    zoom.onValueChanged.add([psRef](float v) {
        if (game::PlayScreenController* p = psRef.get()) v > 1.0f ? p->ZoomOn() : p->zoomOff();
    });
    ui.zoomSlider = zoom;
    ps.ZoomSlider = zoom;

    engine::Button& pause = button(scene, play, "PauseButton", anchoredAt({1, 0}, {-20, 20}, {70, 60}), "II",
                                   [hRef = Ref<game::gameHandler>(h), psRef] {
                                       // Pausing takes both controllers: the level's first, then
                                       // the play screen's. The resume button calls their
                                       // counterparts in the same order, so a step added to one
                                       // button usually needs its partner in the other.
                                       if (auto* c = hRef.get()) c->Pause();
                                       if (auto* p = psRef.get()) p->PauseMenu();
                                   },
                                   palette::kButtonDark);
    ui.pauseButton = pause.gameObject();

    // This plate sits 120 below the centre and the ending messages 120 above it, so the two can
    // show together and leave the crosshair free.
    GameObject& warning = hudPlate(scene, play, "OutOfBullets", anchoredAt({0.5f, 0.5f}, {0, 120}, {460, 64}));
    label(scene, &warning.transform(), "Text", fillParent(), "Out of bullets!", 40, palette::kWarning);
    warning.setActive(false);
    ps.OutOfBullets = warning;

    // The kills plate above ends at 20 + 56 = 76, so a top of 86 keeps the two plates 10 units
    // apart.
    GameObject& alerted = hudPlate(scene, play, "Alerted", anchoredAt({0.5f, 0}, {0, 86}, {460, 46}));
    label(scene, &alerted.transform(), "Text", fillParent(), "The animals heard the shot!", 28, palette::kWarning);
    alerted.setActive(false);
    h.Alerted = alerted;

    const char* endings[] = {"Clean kill!", "Target down!", "Great shot, hunter!"};
    for (const char* text : endings) {
        // The endings hang from the canvas and not from the play screen, so they can be shown
        // while the play screen is off. All three lie in the same place, so only one should be
        // active at a time.
        GameObject& e = hudPlate(scene, root, "Ending", anchoredAt({0.5f, 0.5f}, {0, -120}, {620, 84}));
        label(scene, &e.transform(), "Text", fillParent(), text, 52, palette::kGold);
        e.setActive(false);
        h.endingstatement.push_back(e);
    }

    // ---- objective -------------------------------------------------------------------------
    GameObject& objective = panel(scene, root, "Objective", palette::kPanel, true);
    h.Objective = objective;
    h.Obj = objective; // one panel stands for both objects shown before play
    ui.objective = objective;
    label(scene, &objective.transform(), "Title", anchoredAt({0.5f, 0}, {0, 120}, {900, 70}), "MISSION", 56, palette::kGold);
    // The text is empty until the holder of the returned HuntUi fills it in; neither controller is
    // given this label.
    ui.objectiveText =
        label(scene, &objective.transform(), "ObjectiveText", anchoredAt({0.5f, 0.5f}, {0, -40}, {1000, 160}), "", 34);
    ui.playButton = button(scene, &objective.transform(), "PlayButton", anchoredAt({0.5f, 1}, {0, -120}, {280, 90}),
                           "PLAY", callOp(h, "PlayGame"))
                        .gameObject();

    // ---- success interludes and result -------------------------------------------------------
    for (int i = 0; i < 2; ++i) {
        // The panels are appended in the order of i, so UnlockPannels[i] and continueButtons[i]
        // belong to the same interlude as long as the list was empty before the build.
        GameObject& p = panel(scene, root, "UnlockPannel" + std::to_string(i));
        label(scene, &p.transform(), "Text", anchoredAt({0.5f, 0.4f}, {0, 0}, {900, 80}),
              i == 0 ? "Mission accomplished" : "Well hunted!", 54, palette::kGold);
        // The interlude closes as it hands over to the result panel, so a second press cannot
        // ask for the result again (or land on the result panel's buttons).
        ui.continueButtons[i] = button(scene, &p.transform(), "Continue", anchoredAt({0.5f, 1}, {0, -120}, {300, 90}),
                                       "CONTINUE",
                                       [hRef = Ref<game::gameHandler>(h), panelRef = Ref<GameObject>(p)] {
                                           if (auto* ctl = hRef.get()) ctl->OffUnlockAllPannels();
                                           game::hide(panelRef);
                                       })
                                    .gameObject();
        h.UnlockPannels.push_back(p);
    }
    GameObject& complete = panel(scene, root, "LevelComplete");
    h.LevelComplete = complete;
    Transform* c = &complete.transform();
    label(scene, c, "Title", anchoredAt({0.5f, 0}, {0, 60}, {900, 70}), "LEVEL COMPLETE", 56, palette::kGold);
    // The four result lines are 44 high and 55 apart (160, 215, 270, 325), and the total stands a
    // little further down at 390. They stay blank until the controller writes the results.
    h.LevelCompletCoinText = label(scene, c, "Coins", anchoredAt({0.5f, 0}, {0, 160}, {800, 44}), "", 32);
    h.LevelCompletHeadShot = label(scene, c, "HeadShots", anchoredAt({0.5f, 0}, {0, 215}, {800, 44}), "", 32);
    h.LevelCompletBodyShot = label(scene, c, "BodyShots", anchoredAt({0.5f, 0}, {0, 270}, {800, 44}), "", 32);
    h.LevelCompletDeerText = label(scene, c, "Kills", anchoredAt({0.5f, 0}, {0, 325}, {800, 44}), "", 32);
    h.LevelCompletTotalGold = label(scene, c, "TotalGold", anchoredAt({0.5f, 0}, {0, 390}, {800, 54}), "", 40, palette::kGold);
    h.Gold1 = label(scene, c, "Gold1", anchoredAt({1, 0}, {-30, 30}, {220, 44}), "", 28, palette::kGold, engine::TextAlign::Right);
    // Home, Replay and Next are 260 wide and their centres 330 apart, which leaves gaps of 70
    // between them.
    ui.homeButton = button(scene, c, "Home", anchoredAt({0.5f, 1}, {-330, -60}, {260, 84}), "HOME", callOp(h, "Home"),
                           palette::kButtonDark)
                        .gameObject();
    ui.replayButton = button(scene, c, "Replay", anchoredAt({0.5f, 1}, {0, -60}, {260, 84}), "REPLAY", callOp(h, "Replay"),
                             palette::kButtonDark)
                          .gameObject();
    ui.nextButton = button(scene, c, "Next", anchoredAt({0.5f, 1}, {330, -60}, {260, 84}), "NEXT", callOp(h, "Next"))
                        .gameObject();
    for (int i = 0; i < 2; ++i) {
        GameObject& p = panel(scene, root, "NextLevelPannel" + std::to_string(i));
        label(scene, &p.transform(), "Text", anchoredAt({0.5f, 0.4f}, {0, 0}, {900, 80}),
              i == 0 ? "A new hunt awaits" : "On to the next hunt", 50, palette::kGold);
        // Unlike Continue, this button hides nothing itself; all that follows the press is up to
        // NextCross.
        ui.nextButtons[i] = button(scene, &p.transform(), "Go", anchoredAt({0.5f, 1}, {0, -120}, {300, 90}), "GO",
                                   callOp(h, "NextCross"))
                                .gameObject();
        h.UnlockPannels1.push_back(p);
    }

    // ---- failure -----------------------------------------------------------------------------
    GameObject& failed = panel(scene, root, "LevelFailedGO", {0.25f, 0.02f, 0.02f, 0.5f});
    h.LevelFailedGO = failed;
    GameObject& fail = panel(scene, root, "LevelFail");
    h.LevelFail = fail;
    label(scene, &fail.transform(), "Title", anchoredAt({0.5f, 0}, {0, 100}, {900, 70}), "LEVEL FAILED", 56, palette::kWarning);
    // The time-out message is only the starting text; the controller keeps the label and can write
    // another cause of failure into it.
    h.FailText = label(scene, &fail.transform(), "FailText", anchoredAt({0.5f, 0.5f}, {0, -40}, {900, 60}), "Time's up !", 38);
    ui.failHomeButton = button(scene, &fail.transform(), "Home", anchoredAt({0.5f, 1}, {-170, -80}, {260, 84}), "HOME",
                               callOp(h, "Home"), palette::kButtonDark)
                            .gameObject();
    ui.failReplayButton = button(scene, &fail.transform(), "Replay", anchoredAt({0.5f, 1}, {170, -80}, {260, 84}),
                                 "RETRY", callOp(h, "Replay"))
                              .gameObject();
    GameObject& more = panel(scene, root, "GetMoreBullets", {0.05f, 0.07f, 0.06f, 0.95f});
    h.GetMoreBullets = more;
    label(scene, &more.transform(), "Text", anchoredAt({0.5f, 0.4f}, {0, 0}, {900, 70}), "Out of bullets: take 5 more?", 44);
    ui.extraBulletsButton = button(scene, &more.transform(), "Take", anchoredAt({0.5f, 1}, {0, -120}, {320, 90}),
                                   "+5 BULLETS",
                                   [hRef = Ref<game::gameHandler>(h)] {
                                       if (auto* ctl = hRef.get()) {
                                           // Added is a static member, shared by all gameHandlers
                                           // and not reset when a scene goes away. It is set after
                                           // GetBullets, which therefore still sees the earlier
                                           // value.
                                           ctl->GetBullets();
                                           game::gameHandler::Added = true;
                                       }
                                   })
                                .gameObject();

    // ---- pause, dialogue ---------------------------------------------------------------------
    GameObject& pausePanel = panel(scene, root, "PausePanel");
    h.PausePanel = pausePanel;
    label(scene, &pausePanel.transform(), "Title", anchoredAt({0.5f, 0}, {0, 120}, {600, 70}), "PAUSED", 56);
    ui.resumeButton = button(scene, &pausePanel.transform(), "Resume", anchoredAt({0.5f, 0.5f}, {0, 0}, {300, 90}), "RESUME",
                             [hRef = Ref<game::gameHandler>(h), psRef] {
                                 if (auto* ctl = hRef.get()) ctl->Resume();
                                 if (auto* p = psRef.get()) p->Resume();
                             })
                          .gameObject();
    label(scene, &pausePanel.transform(), "SensitivityLabel", anchoredAt({0.5f, 0.5f}, {0, -170}, {500, 40}),
          "Aim smoothing", 28);
    GameObject& sensitivity =
        widget(scene, &pausePanel.transform(), "SensitivitySlider", anchoredAt({0.5f, 0.5f}, {0, -120}, {500, 36}));
    // Only the starting value is given, so the range is the slider's default. The controller keeps
    // the slider itself and can read its value whenever it needs it.
    h.SensitivitySlider = sensitivity.addComponent<engine::Slider>(engine::SliderDesc{.value = 0.5f});
    button(scene, &pausePanel.transform(), "Replay", anchoredAt({0.5f, 0.5f}, {0, 110}, {300, 90}), "REPLAY",
           callOp(h, "Replay"), palette::kButtonDark);
    button(scene, &pausePanel.transform(), "Home", anchoredAt({0.5f, 0.5f}, {0, 220}, {300, 90}), "HOME", callOp(h, "Home"),
           palette::kButtonDark);
    GameObject& dialogue = panel(scene, root, "DialougePanel");
    h.DialougePanel = dialogue;
    // One panel serves all dialogue: the controller writes the text here, and OK closes it through
    // HideDialougePanel.
    h.DialogueText = label(scene, &dialogue.transform(), "DialogueText", anchoredAt({0.5f, 0.5f}, {0, 0}, {1000, 200}), "", 32);
    button(scene, &dialogue.transform(), "Close", anchoredAt({0.5f, 1}, {0, -80}, {240, 80}), "OK",
           callOp(h, "HideDialougePanel"));

    // ---- the tutorial's end -------------------------------------------------------------------
    GameObject& tutorial = panel(scene, root, "TutorialDone");
    label(scene, &tutorial.transform(), "Title", anchoredAt({0.5f, 0.35f}, {0, 0}, {1000, 80}), "Tutorial complete!", 56,
          palette::kGold);
    label(scene, &tutorial.transform(), "Text", anchoredAt({0.5f, 0.5f}, {0, 0}, {1000, 60}),
          "You are ready for the hunt.", 34);
    button(scene, &tutorial.transform(), "Menu", anchoredAt({0.5f, 1}, {0, -120}, {300, 90}), "MENU", callOp(h, "Home"));
    // Neither controller is given this panel, so whatever ends the tutorial has to open it through
    // the returned HuntUi.
    ui.tutorialDone = tutorial;

    // ---- loading screen ------------------------------------------------------------------------
    // The loader lives on the loading screen, which stays hidden until a load begins.
    h.LoadingScreen = loadingScreen(scene, root);

    // The full-screen panels that follow one another; one is open at a time.
    for (auto& p : h.UnlockPannels) ui.modals.push_back(p);
    // The list follows the order of a won level: success interludes, result, next-level
    // interludes, then the tutorial's end. It is read from the controller's fields, so it must be
    // filled after those panels are made. The objective, failure, pause and dialogue panels are
    // not in it.
    ui.modals.push_back(h.LevelComplete);
    for (auto& p : h.UnlockPannels1) ui.modals.push_back(p);
    ui.modals.push_back(tutorial);

    // These two come last, when the whole tree stands, so whatever they look for is already there.
    // Add new widgets above them.
    dressHunt(scene, root);
    addFocusRing(scene);
    return ui;
}

} // namespace content

// What comes before and around a hunt in our hunt scenes.
//
//   1. the cut-scene flights and the typed briefing
//   2. the previews of level 1 and of levels 5 to 9 (forest)
//   3. the tutorial's prompts (level 0)
//   4. the snow's weather clock, the kill flash, the bullet counters
#include "content/scenes/HuntStory.h"

#include <cmath>
#include <map>

#include "content/art/Animals.h"
#include "content/scenes/Models.h"
#include "content/scenes/Sounds.h"
#include "content/scenes/Widgets.h"
#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraPath.h"
#include "game/hunt/LevelBulletsCounter.h"
#include "game/hunt/LevelPreVIew.h"
#include "game/hunt/LevelPreviewM2.h"
#include "game/hunt/TimerHandling.h"
#include "game/hunt/gameHandler.h"
#include "game/state/GameManager.h"
#include "game/state/LevelCatalogue.h"
#include "game/story/CameraFaider.h"
#include "game/story/FlashFade.h"
#include "game/story/IntroEnd.h"
#include "game/story/KillCamFlash.h"
#include "game/story/TUTORIALCONTROLLER.h"
#include "game/story/TypeWriterEffects.h"
#include "game/story/TypeWriterEffects1.h"
#include "game/story/cutsceneManager.h"
#include "game/util/Scene.h"

namespace content {

using engine::anchoredAt;
using engine::fillParent;
using engine::Ref;
using engine::Vec3;

namespace {

// The flight to the stand ends at this height over the sampled ground, 4.6 in total, so a change
// to the stand's height or the hunter's eye has to be carried over here.
constexpr float kEyeHeight = 3.0f + 1.6f; // the stand, then the hunter's eye above it
// The cut-scene flights and the previews share this one depth, so it does not decide between them;
// that is why both are built switched off.
constexpr float kIntroCameraDepth = 4;   // over the overview, the rifle and the kill cameras
constexpr Color kPlate{0.04f, 0.06f, 0.05f, 0.78f};

// A level's horizontal axes, in world x/z, from which the flights and previews place their
// cameras. `forward` points from the stand to the quarry and `right` is at a right angle to it.
// Both have length 1, so the factors used with them are plain distances.
struct LevelFrame {
    engine::Vec2 stand{0};  // world x/z of the stand
    engine::Vec2 centre{0}; // world x/z of the level's animals (or ahead of the stand)
    engine::Vec2 forward{0, 1};
    engine::Vec2 right{1, 0};
};

// Derives the frame from the layout alone, so it needs no built animals. The centre is the mean of
// the animals' world positions: two at (10, 40) and (20, 60) give (15, 50).
LevelFrame frameOf(const LevelLayout& level) {
    LevelFrame f;
    f.stand = {level.spawn.x, level.spawn.y};
    if (level.animals.empty()) {
        // Without animals there is nothing to average, and dividing by their number would divide
        // by zero, so a point 30 ahead in the level's own frame stands in.
        f.centre = level.toWorld({0, 30});
    } else {
        for (const AnimalSpot& a : level.animals) f.centre += level.toWorld(a.at);
        f.centre /= static_cast<float>(level.animals.size());
    }
    const engine::Vec2 d = f.centre - f.stand;
    // Animals spread evenly round the stand can put the centre right on it. Normalizing that zero
    // vector would give NaN and spoil every camera point, so the level's own forward direction is
    // used instead.
    f.forward = glm::length(d) > 1e-3f ? glm::normalize(d) : level.toWorld({0, 1}) - f.stand;
    // A quarter turn clockwise seen from above, with x to the right and z up the page: forward (0,
    // 1) gives right (1, 0), and forward (1, 0) gives (0, -1).
    f.right = {f.forward.y, -f.forward.x};
    return f;
}

// ---- 1. the cut-scene flights and the typed briefing ----------------------------------------------

Vec3 above(const HuntStoryScene& hunt, engine::Vec2 xz, float height) { return {xz.x, hunt.groundHeight(xz) + height, xz.y}; }

// With the stand at (0, 0) and the centre at (0, 40), the x/z points are (55, 60), (45, -5), (6,
// -22) and (0, 0), at heights 38, 26, 12 and 4.6. Each height is measured from the ground under
// its own point, so a ridge between two points is not taken into account.
engine::CameraPathDesc flightTo(const HuntStoryScene& hunt, const LevelLayout& level, float seconds) {
    const LevelFrame f = frameOf(level);
    const Vec3 look = above(hunt, f.centre, 1.5f);
    // Out over the ground beside the quarry, round behind the stand, down to the hunter's eye:
    // the camera keeps the quarry in view all the way.
    return {.points = {above(hunt, f.centre + f.right * 55.0f + f.forward * 20.0f, 38),
                       above(hunt, f.stand + f.right * 45.0f - f.forward * 5.0f, 26),
                       above(hunt, f.stand - f.forward * 22.0f + f.right * 6.0f, 12),
                       above(hunt, f.stand, kEyeHeight)},
            .lookAt = {look},
            .duration = seconds,
            .easing = engine::Easing::EaseInOut};
}

// Builds the typed briefing inside the existing objective panel, which must be there because it is
// dereferenced unchecked. The panel is left hidden, and buildCutscenes hands the same panel to
// IntroEnd as its briefing.
void buildBriefing(Scene& scene, const StoryTable& story, const HuntStoryScene& hunt) {
    GameObject& panelObject = *hunt.ui.objective.get();
    // The typed briefing takes the place of the plain objective line.
    if (hunt.ui.objectiveText) hunt.ui.objectiveText->gameObject().setActive(false);
    GameObject& briefing = widget(scene, &panelObject.transform(), "Briefing", fillParent());
    // The click source first: it must be live when the typewriter's panel opens.
    auto& clicks = briefing.addComponent<engine::AudioSource>();
    auto& typer = briefing.addComponent<game::TypeWriterEffects>();
    // Left-aligned, so each letter lands where it stays while the line types out.
    typer.LevelObjectiveText = label(scene, &briefing.transform(), "BriefingObjective",
                                     anchoredAt({0.5f, 0.5f}, {0, -70}, {840, 170}), "", 34, palette::kText,
                                     engine::TextAlign::TopLeft);
    typer.LevelRewardText = label(scene, &briefing.transform(), "BriefingReward", anchoredAt({0.5f, 0.5f}, {0, 70}, {840, 70}),
                                  "", 28, palette::kGold, engine::TextAlign::TopLeft);
    typer.efxSource = clicks;
    typer.typeSound1 = soundEffect("keyClick1");
    typer.typeSound2 = soundEffect("keyClick2");
    // Indexed by level number below without a check, so the catalogue must supply a reward for
    // each of the kLevelCount levels, as must the story table.
    const std::vector<int> coins = hunt.levels.rewards();
    // Both lists are filled in step from level 0 upwards, so an entry's position is its level
    // number. Skipping a level here would shift the text of those after it.
    for (int n = 0; n < kLevelCount; ++n) {
        const StoryLevel& level = story.levels[static_cast<size_t>(n)];
        typer.LevelsDescription.push_back(level.objective);
        typer.Levelsreward.push_back(rewardText(level.reward, coins[static_cast<size_t>(n)], hunt.controller.HeadSHOTREWARD,
                                                hunt.controller.bodySHOTREWARD));
    }
    // The play button closes the briefing too (the controller starts the hunt).
    if (GameObject* play = hunt.ui.playButton.get())
        if (auto* button = play->getComponent<engine::Button>())
            button->onClick.add([ref = Ref<game::TypeWriterEffects>(typer)] {
                // The listener holds a Ref and asks it again at each click, so a click that comes
                // when the typewriter no longer exists does nothing.
                if (auto* t = ref.get()) t->PlayGame();
            });
    // Shown when the flight to the stand ends.
    panelObject.setActive(false);
}

// The mission caption over the flight to the stand: the level's objective types out from its first
// letter each time the flight starts (a retry flies again and types again). Silent: the briefing
// after the flight is where the keys click.
void buildFlightCaption(Scene& scene, const StoryTable& story, GameObject& cut) {
    // As a child of the cut scene, the caption comes and goes with it: hiding the cut scene at the
    // end of the flight takes the caption off the screen too.
    GameObject& caption = scene.createObject("FlightCaption", &cut.transform());
    caption.addComponent<engine::Canvas>(engine::CanvasDesc{.sortOrder = 5});
    GameObject& plate = image(scene, &caption.transform(), "Plate", anchoredAt({0.5f, 1}, {0, -40}, {1040, 90}), kPlate).gameObject();
    auto& typer = caption.addComponent<game::TypeWriterEffects1>();
    typer.LevelObjectiveText = label(scene, &plate.transform(), "FlightObjective", anchoredAt({0.5f, 0.5f}, {0, 0}, {1000, 70}), "",
                                     28, palette::kText, engine::TextAlign::TopLeft);
    typer.SoundPlay = false;
    // Each caption gets the objectives of all levels, not just its own, so that the list can be
    // indexed by level number like the briefing's.
    for (int n = 0; n < kLevelCount; ++n) typer.LevelsDescription.push_back(story.levels[static_cast<size_t>(n)].objective);
}

// Makes one hidden cut scene per level of this scene, each with its own camera, flight and
// caption. When a flight finishes, it hides its cut scene and tells the shared IntroEnd, which
// holds the briefing panel. The returned root is passed on to the previews.
Ref<GameObject> buildCutscenes(Scene& scene, const StoryTable& story, const HuntStoryScene& hunt) {
    GameObject& intro = scene.createObject("Intro");
    auto& manager = intro.addComponent<game::cutsceneManager>();
    auto& end = intro.addComponent<game::IntroEnd>();
    end.briefing = hunt.ui.objective;
    // Sized for all levels of the game, though the scene holds only its own, so that the level
    // number can be the index. In a scene with levels 5 to 9, entries 0 to 4 stay empty.
    manager.CutsceneObj.assign(kLevelCount, {});
    for (const LevelLayout& level : hunt.layout.levels) {
        GameObject& cut = scene.createObject("Cutscene" + std::to_string(level.number), &intro.transform());
        // Each cut scene has a camera of the same depth, so they must not all be on together.
        cut.setActive(false);
        cut.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 50, .nearClip = 0.1f, .farClip = 700, .depth = kIntroCameraDepth});
        auto& flight = cut.addComponent<engine::CameraFlight>(engine::CameraFlightDesc{.path = flightTo(hunt, level, story.flightSeconds)});
        // The cut scene is hidden first, which takes its camera away before IntroEnd finishes.
        // Both objects are held as Refs, since the callback runs long after this function has
        // returned.
        flight.onFinished.add([cutRef = Ref<GameObject>(cut), endRef = Ref<game::IntroEnd>(end)] {
            game::hide(cutRef);
            if (game::IntroEnd* e = endRef.get()) e->finish();
        });
        buildFlightCaption(scene, story, cut);
        manager.CutsceneObj[static_cast<size_t>(level.number)] = cut;
    }
    // Taken over only after the loop, when the entries have been filled in; before it the list
    // would hold nothing but empty references.
    end.cutscenes = manager.CutsceneObj;
    return intro;
}

// ---- 2. the previews (forest) ----------------------------------------------------------------------

// A level's preview: a slow circle round its hunting ground with the quarry shown as it was
// before the hunter came, and a card naming the level.
Ref<GameObject> buildPreview(Scene& scene, const StoryTable& story, const HuntStoryScene& hunt, const LevelLayout& level,
                             float seconds) {
    // Models, camera and card all hang under this one object, so switching it on or off shows or
    // removes the whole preview. It starts off.
    GameObject& env = scene.createObject("PreviewEnv" + std::to_string(level.number));
    env.setActive(false);
    const LevelFrame f = frameOf(level);
    for (const AnimalSpot& spot : level.animals) {
        const engine::Vec2 at = level.toWorld(spot.at);
        GameObject& model = art::buildAnimal(scene, speciesOf(spot.kind, hunt.environment.index), &env.transform());
        model.transform().setPosition({at.x, hunt.groundHeight(at), at.y});
        // Headings count from the direction facing back against the spawn's own yaw: with a spawn
        // yaw of 30 and a heading of 15 the model is turned to 225 degrees.
        model.transform().setEulerAngles({0, level.spawn.z + 180 + spot.heading, 0});
    }
    GameObject& camera = scene.createObject("PreviewCamera", &env.transform());
    camera.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 45, .nearClip = 0.1f, .farClip = 700, .depth = kIntroCameraDepth});
    std::vector<Vec3> circle;
    // The angles run -60, -30, 0, 30 and 60 degrees, an arc on the stand's side of the quarry. At
    // 0 the offset is 40 straight back towards the stand; at -60 it is about 34.6 to the left and
    // 20 back, and at 60 the same to the right.
    for (int i = 0; i <= 4; ++i) {
        const float a = glm::radians(-60.0f + 30.0f * static_cast<float>(i));
        const engine::Vec2 offset = (f.right * std::sin(a) - f.forward * std::cos(a)) * 40.0f;
        circle.push_back(above(hunt, f.centre + offset, 14));
    }
    // Lasts as long as the preview itself, because the caller gives the same seconds to the
    // preview component. Linear easing keeps the pace even, and a tap does not cut the flight
    // short.
    camera.addComponent<engine::CameraFlight>(engine::CameraFlightDesc{
        .path = {.points = circle, .lookAt = {above(hunt, f.centre, 1)}, .duration = seconds, .easing = engine::Easing::Linear},
        .skipOnTap = false});

    GameObject& card = scene.createObject("PreviewCard", &env.transform());
    card.addComponent<engine::Canvas>(engine::CanvasDesc{.sortOrder = 5});
    GameObject& plate = image(scene, &card.transform(), "Plate", anchoredAt({0.5f, 1}, {0, -40}, {1040, 130}), kPlate).gameObject();
    label(scene, &plate.transform(), "Title", anchoredAt({0.5f, 0}, {0, 12}, {1000, 50}), "LEVEL " + std::to_string(level.number),
          40, palette::kGold);
    label(scene, &plate.transform(), "Description", anchoredAt({0.5f, 0}, {0, 68}, {1000, 50}),
          story.levels[static_cast<size_t>(level.number)].description, 26);
    return env;
}

// Sets up two separate previews, one for level 1 and one for the series from level 5. Each gets
// its preview objects, its running time and the other objects it has to deal with, and is left out
// when the layout lacks its levels.
void buildPreviews(Scene& scene, const StoryTable& story, const HuntStoryScene& hunt, const Ref<GameObject>& intro,
                   const Ref<GameObject>& levelsRoot) {
    // Level 1.
    if (const LevelLayout* first = hunt.layout.level(1)) {
        GameObject& holder = scene.createObject("LevelPreview");
        auto& preview = holder.addComponent<game::LevelPreVIew>();
        preview.Totalime = story.level1PreviewSeconds;
        preview.levelPreviewEnv.push_back(buildPreview(scene, story, hunt, *first, story.level1PreviewSeconds));
        preview.OtherObjects = {intro, levelsRoot};
    }

    // Levels 5 to 9, with their daylight clock and "target / kills" line on the play screen.
    std::vector<Ref<GameObject>> envs, groups;
    // Stops at the first missing level instead of skipping it, so entry i of both lists belongs to
    // level kFirstLevel + i. If level 7 were missing, only 5 and 6 would be listed, even with 8
    // and 9 in the layout.
    for (int n = game::LevelPreviewM2::kFirstLevel; n <= 9; ++n) {
        const LevelLayout* level = hunt.layout.level(n);
        if (!level || static_cast<size_t>(n) >= hunt.levelGroups.size()) break;
        envs.push_back(buildPreview(scene, story, hunt, *level, story.seriesPreviewSeconds));
        groups.push_back(hunt.levelGroups[static_cast<size_t>(n)]);
    }
    if (groups.empty()) return;
    GameObject& holder = scene.createObject("SeriesPreview"); // after "Scripts": starts after the level set-up
    auto& series = holder.addComponent<game::LevelPreviewM2>();
    series.levelPreviewEnv = envs;
    series.LevelGame = groups;
    series.maxtime = story.seriesPreviewSeconds;
    // Read once while the scene is built, so the daylight clock is set for the level that is
    // current at that moment; another level needs the scene built again or the time set anew.
    const int level = game::GameManager::Instance().CurrentLevelNumber;
    const std::vector<float> times = hunt.levels.times();
    // The daylight lasts the level's own time plus a margin from the story table: 60 and 30
    // seconds would give 90.
    series.Totalime = game::tableAt(times, level, "series preview", "level time", 0.0f) + story.seriesDaylightSeconds;

    // Sits at the same place as the snow's whiteout clock, so the two would overlap in a scene
    // that had both.
    GameObject& hud = widget(scene, &hunt.controller.AfterObj->transform(), "SeriesHud", anchoredAt({0, 0}, {24, 70}, {360, 90}));
    // Not a raycast target, so the plate does not catch touches meant for what lies beneath it.
    hud.addComponent<engine::Image>(engine::ImageDesc{.color = kPlate, .raycastTarget = false});
    label(scene, &hud.transform(), "DaylightCaption", anchoredAt({0, 0}, {12, 6}, {180, 36}), "DAYLIGHT", 22, palette::kGold,
          engine::TextAlign::Left);
    series.m_text = label(scene, &hud.transform(), "DaylightClock", anchoredAt({0, 0}, {190, 4}, {160, 40}), "", 30,
                          palette::kText, engine::TextAlign::Left);
    label(scene, &hud.transform(), "TrackCaption", anchoredAt({0, 0}, {12, 48}, {180, 36}), "TARGET / DOWN", 22,
          palette::kGold, engine::TextAlign::Left);
    series.LevelInfoText = label(scene, &hud.transform(), "TrackLine", anchoredAt({0, 0}, {190, 46}, {160, 40}), "", 30,
                                 palette::kText, engine::TextAlign::Left);
    hud.setActive(false); // shown with the play objects when the preview ends
    // Unlike the level 1 preview, this one is not given the root of the levels; its level groups
    // go in one by one through LevelGame.
    series.OtherObjects = {intro, hud};
}

// ---- 3. the tutorial ------------------------------------------------------------------------------

GameObject& prompt(Scene& scene, Transform* parent, std::string name, UiRectDesc rect, std::string title, std::string text) {
    // Builds one prompt plate, hidden until something switches it on. The labels are 20 narrower
    // than the plate, so a 520 wide prompt has 500 for its text.
    GameObject& plate = widget(scene, parent, std::move(name), rect);
    plate.addComponent<engine::Image>(engine::ImageDesc{.color = kPlate, .raycastTarget = false});
    label(scene, &plate.transform(), "Title", anchoredAt({0.5f, 0}, {0, 10}, {rect.sizeDelta.x - 20, 44}), std::move(title), 32,
          palette::kGold);
    label(scene, &plate.transform(), "Text", anchoredAt({0.5f, 0}, {0, 58}, {rect.sizeDelta.x - 20, 70}), std::move(text), 24);
    plate.setActive(false);
    return plate;
}

// Builds the three prompts and gives the tutorial component the widgets it works with. They hang
// under AfterObj, so they can be seen only while the play screen is on.
void buildTutorial(Scene& scene, const HuntStoryScene& hunt) {
    game::gameHandler& h = hunt.controller;
    Transform* play = &h.AfterObj->transform();
    GameObject& overlay = widget(scene, play, "Tutorial", fillParent());
    auto& tutorial = overlay.addComponent<game::TUTORIALCONTROLLER>();
    tutorial.TapToAim = prompt(scene, &overlay.transform(), "TapToAim", anchoredAt({1, 0}, {-40, 40}, {520, 140}),
                               "AIM", "Drag anywhere on the screen to turn the rifle. Tap to go on.");
    tutorial.Zoom = prompt(scene, &overlay.transform(), "ZoomPrompt", anchoredAt({0, 0.5f}, {110, 0}, {520, 140}),
                           "ZOOM", "Slide the scope up to zoom in on the deer.");
    tutorial.Fire = prompt(scene, &overlay.transform(), "FirePrompt", anchoredAt({1, 1}, {-250, -60}, {560, 140}),
                           "FIRE", "Crosshair on the deer? Press FIRE.");
    // The slider is optional, and asking a missing one for its object would dereference null, so
    // an empty reference takes its place. That empty reference also ends up in Controls.
    tutorial.ZoomBtn = hunt.ui.zoomSlider ? Ref<GameObject>(hunt.ui.zoomSlider->gameObject()) : Ref<GameObject>{};
    tutorial.FireBtn = hunt.ui.fireButton;
    tutorial.Controls = {tutorial.ZoomBtn, tutorial.FireBtn, hunt.ui.pauseButton};
    // Goes through the controller's own text references by address and adds only those that are
    // set, so a HUD without one of these lines still works.
    for (const auto* text : {&h.TimeText, &h.LevelInfo1Text, &h.Gold, &h.TotalBullets, &h.RemainingBullets})
        if (*text) tutorial.Controls.push_back(Ref<GameObject>((*text)->gameObject()));
    // The overlay starts with the play screen; only the tutorial has it.
    overlay.setActive(game::GameManager::Instance().CurrentLevelNumber == game::LevelCatalogue::kTutorialLevel);
}

// ---- 4. weather clock, kill flash, bullet counters -----------------------------------------------

void buildWhiteoutClock(Scene& scene, const StoryTable& story, const HuntStoryScene& hunt) {
    // The clock component lives on the controller's object, while its display hangs under AfterObj
    // and follows the play screen. It is added whichever level is current.
    auto& clock = hunt.controller.gameObject().addComponent<game::TimerHandling>();
    const std::vector<float> times = hunt.levels.times();
    // As with the daylight clock, the level's own time plus a margin, fixed when the scene is
    // built: 90 and 20 seconds would give 110.
    clock.Totalime = game::tableAt(times, game::GameManager::Instance().CurrentLevelNumber, "whiteout clock", "level time", 0.0f) +
                     story.whiteoutSeconds;
    GameObject& hud = widget(scene, &hunt.controller.AfterObj->transform(), "WhiteoutHud", anchoredAt({0, 0}, {24, 70}, {360, 48}));
    hud.addComponent<engine::Image>(engine::ImageDesc{.color = kPlate, .raycastTarget = false});
    label(scene, &hud.transform(), "WhiteoutCaption", anchoredAt({0, 0}, {12, 6}, {180, 36}), "WHITEOUT IN", 22, palette::kGold,
          engine::TextAlign::Left);
    clock.m_text = label(scene, &hud.transform(), "WhiteoutClock", anchoredAt({0, 0}, {190, 4}, {160, 40}), "", 30,
                         palette::kText, engine::TextAlign::Left);
}

// Builds one white overlay and one CameraFaider for the whole scene, then links the kill cameras
// to it. The animals must already be in their groups, since only those present now are found.
void buildKillFlash(Scene& scene, const HuntStoryScene& hunt) {
    Transform* root = &hunt.ui.canvas->transform();
    GameObject& flash = widget(scene, root, "KillFlash", fillParent());
    auto& flashImage = flash.addComponent<engine::Image>(engine::ImageDesc{.color = {1, 1, 1, 0.85f}, .raycastTarget = false});
    auto& fade = flash.addComponent<game::FlashFade>();
    fade.image = flashImage;
    flash.setActive(false);
    // addKillCamFlash finds this object by its name at run time, so the name must stay the same in
    // both places. It is separate from the flash, which starts switched off.
    GameObject& holder = scene.createObject("CameraFaider");
    auto& faider = holder.addComponent<game::CameraFaider>();
    faider.FaiderImg = flash;
    // Taken from the fade itself, so that the overlay's time on screen and the length of its fade
    // stay equal.
    faider.DisactiveTime = fade.seconds;
    for (const Ref<GameObject>& group : hunt.levelGroups) {
        if (!group) continue;
        // Looks only at a group's direct children and at a "KillCam" directly under each. Animals
        // spawned later get their flash through addKillCamFlash.
        for (Transform* animal : group->transform().children())
            if (Transform* cam = animal->find("KillCam")) cam->gameObject().addComponent<game::KillCamFlash>().faider = faider;
    }
}

} // namespace

// Runs once the hunt's widgets, controller, level groups and animals exist. The cut scenes come
// before the previews, which need their root; the reordering comes last, when the widgets it moves
// have been made.
void buildHuntStory(Scene& scene, const StoryTable& story, const HuntStoryScene& hunt) {
    buildBriefing(scene, story, hunt);
    const Ref<GameObject> intro = buildCutscenes(scene, story, hunt);
    const game::LevelCatalogue& catalogue = game::LevelCatalogue::current();
    // The previews belong to the hunting ground of level 1; the tutorial to the one that holds it.
    if (catalogue.environmentOf(1) == hunt.environment.index) {
        // Found through the groups' parent, as the story is not handed the root itself. The groups
        // share one parent, so it does not matter which of them supplies it; with no groups the
        // previews get an empty reference.
        GameObject* levelsRoot = nullptr;
        for (const Ref<GameObject>& g : hunt.levelGroups)
            if (g && g->transform().parent()) levelsRoot = &g->transform().parent()->gameObject();
        buildPreviews(scene, story, hunt, intro, levelsRoot ? Ref<GameObject>(*levelsRoot) : Ref<GameObject>{});
    }
    if (catalogue.holdsTutorial(hunt.environment.index)) buildTutorial(scene, hunt);
    if (catalogue.environmentName(hunt.environment.index) == "snow") buildWhiteoutClock(scene, story, hunt);
    buildKillFlash(scene, hunt);
    const std::vector<int> bullets = hunt.levels.bullets();
    // Position n is the level number in both lists. The loop ends with the shorter one, and levels
    // without a group in this scene are passed over.
    for (size_t n = 0; n < hunt.levelGroups.size() && n < bullets.size(); ++n)
        if (GameObject* group = hunt.levelGroups[n].get()) group->addComponent<game::LevelBulletsCounter>().Bullets = bullets[n];
    // The flash and the tutorial's prompts draw over the rest of the hunt's widgets; the loading
    // screen stays on top of everything.
    Transform* root = &hunt.ui.canvas->transform();
    if (GameObject* flash = root->find("KillFlash") ? &root->find("KillFlash")->gameObject() : nullptr)
        flash->transform().setSiblingIndex(root->childCount());
    // Must come after the flash has been moved: each goes to the end of the canvas, and the last
    // sibling is drawn on top.
    if (hunt.controller.LoadingScreen) hunt.controller.LoadingScreen->transform().setSiblingIndex(root->childCount());
}

// The run-time counterpart of the loop in buildKillFlash, called by a spawned animal as it wakes.
// It does nothing in a scene without a CameraFaider, and a camera that already has its flash does
// not get a second one.
void addKillCamFlash(engine::Engine& engine, GameObject& killCam) {
    GameObject* holder = engine.find("CameraFaider");
    game::CameraFaider* faider = holder ? holder->getComponent<game::CameraFaider>() : nullptr;
    if (!faider || killCam.getComponent<game::KillCamFlash>()) return;
    killCam.addComponent<game::KillCamFlash>().faider = *faider;
}

} // namespace content

// The menu scene "mainMenu": the main panel with its header, the level selection by environment
// and series, the weapon shop with its rifle stage, settings, the player-name, rate-us, exit and
// free-coins panels, and the loading screen; and the start scene that leads to it.
#include "content/scenes/MenuScene.h"
#include "content/scenes/LodgeScene.h"

#include <stdexcept>

#include "content/LevelTable.h"
#include "content/RifleTable.h"
#include "content/art/Gear.h"
#include "content/scenes/AdPlacements.h"
#include "content/scenes/DesktopUi.h"
#include "content/scenes/Garage.h"
#include "content/scenes/MenuStory.h"
#include "content/scenes/Models.h"
#include "content/scenes/PlayerSettingsPanel.h"
#include "content/scenes/Sounds.h"
#include "content/scenes/UiLook.h"
#include "content/scenes/Widgets.h"
#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "game/loading/Load.h"
#include "game/loading/LoadingManager.h"
#include "game/menus/GameMainMenu.h"
#include "game/menus/PlayButtonPressSound.h"
#include "game/menus/PlayerSettingsMenu.h"
#include "game/menus/Quality.h"
#include "game/menus/SoundManager.h"
#include "game/menus/SoundSetting.h"
#include "game/menus/levelSelectionSInglePage.h"
#include "game/menus/vehicleSelection.h"

namespace content {

using engine::anchoredAt;
using engine::fillParent;
using engine::Ref;

namespace {

// A button that plays the click through the sound manager.
engine::Button& menuButton(Scene& scene, Transform* parent, std::string name, engine::UiRectDesc rect, std::string caption,
                           std::function<void()> onClick, Color color = palette::kButton, float textSize = 30) {
    engine::Button& b = button(scene, parent, std::move(name), rect, std::move(caption), std::move(onClick), color, textSize);
    // The sound is a component of the button's own object, so the onClick handlers below do not
    // play it themselves. A button made with button() directly lacks this component.
    b.gameObject().addComponent<game::PlayButtonPressSound>();
    return b;
}

// Creates the one SoundManager object of the scene. It has an AudioSource of its own, and the
// reload sound gets a second source on the child "Reload", so that the two can play without
// sharing a source.
void addSounds(Scene& scene) {
    GameObject& sounds = scene.createObject("SoundManager");
    sounds.addComponent<engine::AudioSource>();
    auto& sm = sounds.addComponent<game::SoundManager>();
    sm.PressButtonClip = soundEffect("buttonClick");
    sm.ReloadSound = soundEffect("reload");
    sm.ReloadSource = scene.createObject("Reload", &sounds.transform()).addComponent<engine::AudioSource>();
}

// ---- level selection -----------------------------------------------------------------------------

void buildLevelSelection(Scene& scene, Transform* root, game::GameMainMenu& menu, GameObject& loading) {
    // Builds the level selection and fills the lists and fields of its levelSelectionSInglePage
    // component. The index is what ties the lists together: environments run 0 to 2, series 0 to 5
    // and levels 1 to 60, and widgets are pushed in that order. Reordering a loop or skipping a
    // push would make an index point at a different widget.
    GameObject& panelObject = panel(scene, root, "LevelSelectionPanel", palette::kPanel);
    menu.LevelSelectionPanel = panelObject;
    Transform* p = &panelObject.transform();
    auto& select = panelObject.addComponent<game::levelSelectionSInglePage>();
    select.LoadAsynScreen = loading;

    const char* environments[] = {"FOREST", "SNOW", "DESERT"};
    for (int e = 0; e < 3; ++e) {
        engine::Button& env = menuButton(scene, p, std::string("Env") + environments[e],
                                         anchoredAt({0.5f, 0}, {-330.0f + 330.0f * e, 110}, {300, 70}), environments[e],
                                         [ref = Ref<game::levelSelectionSInglePage>(select), e] {
                                             // The handler keeps a Ref and tests it on each click
                                             // instead of holding a plain reference to the
                                             // component. The environment is selected first, then
                                             // the series check runs, so the check sees the new
                                             // choice.
                                             if (auto* s = ref.get()) {
                                                 s->SelectEnv(e);
                                                 s->CheckForDinoAnimalSeries();
                                             }
                                         },
                                         palette::kButtonDark);
        GameObject& highlight = image(scene, &env.transform(), "Highlight", fillParent(-4), {1, 0.85f, 0.3f, 0.5f}).gameObject();
        // Index 0 puts the button at the bottom of the panel's drawing order, as later siblings
        // are drawn over earlier ones. Each pass pushes the earlier buttons up by one, so the
        // three end up in reverse order: DESERT, SNOW, FOREST.
        env.transform().setSiblingIndex(0);
        // The highlight goes under the caption that button() made, so it cannot cover the text. In
        // these buttons the caption therefore becomes child 1, unlike the level buttons below,
        // where it stays child 0.
        highlight.transform().setSiblingIndex(0);
        // The panel starts on FOREST. This must agree with the series pair and the level grid left
        // active further down, which are also those of environment 0.
        highlight.setActive(e == 0);
        select.ENVImages.push_back(env.gameObject());
        // FOREST gets no lock at all. SNOW (e = 1) fills Lockmode2 and DESERT (e = 2) fills
        // Lockmode3; both locks are left showing here.
        if (e > 0) {
            GameObject& lock = image(scene, &env.transform(), "Lock", anchoredAt({1, 0.5f}, {-12, 0}, {40, 40}), {0, 0, 0, 0.8f}, "lock").gameObject();
            (e == 1 ? select.Lockmode2 : select.Lockmode3) = lock;
        }
    }
    const char* series[] = {"DINOSAURS", "ANIMALS"};
    // One index covers both choices: s / 2 is the environment and s % 2 the series. For s = 3 that
    // is environment 1 (SNOW) and series 1 (ANIMALS), placed at x = -160 + 320 = 160. The pairs of
    // the three environments lie on the same two spots, so just one pair should be active at a
    // time.
    for (int s = 0; s < 6; ++s) {
        engine::Button& b = menuButton(scene, p, std::string("Series") + std::to_string(s),
                                       anchoredAt({0.5f, 0}, {-160.0f + 320.0f * (s % 2), 200}, {300, 60}), series[s % 2],
                                       [ref = Ref<game::levelSelectionSInglePage>(select), s] {
                                           if (auto* sel = ref.get()) sel->SelectSeriesDinoAnimals(s);
                                       },
                                       palette::kButtonDark, 26);
        GameObject& highlight = image(scene, &b.transform(), "Highlight", fillParent(-4), {1, 0.85f, 0.3f, 0.5f}).gameObject();
        highlight.transform().setSiblingIndex(0);
        highlight.setActive(false);
        GameObject& lock = image(scene, &b.transform(), "Lock", anchoredAt({1, 0.5f}, {-10, 0}, {34, 34}), {0, 0, 0, 0.8f}, "lock").gameObject();
        lock.setActive(false);
        // Pushed in the order of s, so that the lock of series s is locksCatagory[s]. Unlike the
        // locks of the environments, these start hidden.
        select.locksCatagory.push_back(lock);
        b.gameObject().setActive(s / 2 == 0);
        // Each button also goes into a named field of its own. The cases follow the numbering
        // above, forest, snow, desert with dinosaurs before animals, and default stands for s = 5.
        // A change of the numbering has to be made here as well.
        switch (s) {
        case 0: select.DinoSeriesForest = b.gameObject(); break;
        case 1: select.AnimalSeriesForest = b.gameObject(); break;
        case 2: select.DinoSeriesSnow = b.gameObject(); break;
        case 3: select.AnimalSeriesSnow = b.gameObject(); break;
        case 4: select.DinoSeriesDesert = b.gameObject(); break;
        default: select.AnimalSeriesDesert = b.gameObject(); break;
        }
    }
    // Six grids of ten levels (two rows of five).
    for (int s = 0; s < 6; ++s) {
        // All six grids share one rectangle, so they would overlap if more than one were active.
        // Grid s belongs to series button s, and lEVELS keeps the same order.
        GameObject& grid = widget(scene, p, "Levels" + std::to_string(s), anchoredAt({0.5f, 0}, {0, 290}, {1100, 300}));
        grid.setActive(s == 0);
        select.lEVELS.push_back(grid);
        for (int i = 0; i < 10; ++i) {
            // Level numbers start at 1 and run on through the grids: s = 2, i = 3 gives level 24.
            // Number 0 is left free for the tutorial button below.
            const int level = s * 10 + i + 1;
            // i % 5 is the column and i / 5 the row. For i = 7 that is column 2, row 1, at x = 20
            // + 430 = 450 and y = 10 + 145 = 155. The last column ends at 20 + 860 + 190 = 1070,
            // inside the grid's width of 1100.
            engine::Button& b = menuButton(scene, &grid.transform(), "Level" + std::to_string(level),
                                           anchoredAt({0, 0}, {20.0f + (i % 5) * 215.0f, 10.0f + (i / 5) * 145.0f}, {190, 130}),
                                           std::to_string(level),
                                           [ref = Ref<game::levelSelectionSInglePage>(select), level] {
                                               if (auto* sel = ref.get()) sel->LevelSelect(level);
                                           },
                                           palette::kButtonDark, 44);
            Transform* t = &b.transform();
            // Children: 0 caption (made by button()), 1 status, 2 lock, 3 highlight, 4 frame, 5 completed mark.
            select.LevelStatus.push_back(label(scene, t, "Status", anchoredAt({0.5f, 1}, {0, -8}, {180, 28}), "", 20));
            // The lock is left active while the hover image and the completed mark are switched
            // off, so a level looks locked until its lock image is hidden.
            GameObject& lock = image(scene, t, "Lock", fillParent(), {0, 0, 0, 0.6f}, "lock").gameObject();
            select.LockImages.push_back(lock);
            GameObject& hover = image(scene, t, "Hover", fillParent(-4), {1, 0.85f, 0.3f, 0.35f}).gameObject();
            hover.setActive(false);
            select.hover.push_back(hover);
            image(scene, t, "Frame", fillParent(2), {1, 1, 1, 0.06f});
            GameObject& done = image(scene, t, "Completed", anchoredAt({1, 0}, {-6, 6}, {32, 32}), {0.3f, 0.9f, 0.3f, 1}, "tick").gameObject();
            done.setActive(false);
            // The per-level lists LevelStatus, LockImages, hover and Level each get one entry per
            // pass, so level n is at index n - 1 in all four: level 24 is at index 23.
            select.Level.push_back(b.gameObject());
        }
    }
    select.PlayBtn = menuButton(scene, p, "PlayButton", anchoredAt({1, 1}, {-40, -30}, {260, 80}), "PLAY", callOp(select, "Next"))
                         .gameObject();
    menuButton(scene, p, "TutorialButton", anchoredAt({0, 1}, {40, -30}, {260, 80}), "TUTORIAL",
               [ref = Ref<game::levelSelectionSInglePage>(select)] {
                   // The tutorial needs no separate PLAY: the handler selects level 0 and at once
                   // calls Next, the same operation that PLAY runs. LevelSelect has to come first,
                   // or Next would go on with the earlier selection.
                   if (auto* sel = ref.get()) {
                       sel->LevelSelect(0);
                       sel->Next();
                   }
               },
               palette::kButtonDark);
    // The panel is hidden only after its children are built. GameMainMenu holds it in
    // LevelSelectionPanel, through which it can be shown later.
    panelObject.setActive(false);
}

// ---- weapon shop ---------------------------------------------------------------------------------

void buildShop(Scene& scene, Transform* root, game::GameMainMenu& menu, const std::vector<RifleEntry>& rifles, Transform* stage) {
    // Builds the shop on a bare widget that has no backdrop image, so the rifle on the stage
    // behind the canvas stays in view. The other menu panels here use panel() instead.
    GameObject& panelObject = widget(scene, root, "GunSelectionPanel", fillParent());
    menu.GunSelectionPanel = panelObject;
    Transform* p = &panelObject.transform();
    auto& shop = panelObject.addComponent<game::vehicleSelection>();
    shop.MainMenu = panelObject; // equipping closes the shop
    // The row number in the rifle table is the rifle's identity throughout the shop. Players,
    // Prices, GunsNames, Stats, PurchaseBox and Guns are parallel lists indexed by it, and
    // buildRifle picks the model by it too. Reordering the table therefore changes which model
    // goes with which name and price.
    for (size_t i = 0; i < rifles.size(); ++i) {
        // The rifles are children of the stage and not of the canvas: they are objects in the
        // scene, seen by the menu camera. Hiding the shop panel does not by itself hide them.
        GameObject& rifle = art::buildRifle(scene, static_cast<int>(i), stage);
        rifle.setName("Rifle" + std::to_string(i));
        rifle.transform().setLocalScale(engine::Vec3(2.2f));
        rifle.setActive(i == 0);
        shop.Players.push_back(rifle);
        shop.Prices.push_back(rifles[i].price);
        shop.GunsNames.push_back(rifles[i].name);
    }
    shop.GunNAME = label(scene, p, "GunName", anchoredAt({0.5f, 0}, {0, 110}, {700, 60}), "", 44, palette::kGold);
    shop.coin = label(scene, p, "Price", anchoredAt({0.5f, 1}, {0, -190}, {400, 50}), "", 36);
    shop.Left = menuButton(scene, p, "Left", anchoredAt({0.5f, 0.5f}, {-420, 0}, {90, 90}), "<", callOp(shop, "LeftCLick"),
                           palette::kButtonDark, 48)
                    .gameObject();
    shop.Right = menuButton(scene, p, "Right", anchoredAt({0.5f, 0.5f}, {420, 0}, {90, 90}), ">", callOp(shop, "RightClick"),
                            palette::kButtonDark, 48)
                     .gameObject();
    GameObject& nomoney = label(scene, p, "Nomoney", anchoredAt({0.5f, 0.5f}, {0, 170}, {800, 50}), "You don't have enought coins",
                                34, palette::kWarning)
                              .gameObject();
    nomoney.setActive(false);
    shop.Nomoney = nomoney;
    for (size_t i = 0; i < rifles.size(); ++i) {
        // The stats blocks all share one rectangle, and so do the purchase boxes below. Only the
        // first block starts visible and no box does; more than one at a time would be drawn over
        // each other.
        GameObject& stats = widget(scene, p, "Stats" + std::to_string(i), anchoredAt({1, 0}, {-30, 100}, {300, 160}));
        label(scene, &stats.transform(), "Damage", anchoredAt({0, 0}, {0, 0}, {300, 40}), fmt::format("Damage {}", rifles[i].damage),
              26, palette::kText, engine::TextAlign::Left);
        label(scene, &stats.transform(), "Zoom", anchoredAt({0, 0}, {0, 45}, {300, 40}), fmt::format("Zoom {}", rifles[i].zoom), 26,
              palette::kText, engine::TextAlign::Left);
        label(scene, &stats.transform(), "Stability", anchoredAt({0, 0}, {0, 90}, {300, 40}),
              fmt::format("Stability {}", rifles[i].stability), 26, palette::kText, engine::TextAlign::Left);
        stats.setActive(i == 0);
        shop.Stats.push_back(stats);
        GameObject& box = widget(scene, p, "PurchaseBox" + std::to_string(i), anchoredAt({0.5f, 1}, {0, -110}, {280, 76}));
        // i is captured by value, so each BUY button keeps the index of its own rifle after the
        // loop has ended.
        menuButton(scene, &box.transform(), "Buy", fillParent(), "BUY", [ref = Ref<game::vehicleSelection>(shop), i] {
            if (auto* s = ref.get()) s->PurchaseCar(static_cast<int>(i));
        });
        box.setActive(false);
        shop.PurchaseBox.push_back(box);
        // The list grows downwards by 52 per rifle with buttons 46 high, leaving a gap of 6: rifle
        // 3 is at y = 100 + 156 = 256. The caption is empty here, but its label is still made and
        // counts as child 0.
        engine::Button& entry = menuButton(scene, p, "Gun" + std::to_string(i), anchoredAt({0, 0}, {20, 100.0f + 52.0f * i}, {230, 46}),
                                           "", [ref = Ref<game::vehicleSelection>(shop), i] {
                                               if (auto* s = ref.get()) s->GetCount(static_cast<int>(i));
                                           },
                                           palette::kButtonDark, 22);
        // Child 0 the label (the caption), child 1 the highlight.
        GameObject& highlight = image(scene, &entry.transform(), "Highlight", fillParent(-3), {1, 0.85f, 0.3f, 0.4f}).gameObject();
        // The highlight is not moved to index 0 as in the level selection, because that would swap
        // the two child numbers noted above.
        highlight.setActive(false);
        shop.Guns.push_back(entry.gameObject());
    }
    // Equip and go on to the hunts.
    shop.play = menuButton(scene, p, "Equip", anchoredAt({1, 1}, {-40, -30}, {280, 80}), "EQUIP",
                           [shopRef = Ref<game::vehicleSelection>(shop), menuRef = Ref<game::GameMainMenu>(menu)] {
                               // The shop handles the equipping first, which closes its panel, and
                               // only then does the menu open the level selection. The two Refs
                               // are tested separately, so one of them being gone does not stop
                               // the other call.
                               if (auto* s = shopRef.get()) s->PlayClick();
                               if (auto* m = menuRef.get()) m->showLevelSelectionPanel();
                           })
                    .gameObject();
    // Hidden at the end like the other panels; the first rifle on the stage stays active.
    panelObject.setActive(false);
}

// ---- settings --------------------------------------------------------------------------------------

void buildSettings(Scene& scene, Transform* root, game::GameMainMenu& menu) {
    GameObject& settings = panel(scene, root, "SettingPanel");
    menu.SettingPanel = settings;
    Transform* p = &settings.transform();
    label(scene, p, "Title", anchoredAt({0.5f, 0}, {0, 110}, {600, 70}), "SETTINGS", 52);
    // The switches live on the menu's root, which is always active: the saved sound and graphics
    // choices are restored when the menu starts, not when the panel is first opened.
    auto& switches = root->gameObject().addComponent<game::SoundSetting>();
    // The switches are given the names of their pictures, one pair for sound and one for graphics;
    // the two buttons below run the toggling operations.
    switches.OnPicture = "sound-on";
    switches.OffPicture = "sound-off";
    switches.HighPicture = "graphics-high";
    switches.LowPicture = "graphics-low";
    switches.SoundButton = menuButton(scene, p, "SoundButton", anchoredAt({0.5f, 0.5f}, {-170, -60}, {300, 90}), "SOUND",
                                      callOp(switches, "Click_SoundOnOff"))
                               .gameObject();
    switches.GraphicButton = menuButton(scene, p, "GraphicButton", anchoredAt({0.5f, 0.5f}, {170, -60}, {300, 90}), "GRAPHICS",
                                        callOp(switches, "GraphicHL"))
                                 .gameObject();

    // Unlike SoundSetting, this component sits on the settings panel itself, which is inactive
    // until the settings are opened.
    auto& quality = settings.addComponent<game::Quality>();
    menuButton(scene, p, "QualityButton", anchoredAt({0.5f, 0.5f}, {0, 60}, {300, 80}), "QUALITY", callOp(quality, "qualitybtnClick"),
               palette::kButtonDark);
    GameObject& dialog = panel(scene, p, "QualityDialog", {0.05f, 0.07f, 0.06f, 0.97f});
    quality.qualityDlg = dialog;
    // names and ops are paired by index, so q = 1 gives the MEDIUM button the operation
    // "mediumClick". The operations are passed as text, so the compiler does not notice when a
    // method is renamed and its string here is not.
    const char* names[] = {"LOW", "MEDIUM", "HIGH"};
    const char* ops[] = {"lowClick", "mediumClick", "highClick"};
    for (int q = 0; q < 3; ++q) {
        engine::Button& b = menuButton(scene, &dialog.transform(), names[q], anchoredAt({0.5f, 0.5f}, {-330.0f + 330.0f * q, 0}, {280, 90}),
                                       names[q], callOp(quality, ops[q]), palette::kButtonDark);
        GameObject& tick = image(scene, &b.transform(), "Tick", anchoredAt({1, 0}, {-6, 6}, {30, 30}), {0.3f, 0.9f, 0.3f, 1}, "tick")
                               .gameObject();
        // All three ticks start hidden. The choice below hands them to lowTick, mediumTick and
        // highTick for q = 0, 1 and 2.
        tick.setActive(false);
        (q == 0 ? quality.lowTick : q == 1 ? quality.mediumTick : quality.highTick) = tick;
    }
    menuButton(scene, &dialog.transform(), "Close", anchoredAt({0.5f, 1}, {0, -80}, {240, 80}), "OK", callOp(quality, "crosCLK"));
    // The two volume buttons lie on the same spot and act as one switch. The caption tells the
    // present state and the click leaves it, which is why VOLUME ON calls SoundOff and VOLUME OFF
    // calls SoundOn. Only VOLUME ON is visible at first.
    quality.OnBtn = menuButton(scene, p, "VolumeOn", anchoredAt({0.5f, 0.5f}, {-130, 170}, {220, 70}), "VOLUME ON",
                               callOp(quality, "SoundOff"), palette::kButtonDark, 24)
                        .gameObject();
    GameObject& off = menuButton(scene, p, "VolumeOff", anchoredAt({0.5f, 0.5f}, {-130, 170}, {220, 70}), "VOLUME OFF",
                                 callOp(quality, "SoundOn"), palette::kButtonDark, 24)
                          .gameObject();
    off.setActive(false);
    quality.OffBtn = off;
    menuButton(scene, p, "EraseAll", anchoredAt({0.5f, 0.5f}, {130, 170}, {220, 70}), "ERASE ALL", callOp(menu, "deleteall"),
               palette::kWarning, 24);
    // Back to the main panel (which closes the settings): closing only the settings left an empty
    // backdrop with the header's BACK as the one way on.
    menuButton(scene, p, "Back", anchoredAt({0.5f, 1}, {0, -60}, {240, 80}), "BACK", callOp(menu, "showMainMenuPanle"));
    buildPlayerSettings(scene, root, settings);
    // The quality dialog is a modal: it goes over every button of the settings, the ones made
    // after it too (its OK sat under the panel's BACK, which took the clicks meant for it).
    dialog.transform().setSiblingIndex(p->childCount());
    settings.setActive(false);
}

} // namespace

// Builds the menu scene. The tables are loaded at once, and the objects are then made in a single
// step, whose order matters: the menu component comes first, then the panels that fill its fields,
// then the helpers that work on the finished menu, and last the drawing order.
void buildMenuScene(engine::SceneBuild& build) {
    Scene& scene = build.scene();
    const auto rifles = loadRifleTable(dataFolder() / "rifles.toml");
    // The table is checked before the step is queued, so a table that cannot be loaded ends the
    // build with its own error message and leaves no half-built menu.
    if (!rifles) throw std::runtime_error(rifles.error);
    const std::vector<RifleEntry> rifleList = *rifles.rifles;
    const std::shared_ptr<const StoryTable> story = loadStory();

    // The rifle list and the story pointer are captured by value, so the step does not depend on
    // locals of this function, even if it runs after the return. The scene is captured by
    // reference, as it belongs to the build and not to this function.
    build.step([&scene, rifleList, story] {
        // The stage behind the menus: a lit rifle turning in front of the menu camera.
        GameObject& camera = scene.createObject("MenuCamera");
        camera.setTag("MainCamera");
        camera.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 40, .nearClip = 0.05f, .farClip = 100,
                                                                .clear = engine::CameraClear::SolidColor,
                                                                .background = {0.07f, 0.1f, 0.08f, 1}});
        camera.addComponent<engine::AudioListener>();
        // The camera starts 2.2 units in front of the origin, where the stage is created. The near
        // plane of 0.05 keeps parts of a rifle close to the camera from being cut off.
        camera.transform().setPosition({0, 0.15f, -2.2f});
        GameObject& sun = scene.createObject("Sun");
        sun.transform().setEulerAngles({35, 20, 0});
        sun.addComponent<engine::Light>();
        GameObject& stage = scene.createObject("RifleStage");
        addSounds(scene);

        GameObject& canvasObject = scene.createObject("MenuCanvas");
        canvasObject.addComponent<engine::Canvas>(engine::CanvasDesc{.scaleMode = engine::CanvasScaleMode::ScaleWithHeight});
        Transform* root = &canvasObject.transform();
        // The menu component sits on the canvas root and not on a panel, because the panels are
        // switched on and off while the root stays active. buildSettings and the end of this step
        // put SoundSetting and SoundMix on the same object.
        auto& menu = canvasObject.addComponent<game::GameMainMenu>();
        menu.privacyPolicyAddress = "https://wildscope.example/privacy";

        // Main panel.
        GameObject& main = panel(scene, root, "MainMenuPanle", {0.03f, 0.05f, 0.04f, 0.55f}, true);
        menu.MainMenuPanle = main;
        Transform* m = &main.transform();
        label(scene, m, "Title", anchoredAt({0.5f, 0}, {0, 150}, {900, 100}), "WILDSCOPE", 84, palette::kGold);
        // One row per button of the main panel: object name, caption and the menu operation it
        // runs. The order decides the layout, as the first two rows become the large buttons, and
        // the loop's bound of 8 must match the number of rows.
        const struct {
            const char* name;
            const char* caption;
            const char* op;
        } entries[] = {{"Play", "PLAY", "showLevelSelectionPanel"}, {"Shop", "WEAPONS", "showGunSelectionPanel"},
                       {"Settings", "SETTINGS", "showSettingPanel"},   {"FreeCoins", "FREE COINS", "WatchVideo"},
                       {"RateUs", "RATE US", "showRateUsPanel"},       {"MoreApps", "MORE GAMES", "MoreApps"},
                       {"Privacy", "PRIVACY", "PrivacyLink"},          {"Exit", "EXIT", "showExitPanel"}};
        for (int i = 0; i < 8; ++i) {
            // The shop shows its rifle stage in place of the main panel.
            std::function<void()> onClick = callOp(menu, entries[i].op);
            // The comparison goes through string_view so that the characters are compared; == on
            // two char pointers would compare addresses. For this one row the plain operation is
            // replaced by a handler that also hides the main panel.
            if (std::string_view(entries[i].op) == "showGunSelectionPanel")
                onClick = [ref = Ref<game::GameMainMenu>(menu)] {
                    if (auto* g = ref.get()) {
                        g->showGunSelectionPanel();
                        g->HideMainMenuPanle();
                    }
                };
            // Rows 0 and 1 are large and stand at x = -160 and 160. The others form a lower row of
            // small buttons, 150 apart and 140 wide: i = 4 gives x = -450 + 150 * 2 = -150.
            menuButton(scene, m, entries[i].name,
                       anchoredAt({0.5f, 0.5f}, {i < 2 ? (i == 0 ? -160.0f : 160.0f) : -450.0f + 150.0f * (i - 2), i < 2 ? 20.0f : 150.0f},
                                  {i < 2 ? 280.0f : 140.0f, i < 2 ? 100.0f : 70.0f}),
                       entries[i].caption, onClick, i < 2 ? palette::kButton : palette::kButtonDark, i < 2 ? 40.0f : 20.0f);
        }

        addLodgeEntry(scene, m, root);

        // Header over every panel.
        GameObject& header = widget(scene, root, "Header", anchoredAt({0.5f, 0}, {0, 0}, {1280, 80}));
        // The bar is no raycast target, so it does not take clicks meant for the panels beneath
        // it. The back buttons in it still get theirs.
        header.addComponent<engine::Image>(engine::ImageDesc{.color = {0, 0, 0, 0.45f}, .raycastTarget = false});
        menu.HeaderName = label(scene, &header.transform(), "HeaderName", anchoredAt({0.5f, 0.5f}, {0, 0}, {500, 60}), "MAIN MENU", 40);
        menu.coinsText = label(scene, &header.transform(), "Coins", anchoredAt({1, 0.5f}, {-20, 0}, {260, 50}), "0 XP", 32,
                               palette::kGold, engine::TextAlign::Right);
        menu.ProfileName = label(scene, &header.transform(), "ProfileName", anchoredAt({0, 0.5f}, {20, -10}, {300, 40}), "", 28,
                                 palette::kText, engine::TextAlign::Left);
        GameObject& progress = widget(scene, &header.transform(), "LevelProgress", anchoredAt({0, 0.5f}, {20, 22}, {260, 12}));
        // The slider only displays: it cannot be dragged and has no handle. Its maximum of 60
        // equals the number of levels that buildLevelSelection makes, six grids of ten, so the two
        // should change together.
        menu.LevelProgress = progress.addComponent<engine::Slider>(
            engine::SliderDesc{.minValue = 0, .maxValue = 60, .interactable = false, .showHandle = false});
        // Three back buttons share one place in the header and run the same operation. The menu
        // has a field for each, so that each can be shown for its own panel; one visible at a time
        // is enough.
        menu.MainMenuBackBtn = menuButton(scene, &header.transform(), "MainMenuBack", anchoredAt({0, 0.5f}, {330, 0}, {120, 56}), "BACK",
                                          callOp(menu, "showMainMenuPanle"), palette::kButtonDark, 24)
                                   .gameObject();
        menu.GunSelectBackBtn = menuButton(scene, &header.transform(), "GunSelectBack", anchoredAt({0, 0.5f}, {330, 0}, {120, 56}),
                                           "BACK", callOp(menu, "showMainMenuPanle"), palette::kButtonDark, 24)
                                    .gameObject();
        menu.LevelSlectBackBtn = menuButton(scene, &header.transform(), "LevelSelectBack", anchoredAt({0, 0.5f}, {330, 0}, {120, 56}),
                                            "BACK", callOp(menu, "showMainMenuPanle"), palette::kButtonDark, 24)
                                     .gameObject();
        for (auto* b : {&menu.MainMenuBackBtn, &menu.GunSelectBackBtn, &menu.LevelSlectBackBtn}) (*b)->setActive(false);

        // The loading screen is made before the level selection because that keeps a reference to
        // it. Being created early would leave it under the later panels, which the reordering at
        // the end of this step corrects.
        GameObject& loading = loadingScreen(scene, root);
        buildLevelSelection(scene, root, menu, loading);
        buildShop(scene, root, menu, rifleList, &stage.transform());
        buildSettings(scene, root, menu);
        buildMenuShowcase(scene, root, menu, camera, stage);
        buildGarage(scene, root, menu);
        // This can only run after buildLevelSelection, which sets LevelSelectionPanel and adds the
        // component looked up here. Without the component the story is left out and the rest of
        // the menu is still built.
        if (auto* selection = menu.LevelSelectionPanel->getComponent<game::levelSelectionSInglePage>())
            buildMenuStory(scene, root, menu, *selection, *story);

        // The player's name, asked for on the first start.
        GameObject& profile = panel(scene, root, "UserProfilePannel", {0.03f, 0.05f, 0.04f, 0.95f});
        menu.UserProfilePannel = profile;
        label(scene, &profile.transform(), "Title", anchoredAt({0.5f, 0.3f}, {0, 0}, {900, 70}), "WHAT IS YOUR NAME, HUNTER?", 44);
        GameObject& field = widget(scene, &profile.transform(), "NameField", anchoredAt({0.5f, 0.5f}, {0, 0}, {600, 70}));
        field.addComponent<engine::Image>(engine::ImageDesc{.color = {0.95f, 0.95f, 0.9f, 1}});
        auto& text = field.addComponent<engine::TextField>(engine::TextFieldDesc{.placeholder = "Your name", .characterLimit = 16});
        // This label is not meant to be seen. It is a hidden copy of the typed text, kept up to
        // date by the handler below, so the menu can read the name from a label and need not know
        // the text field. The field limits it to 16 characters.
        menu.UserName = label(scene, &profile.transform(), "UserName", anchoredAt({0.5f, 0.5f}, {0, 60}, {600, 40}), "", 24);
        menu.UserName->gameObject().setActive(false);
        // The field's text is what the menu reads as the typed name.
        text.onValueChanged.add([nameLabel = menu.UserName](const std::string& typed) {
            if (auto* l = nameLabel.get()) l->setText(typed);
        });
        GameObject& warning = label(scene, &profile.transform(), "EnterName", anchoredAt({0.5f, 0.5f}, {0, 110}, {600, 40}),
                                    "Enter a name to continue", 26, palette::kWarning)
                                  .gameObject();
        warning.setActive(false);
        menu.EnterNameToContinue = warning;
        menuButton(scene, &profile.transform(), "NameOk", anchoredAt({0.5f, 0.5f}, {0, 190}, {240, 80}), "OK", callOp(menu, "OffProfile"));
        profile.setActive(false);

        // Rate us, exit, free coins.
        GameObject& rate = panel(scene, root, "RateUsPanel");
        menu.RateUsPanel = rate;
        label(scene, &rate.transform(), "Text", anchoredAt({0.5f, 0.4f}, {0, 0}, {900, 70}), "Enjoying the hunt? Rate us!", 44);
        menuButton(scene, &rate.transform(), "Rate", anchoredAt({0.5f, 0.6f}, {-150, 0}, {240, 80}), "RATE", callOp(menu, "Rateus"));
        menuButton(scene, &rate.transform(), "Later", anchoredAt({0.5f, 0.6f}, {150, 0}, {240, 80}), "LATER",
                   callOp(menu, "HideRateUsPanel"), palette::kButtonDark);
        rate.setActive(false);
        GameObject& exit = panel(scene, root, "ExitPanel");
        menu.ExitPanel = exit;
        label(scene, &exit.transform(), "Text", anchoredAt({0.5f, 0.4f}, {0, 0}, {900, 70}), "Leave the hunting grounds?", 44);
        menuButton(scene, &exit.transform(), "Yes", anchoredAt({0.5f, 0.6f}, {-150, 0}, {240, 80}), "YES", callOp(menu, "ExitGame"),
                   palette::kWarning);
        menuButton(scene, &exit.transform(), "No", anchoredAt({0.5f, 0.6f}, {150, 0}, {240, 80}), "NO", callOp(menu, "HideExitPanel"),
                   palette::kButtonDark);
        exit.setActive(false);
        GameObject& cash = panel(scene, root, "FreeCash");
        menu.FreeCash = cash;
        cash.setActive(false);
        // The call gets only the scene and the menu, so the panels it may need have to be in the
        // menu's fields by now.
        placeMenuAds(scene, menu);
        // The header sits over the panels; the loading screen covers everything.
        header.transform().setSiblingIndex(root->childCount());
        // The loading screen has to be moved after the header: each move asks for the last place,
        // so the later one ends on top. Swapped, the header would show over the loading screen. A
        // child added to the root after this is drawn above both unless it is moved too.
        loading.transform().setSiblingIndex(root->childCount());
        // These calls come last so that they find the whole menu in place; widgets made after them
        // would not be there for them to work on.
        dressMenu(scene, root, menu);
        addFocusRing(scene);
        addMenuBackWays(scene);
        root->gameObject().addComponent<game::SoundMix>();
    });
}

// Builds the start scene directly, without a queued step: a camera with a plain background and a
// canvas whose only content is the loading screen with the game's name.
void buildStartScene(engine::SceneBuild& build) {
    Scene& scene = build.scene();
    GameObject& camera = scene.createObject("StartCamera");
    camera.addComponent<engine::Camera>(engine::CameraDesc{.clear = engine::CameraClear::SolidColor, .background = {0.02f, 0.03f, 0.02f, 1}});
    GameObject& canvasObject = scene.createObject("StartCanvas");
    canvasObject.addComponent<engine::Canvas>(engine::CanvasDesc{.scaleMode = engine::CanvasScaleMode::ScaleWithHeight});
    GameObject& loading = loadingScreen(scene, &canvasObject.transform());
    // Here the loading screen is the scene's visible content, so it is switched on explicitly. In
    // the menu it is only handed on for later use.
    loading.setActive(true);
    // The logo on its plate, over the loading picture's sky.
    image(scene, &loading.transform(), "LogoPlate", anchoredAt({0.5f, 0.25f}, {0, 0}, {760, 120}),
          {palette::kPanel.r, palette::kPanel.g, palette::kPanel.b, 0.85f}, "card")
        .setSlice(20);
    // Created after the plate and anchored to the same point, so the name is drawn over the plate
    // and centred on it.
    label(scene, &loading.transform(), "Name", anchoredAt({0.5f, 0.25f}, {0, 0}, {900, 100}), "WILDSCOPE", 84, palette::kGold);
    // The Load component sits on the loading screen's own object, which was made active above, so
    // it runs as soon as the scene does.
    loading.addComponent<game::Load>();
    placeStartAds(scene, loading);
}

} // namespace content

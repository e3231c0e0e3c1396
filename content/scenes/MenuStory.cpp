/*
 * Builds the menu's two story parts from the story table: a typed description under the level
 * selection and a slide show in a panel of its own. Nothing plays during the build; button
 * handlers drive it later, a level button starting the typewriter and the main panel's button
 * swapping panels and starting the show. The handlers hold Refs and test them before use, as a
 * click comes long after these functions have returned.
 */
#include "content/scenes/MenuStory.h"

#include "content/scenes/Sounds.h"
#include "content/scenes/Widgets.h"
#include "engine/audio/Audio.h"
#include "game/menus/GameMainMenu.h"
#include "game/menus/PlayButtonPressSound.h"
#include "game/menus/levelSelectionSInglePage.h"
#include "game/story/SlideKeys.h"
#include "game/story/SlideManager.h"
#include "game/story/TypeWriterEffects2.h"
#include "game/util/Scene.h"

namespace content {

using engine::anchoredAt;
using engine::fillParent;
using engine::Ref;

namespace {

// Level 0 of the table gets no description, so a table of 4 entries yields three texts at indices
// 0, 1 and 2, taken from levels 1, 2 and 3. With an empty table or only level 0 the list stays
// empty.
void buildDescription(Scene& scene, game::levelSelectionSInglePage& selection, const StoryTable& story) {
    GameObject& holder = widget(scene, &selection.transform(), "Description", anchoredAt({0.5f, 1}, {0, -30}, {640, 80}));
    auto& clicks = holder.addComponent<engine::AudioSource>(); // live before the typewriter first clicks
    auto& typer = holder.addComponent<game::TypeWriterEffects2>();
    typer.LevelObjectiveText = label(scene, &holder.transform(), "DescriptionText", fillParent(), "", 24, palette::kText,
                                     engine::TextAlign::TopLeft);
    typer.efxSource = clicks;
    typer.typeSound1 = soundEffect("keyClick1");
    typer.typeSound2 = soundEffect("keyClick2");
    typer.letterPause = 0.04f; // a menu line, not a briefing: quick, or the player waits on it
    // One entry per level button, as the panel's other per-level lists: index = level - 1.
    for (int level = 1; level < static_cast<int>(story.levels.size()); ++level)
        typer.LevelsDescription.push_back(story.levels[static_cast<size_t>(level)].description);
    const Ref<game::TypeWriterEffects2> ref(typer);
    // The handler gets the button's position in Level, so button 0 plays the text of level 1. An
    // empty slot or an object without a Button is skipped, yet still uses up its index, which
    // keeps later buttons matched to their texts.
    for (size_t i = 0; i < selection.Level.size(); ++i)
        if (GameObject* b = selection.Level[i].get())
            if (auto* button = b->getComponent<engine::Button>())
                button->onClick.add([ref, index = static_cast<int>(i)] {
                    if (auto* t = ref.get()) t->PlayDescription(index);
                });
}

void buildHowToHunt(Scene& scene, Transform* root, game::GameMainMenu& menu, const StoryTable& story) {
    GameObject& panelObject = panel(scene, root, "HowToHuntPanel", {0.03f, 0.05f, 0.04f, 1});
    auto& show = panelObject.addComponent<game::SlideManager>();
    show.TimeNext = story.slideSeconds;
    // Slides go into _slides in table order. Slide 0 is the title card, with its title at size 84
    // instead of 52.
    for (size_t i = 0; i < story.slides.size(); ++i) {
        const Slide& slide = story.slides[i];
        GameObject& s = widget(scene, &panelObject.transform(), "Slide" + std::to_string(i), fillParent());
        label(scene, &s.transform(), "Title", anchoredAt({0.5f, 0.35f}, {0, 0}, {1000, 80}), slide.title, i == 0 ? 84.0f : 52.0f,
              palette::kGold);
        label(scene, &s.transform(), "Text", anchoredAt({0.5f, 0.55f}, {0, 0}, {1000, 160}), slide.text, 30);
        // Each slide starts inactive, so that opening the panel doesn't show them all on top of
        // each other.
        s.setActive(false);
        show._slides.push_back(s);
    }
    // A black image over the whole panel, handed to the show as its fade; it is no raycast target,
    // so it doesn't take clicks meant for the buttons.
    GameObject& fade = widget(scene, &panelObject.transform(), "Fade", fillParent());
    show._fadeSlide = fade.addComponent<engine::Image>(engine::ImageDesc{.color = {0, 0, 0, 1}, .raycastTarget = false});
    label(scene, &panelObject.transform(), "Keys", anchoredAt({0.5f, 1}, {0, -130}, {900, 36}),
          "Left / Right or Space to step  -  Esc quits the game", 22, {0.66f, 0.69f, 0.65f, 1});
    panelObject.addComponent<game::SlideKeys>().show = show;
    const Ref<game::GameMainMenu> menuRef(menu);
    const Ref<GameObject> panelRef(panelObject);
    engine::Button& back = button(scene, &panelObject.transform(), "HowToHuntBack", anchoredAt({0.5f, 1}, {0, -40}, {260, 76}),
                                  "BACK", [menuRef, panelRef] {
                                      game::hide(panelRef);
                                      if (auto* m = menuRef.get()) m->showMainMenuPanle();
                                  },
                                  palette::kButtonDark);
    back.gameObject().addComponent<game::PlayButtonPressSound>();

    // The main panel's way in.
    if (GameObject* main = menu.MainMenuPanle.get()) {
        // Without a main panel the slide show is still built, but gets no button to open it.
        // NextSlide runs only while _currentSlide is negative; from 0 up, this handler leaves the
        // show's position alone.
        engine::Button& open = button(scene, &main->transform(), "HowToHunt", anchoredAt({0.5f, 0.5f}, {0, -95}, {300, 64}),
                                      "HOW TO HUNT", [menuRef, panelRef] {
                                          if (auto* m = menuRef.get()) m->HideMainMenuPanle();
                                          game::show(panelRef);
                                          // The title card comes up at once rather than after a step of black.
                                          if (GameObject* p = panelRef.get())
                                              if (auto* s = p->getComponent<game::SlideManager>(); s && s->_currentSlide < 0)
                                                  s->NextSlide();
                                      },
                                      palette::kButtonDark, 26);
        open.gameObject().addComponent<game::PlayButtonPressSound>();
    }
}

} // namespace

// Level and MainMenuPanle must be filled by now: both are read once, here, and a level button
// added afterwards gets no description handler.
void buildMenuStory(Scene& scene, Transform* root, game::GameMainMenu& menu, game::levelSelectionSInglePage& selection,
                    const StoryTable& story) {
    buildDescription(scene, selection, story);
    buildHowToHunt(scene, root, menu, story);
}

} // namespace content

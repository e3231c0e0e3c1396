// The character pickers: buttons and label at their places, the glide between the five markers,
// the styled picker's choice across "Pick" and "Back", and the shown model without a picker.
#include "DrivingFixture.h"
#include "engine/render/Gui.h"
#include "game/driving/SelectChar.h"
#include "game/driving/SelectCharStyled.h"
#include "game/driving/ShowSelectedChar.h"
#include "support/LogCapture.h"

namespace driving_test {
namespace {

// Plays both character pickers by tapping window positions, and reads back the drawn text, the
// model positions and the scene names. buildPicker() wires either picker type to five markers and
// three templates. The registered scenes let real scene loads carry the choice from the styled
// picker to the shown model and back. That choice is static, so it outlives the scene it was made
// in. Frames last a sixtieth of a second here, and the glide's expected distances are worked out
// from that.
constexpr float kFrame = 1.0f / 60;
// The same strings serve as prefab names, label texts and object names, which is how shownModel()
// finds a model.
const std::vector<std::string> kHunters{"Ranger", "Tracker", "Trapper"};

class PickerTest : public DrivingFixture {
protected:
    PickerTest() {
        for (const std::string& name : kHunters)
            eng.registerPrefab(name, [name](Scene& s, Transform* parent) -> GameObject& { return s.createObject(name, parent); });
        // The builder runs on each load, so coming back from the other scene meets a new picker,
        // not the old one.
        eng.registerScene("main-styled", [this](SceneBuild& b) { buildPicker<game::SelectCharStyled>(b.scene()); });
        eng.registerScene("main-styled-selected-char",
                          [](SceneBuild& b) { b.scene().createObject("Shown").addComponent<game::ShowSelectedChar>(); });
    }

    template <class Picker> Picker& buildPicker(Scene& s) {
        GameObject& root = s.createObject("Picker");
        auto& picker = root.addComponent<Picker>();
        const char* names[] = {"Left2", "Left", "Middle", "Right", "Right2"};
        // In the same order as the names, so one index pairs a name, a field and a position.
        Ref<GameObject>* markers[] = {&picker.markerLeft2, &picker.markerLeft, &picker.markerMiddle, &picker.markerRight,
                                      &picker.markerRight2};
        for (int n = 0; n < 5; ++n) {
            GameObject& m = s.createObject(names[n]);
            // Three units apart: n = 0 gives -6, n = 2 gives 0 and n = 4 gives 6.
            m.transform().setPosition({-6.0f + 3 * n, 0, 0});
            *markers[n] = m;
        }
        // Filled in after the component is added, so plain scenes need a batch around this call to
        // delay set-up.
        picker.charsPrefabs = kHunters;
        return picker;
    }
    // A press and release on a window position (the mouse acting as a finger).
    void tap(Vec2 at) {
        // Press and release fall in separate frames and share one finger id. Each tap therefore
        // also advances the glide by two frames.
        input().pushTouchDown(99, at);
        eng.step(kFrame);
        input().pushTouchUp(99, at);
        eng.step(kFrame);
    }
    // The button's centre in the fixture's 1280 x 720 window: (1220, 360).
    void tapNext() { tap({1280 - 110 + 50, (720 - 50) / 2 + 25}); }
    void tapPrevious() { tap({10 + 50, (720 - 50) / 2 + 25}); }
    void tapPick() { tap({(1280 - 100) / 2 + 50, 720 - 70 + 25}); }
    void tapBack() { tap({100, 75}); }
    // The rectangle must match exactly, so this checks the place of a text as well as its words.
    std::string drawnText(Rect where) {
        for (const DrawItem& d : eng.subsystem<Gui>().drawList())
            if (d.kind == DrawItem::Kind::Text && d.rect == where) return std::string(d.text);
        return "<none>";
    }
    GameObject* shownModel() {
        for (GameObject* o : eng.activeScene().allObjects())
            for (const std::string& n : kHunters)
                if (o->name() == n) return o;
        return nullptr;
    }
};

TEST_F(PickerTest, PreviousAndNextStopAtTheEndsAndTheModelsGlideToTheirMarkers) {
    eng.beginBatch();
    auto& picker = buildPicker<game::SelectChar>(scene());
    eng.endBatch();
    ASSERT_EQ(picker.chars.size(), 3u);
    // Before the first frame all three models wait on the outer right marker.
    for (auto& c : picker.chars) EXPECT_NEAR(glm::length(c->transform().position() - Vec3(6, 0, 0)), 0, 1e-5f);
    eng.run(2, kFrame);
    EXPECT_EQ(drawnText({{590, 20}, {100, 50}}), "Ranger");
    tapPrevious();
    EXPECT_EQ(picker.currentChar, 0);
    tapNext();
    EXPECT_EQ(picker.currentChar, 1);
    // 1200 frames of two passes shrink the distance by (59/60)^2400, about 3e-18, so the models
    // have arrived for the check below.
    eng.run(1200, kFrame);
    EXPECT_EQ(drawnText({{590, 20}, {100, 50}}), "Tracker");
    const float xs[] = {-3, 0, 3}; // left, middle, right; the outer markers stay empty
    for (int n = 0; n < 3; ++n) EXPECT_NEAR(picker.chars[static_cast<size_t>(n)]->transform().position().x, xs[n], 1e-3f);
    // From 1 the first tap reaches 2, the last model, and the second must change nothing.
    tapNext();
    tapNext();
    EXPECT_EQ(picker.currentChar, 2);
    // Markers for a longer row: two steps or more away rest on the outer markers.
    EXPECT_EQ(&picker.markerFor(0, 3), &picker.markerLeft2);
    EXPECT_EQ(&picker.markerFor(6, 3), &picker.markerRight2);
}

TEST_F(PickerTest, TheGlideMovesInEveryGuiPass) {
    eng.beginBatch();
    auto& picker = buildPicker<game::SelectChar>(scene());
    eng.endBatch();
    // Measuring starts after a whole frame, and the check uses the ratio between two frames, so
    // the starting distance does not matter.
    eng.step(kFrame);
    const float before = picker.chars[0]->transform().position().x;
    eng.step(kFrame);
    const float after = picker.chars[0]->transform().position().x;
    // Two passes a frame, each a fraction kFrame of the way from 6 toward the middle marker at 0.
    const float expected = before * (1 - kFrame) * (1 - kFrame);
    // From 5.8, two passes give 5.608 and a single one 5.703, far outside the tolerance.
    EXPECT_NEAR(after, expected, 1e-4f);
}

TEST_F(PickerTest, ThePickSurvivesBackAndPickSeveralTimes) {
    ASSERT_TRUE(eng.loadScene("main-styled", true));
    eng.run(2, kFrame);
    tapNext();
    tapNext();
    EXPECT_EQ(game::SelectCharStyled::currentChar, 2);
    EXPECT_EQ(drawnText({{540, 20}, {200, 50}}), "Trapper");
    // Rounds 0 and 1 show the same model; the step back at the end of round 1 makes round 2 prove
    // that a later change is carried over too.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        tapPick();
        eng.run(2, kFrame);
        ASSERT_EQ(eng.activeScene().name(), "main-styled-selected-char");
        GameObject* shown = shownModel();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->name(), round < 2 ? "Trapper" : "Tracker");
        EXPECT_NEAR(glm::length(shown->transform().position()), 0, 1e-5f);
        tapBack();
        eng.run(2, kFrame);
        ASSERT_EQ(eng.activeScene().name(), "main-styled");
        EXPECT_EQ(game::SelectCharStyled::currentChar, round < 2 ? 2 : 1);
        if (round == 1) tapPrevious();
    }
}

TEST_F(PickerTest, WithoutAPickerOrTemplatesItShowsNothingAndSaysSo) {
    struct Case {
        std::vector<std::string> templates;
        int current;
        const char* says;
    };
    // Valid choices among three templates are 0 to 2, so 5 and -1 test both ends.
    for (const Case& c : {Case{{}, 0, "no character picker has run"}, Case{kHunters, 5, "is not among the 3 templates"},
                          Case{kHunters, -1, "is not among the 3 templates"}}) {
        // Written straight into the statics that carry the choice, since no picker scene is loaded
        // here.
        game::SelectCharStyled::charsPrefabsAux = c.templates;
        game::SelectCharStyled::currentChar = c.current;
        testing_support::LogCapture log;
        ASSERT_TRUE(eng.loadScene("main-styled-selected-char", true));
        eng.run(2, kFrame);
        EXPECT_EQ(shownModel(), nullptr);
        EXPECT_TRUE(log.contains(c.says));
        // The way back must still be drawn when there is no model to show.
        EXPECT_EQ(drawnText({{50, 50}, {100, 50}}), "Back");
    }
}

} // namespace
} // namespace driving_test

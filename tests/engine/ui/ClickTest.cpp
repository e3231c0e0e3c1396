// Press, release and click semantics through the real input path.
#include "UiFixture.h"
#include <fmt/ranges.h>
#include <algorithm>

namespace uitest {
namespace {

class ClickTest : public UiFixture {
protected:
    // Two 200 x 100 buttons side by side in the middle of the window: A at x 400..600, B at 700..900.
    ClickTest() {
        a = &makeButton("A", anchoredAt({0, 0}, {400, 300}, {200, 100}));
        b = &makeButton("B", anchoredAt({0, 0}, {700, 300}, {200, 100}));
    }
    Button* a;
    Button* b;
    static constexpr Vec2 kOnA{500, 350};
    static constexpr Vec2 kOnB{800, 350};
    static constexpr Vec2 kNowhere{100, 100};
};

// Records, during update, what the widgets did in the same frame.
class FrameSpy final : public Component {
public:
    std::function<void()> probe;

protected:
    void update() override {
        if (probe) probe();
    }
};

TEST_F(ClickTest, PressAndReleaseOnTheSameButtonClicksOnceInTheReleaseFrame) {
    std::vector<int> seenInUpdate;
    engine.activeScene().createObject("Spy").addComponent<FrameSpy>().probe = [&] { seenInUpdate.push_back(clicks["A"]); };
    down(1, kOnA);
    EXPECT_TRUE(a->isPressed());
    EXPECT_EQ(clicks["A"], 0);
    move(1, kOnA + Vec2{30, 10});
    up(1, kOnA + Vec2{30, 10});
    EXPECT_EQ(clicks["A"], 1);
    EXPECT_FALSE(a->isPressed());
    // The update of the release frame already saw the click.
    EXPECT_EQ(seenInUpdate, (std::vector<int>{0, 0, 1}));
    step(3);
    EXPECT_EQ(clicks["A"], 1);
}

TEST_F(ClickTest, ReleaseElsewhereClicksNothing) {
    struct Case {
        const char* name;
        Vec2 press, release;
    };
    for (const Case& c : std::vector<Case>{{"A to B", kOnA, kOnB}, {"B to A", kOnB, kOnA}, {"A to nothing", kOnA, kNowhere},
                                           {"nothing to A", kNowhere, kOnA}}) {
        SCOPED_TRACE(c.name);
        down(1, c.press);
        move(1, c.release);
        up(1, c.release);
        EXPECT_TRUE(clickOrder.empty());
    }
}

TEST_F(ClickTest, DraggingOffAndBackStillClicks) {
    down(1, kOnA);
    move(1, kOnB);
    EXPECT_TRUE(a->isPressed()); // the button keeps the finger while it is away
    EXPECT_FALSE(b->isPressed());
    move(1, kOnA);
    up(1, kOnA);
    EXPECT_EQ(clickOrder, (std::vector<std::string>{"A"}));
}

TEST_F(ClickTest, TapWithinOneFrameClicks) {
    input.pushTouchDown(3, kOnB);
    input.pushTouchUp(3, kOnB);
    step(2);
    EXPECT_EQ(clickOrder, (std::vector<std::string>{"B"}));
}

TEST_F(ClickTest, CancelledTouchClicksNothing) {
    down(1, kOnA);
    input.pushTouchCancel(1);
    step(2);
    EXPECT_TRUE(clickOrder.empty());
    EXPECT_FALSE(a->isPressed());
}

TEST_F(ClickTest, TwoFingersClickTwoButtons) {
    input.pushTouchDown(1, kOnA);
    input.pushTouchDown(2, kOnB);
    step();
    input.pushTouchUp(2, kOnB);
    input.pushTouchUp(1, kOnA);
    step();
    EXPECT_EQ(clickOrder, (std::vector<std::string>{"A", "B"})); // in the order the touches began
    // A second finger on a pressed button is absorbed; the first one still clicks.
    down(1, kOnA);
    down(2, kOnA);
    up(2, kOnA);
    EXPECT_EQ(clicks["A"], 1);
    up(1, kOnA);
    EXPECT_EQ(clicks["A"], 2);
}

TEST_F(ClickTest, MouseClicksLikeAFinger) {
    input.pushMouseButton(MouseButton::Left, true, kOnB);
    step();
    input.pushMouseButton(MouseButton::Left, false, kOnB);
    step(2);
    EXPECT_EQ(clickOrder, (std::vector<std::string>{"B"}));
}

TEST_F(ClickTest, TopmostWidgetTakesThePress) {
    // C overlaps the right half of A and is its later sibling: on top.
    makeButton("C", anchoredAt({0, 0}, {500, 300}, {200, 100}));
    click(a->gameObject()); // A's centre (500, 350) lies on C's left edge
    EXPECT_EQ(clickOrder, (std::vector<std::string>{"C"}));
    down(1, {450, 350});
    up(1, {450, 350});
    EXPECT_EQ(clickOrder, (std::vector<std::string>{"C", "A"}));

    // A canvas of a higher sort order is on top, though created later...
    GameObject& overlay = makeCanvas("Overlay", {.sortOrder = 5});
    makeButton("High", anchoredAt({0, 0}, {400, 300}, {100, 100}), &overlay);
    // ...and one of a lower order lies below, though created last.
    GameObject& under = makeCanvas("Under", {.sortOrder = -1});
    makeButton("Low", anchoredAt({0, 0}, {700, 300}, {200, 100}), &under);
    clickOrder.clear();
    down(1, {450, 350});
    up(1, {450, 350});
    down(1, kOnB);
    up(1, kOnB);
    EXPECT_EQ(clickOrder, (std::vector<std::string>{"High", "B"}));
    overlay.getComponent<Canvas>()->setSortOrder(-2);
    down(1, {450, 350});
    up(1, {450, 350});
    EXPECT_EQ(clickOrder.back(), "A");
}

TEST_F(ClickTest, ChildOfAButtonClicksTheButton) {
    GameObject& label = makeWidget("Caption", fillParent(), &a->gameObject());
    label.addComponent<Label>(LabelDesc{.text = "Play", .raycastTarget = true});
    EXPECT_EQ(ui.hitTest(kOnA), &label);
    click(label);
    EXPECT_EQ(clickOrder, (std::vector<std::string>{"A"}));
}

TEST_F(ClickTest, WhatTakesPartInHits) {
    // B2 lies exactly on B and is its later sibling; each case changes B2 and clicks there.
    struct Case {
        const char* name;
        std::function<void(GameObject&)> change;
        int topClicks, bottomClicks;
    };
    const std::vector<Case> cases = {
        {"as built", [](GameObject&) {}, 1, 0},
        {"object inactive", [](GameObject& o) { o.setActive(false); }, 0, 1},
        {"button and image disabled", [](GameObject& o) {
             o.getComponent<Button>()->setEnabled(false);
             o.getComponent<Image>()->setEnabled(false);
         }, 0, 1},
        {"button disabled, image still a target", [](GameObject& o) { o.getComponent<Button>()->setEnabled(false); }, 0, 0},
        {"not interactable: absorbed", [](GameObject& o) { o.getComponent<Button>()->setInteractable(false); }, 0, 0},
        {"image not a raycast target: the button still catches",
         [](GameObject& o) { o.getComponent<Image>()->setRaycastTarget(false); }, 1, 0},
        {"parent inactive", [](GameObject& o) { o.transform().parent()->gameObject().setActive(false); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& holder = makeWidget("Holder", fillParent());
        GameObject& top = makeButton("B2", anchoredAt({0, 0}, {700, 300}, {200, 100}), &holder).gameObject();
        clicks.clear();
        c.change(top);
        down(1, kOnB);
        up(1, kOnB);
        EXPECT_EQ(clicks["B2"], c.topClicks);
        EXPECT_EQ(clicks["B"], c.bottomClicks);
        holder.destroy();
        step();
    }
}

TEST_F(ClickTest, PanelBlocksWhatLiesUnderItUnlessItIsNotARaycastTarget) {
    GameObject& panelObject = makeWidget("Dialog", fillParent());
    Panel& panel = panelObject.addComponent<Panel>();
    click(a->gameObject());
    EXPECT_TRUE(clickOrder.empty());
    EXPECT_FALSE(ui.isReachable(a->gameObject()));
    EXPECT_EQ(ui.hitTest(kOnA), &panelObject);

    panel.setRaycastTarget(false);
    EXPECT_TRUE(ui.isReachable(a->gameObject()));
    click(a->gameObject());
    EXPECT_EQ(clickOrder, (std::vector<std::string>{"A"}));

    // A button on the panel is reachable above it.
    panel.setRaycastTarget(true);
    click(makeButton("Ok", anchoredAt({0.5f, 0.5f}, {0, 0}, {100, 50}), &panelObject).gameObject());
    EXPECT_EQ(clickOrder, (std::vector<std::string>{"A", "Ok"}));
}

TEST_F(ClickTest, MadeNonInteractableWhilePressedDoesNotClick) {
    down(1, kOnA);
    a->setInteractable(false);
    EXPECT_FALSE(a->isPressed());
    up(1, kOnA);
    a->setInteractable(true);
    EXPECT_TRUE(clickOrder.empty());
    // Deactivated and reactivated while pressed: the press is gone.
    down(1, kOnA);
    a->gameObject().setActive(false);
    step();
    a->gameObject().setActive(true);
    up(1, kOnA);
    EXPECT_TRUE(clickOrder.empty());
}

TEST_F(ClickTest, HandlerThatDeactivatesItsOwnButton) {
    a->onClick.add([this] { a->gameObject().setActive(false); });
    click(a->gameObject());
    EXPECT_EQ(clicks["A"], 1);
    EXPECT_FALSE(a->gameObject().activeInHierarchy());
    EXPECT_FALSE(a->isPressed());
    // Clicks on its place now reach nothing, and nothing breaks.
    down(1, kOnA);
    up(1, kOnA);
    EXPECT_EQ(clicks["A"], 1);
    EXPECT_FALSE(ui.clickWidget(a->gameObject()));
    EXPECT_EQ(log.count("is not on screen"), 1);
}

TEST_F(ClickTest, HandlerThatDestroysItsButtonAndOpensAnother) {
    Button* opened = nullptr;
    a->onClick.add([&] {
        a->gameObject().destroy();
        opened = &makeButton("Opened", anchoredAt({0, 0}, {400, 300}, {200, 100}));
    });
    // A second finger comes down in the frame of the click, after it: it sees the tree as the
    // handler left it, so it presses the new button, never the destroyed one.
    input.pushTouchDown(1, kOnA);
    step();
    input.pushTouchUp(1, kOnA);
    input.pushTouchDown(2, kOnA);
    step();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(clicks["A"], 1);
    EXPECT_TRUE(opened->isPressed());
    input.pushTouchUp(2, kOnA);
    step();
    EXPECT_EQ(clicks["A"], 1);
    EXPECT_EQ(clicks["Opened"], 1);
}

TEST_F(ClickTest, OverUiIsKnownInTheFrameTheTouchBegins) {
    GameObject& zoneObject = makeWidget("LookZone", anchoredAt({0, 0}, {0, 500}, {1280, 220}));
    zoneObject.addComponent<TouchZone>();
    std::vector<bool> seen;
    engine.activeScene().createObject("Aim").addComponent<FrameSpy>().probe = [&] {
        for (const Touch& t : input.touches())
            if (t.phase == TouchPhase::Began) seen.push_back(ui.isTouchOverUi(t.fingerId));
    };
    down(1, kOnA);      // a button
    down(2, kNowhere);  // nothing
    down(3, {640, 600}); // the look zone
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
    // It stays a property of where the touch began.
    move(1, kNowhere);
    EXPECT_TRUE(ui.isTouchOverUi(0));
    EXPECT_FALSE(ui.isTouchOverUi(1));
    EXPECT_FALSE(ui.isTouchOverUi(9));
    EXPECT_TRUE(ui.isPositionOverUi(kOnB));
    EXPECT_FALSE(ui.isPositionOverUi({640, 600}));
    EXPECT_EQ(ui.pressedControl(0), a);
    up(1, kNowhere);
    EXPECT_TRUE(ui.isTouchOverUi(0)); // still answered in the frame the touch ends
    EXPECT_EQ(ui.pressedControl(0), nullptr);
    step();
    EXPECT_FALSE(ui.isTouchOverUi(0));
}

class Menu final : public Behaviour {
public:
    Menu() {
        registerOp("showLevelSelectionPanel", [this] { calls.push_back("show"); });
        registerOp("LevelSelect", [this](int level) { calls.push_back(fmt::format("level {}", level)); });
    }
    std::vector<std::string> calls;
};

TEST_F(ClickTest, ButtonsWiredToOperationsByName) {
    GameObject& scripts = engine.activeScene().createObject("Scripts");
    Menu& menu = scripts.addComponent<Menu>();
    a->onClick.add(callOp(menu, "showLevelSelectionPanel"));
    b->onClick.add(callOp(menu, "LevelSelect", 21));
    click(a->gameObject());
    click(b->gameObject());
    EXPECT_EQ(menu.calls, (std::vector<std::string>{"show", "level 21"}));

    scripts.destroy();
    step();
    click(a->gameObject()); // the target is gone: a log line, and the button's own counting goes on
    EXPECT_EQ(clicks["A"], 2);
    EXPECT_EQ(log.count("\"showLevelSelectionPanel\" not called: its target Scripts is gone"), 1);
}

TEST_F(ClickTest, AWiringTypoIsASceneProblemBeforeAnyClick) {
    GameObject& scripts = engine.activeScene().createObject("Scripts");
    Menu& menu = scripts.addComponent<Menu>();
    struct Case {
        std::function<void()> handler;
        const char* problem; // empty: well wired
    };
    const Case cases[] = {
        {callOp(menu, "showLevelSelectionPanel"), ""},
        {callOp(menu, "LevelSelect", 3), ""},
        {callOp(menu, "showLevelSelectonPanel"), "Menu has no operation \"showLevelSelectonPanel\" that is wired to it"},
        // The right name in the wrong form: LevelSelect takes an index, showLevelSelectionPanel none.
        {callOp(menu, "LevelSelect"), "Menu has no operation \"LevelSelect\" that is wired to it"},
        {callOp(menu, "showLevelSelectionPanel", 1), "Menu has no operation \"showLevelSelectionPanel\"(index) that is wired to it"},
    };
    const std::vector<std::string> problems = engine.activeScene().checkReferences();
    size_t expected = 0;
    for (const Case& c : cases) {
        if (!*c.problem) continue;
        ++expected;
        EXPECT_EQ(std::count_if(problems.begin(), problems.end(),
                                [&](const std::string& p) { return p.find(c.problem) != std::string::npos; }),
                  1)
            << c.problem << "\n" << fmt::format("{}", fmt::join(problems, "\n"));
    }
    EXPECT_EQ(problems.size(), expected);
    for (const std::string& p : problems) EXPECT_EQ(p.rfind("Scripts: ", 0), 0u) << p; // the object's path first
    // The same typo wired twice is one problem.
    a->onClick.add(callOp(menu, "showLevelSelectonPanel"));
    EXPECT_EQ(engine.activeScene().checkReferences().size(), expected);
}

TEST_F(ClickTest, ASceneBuiltWithAWiringTypoIsReportedWhenItLoads) {
    engine.registerScene("Typo", [](SceneBuild& build) {
        GameObject& scripts = build.scene().createObject("Scripts");
        Menu& menu = scripts.addComponent<Menu>();
        GameObject& play = build.scene().createObject("Play");
        play.addComponent<Button>().onClick.add(callOp(menu, "Plya"));
    });
    ASSERT_TRUE(engine.loadScene("Typo", true));
    EXPECT_EQ(log.count("scene \"Typo\": Scripts: "), 1);
    EXPECT_EQ(log.count("Menu has no operation \"Plya\" that is wired to it"), 1);
}

TEST_F(ClickTest, ClickHelperRefusesWidgetsOffScreen) {
    GameObject& loose = engine.activeScene().createObject("Loose");
    EXPECT_FALSE(ui.clickWidget(loose));
    EXPECT_FALSE(ui.pressWidget(loose).has_value());
    EXPECT_EQ(log.count("Loose is not on screen"), 2);
    auto id = ui.pressWidget(b->gameObject());
    ASSERT_TRUE(id.has_value());
    step();
    EXPECT_TRUE(b->isPressed());
    input.pushTouchUp(*id, kOnB);
    step();
    EXPECT_EQ(clickOrder, (std::vector<std::string>{"B"}));
}

} // namespace
} // namespace uitest

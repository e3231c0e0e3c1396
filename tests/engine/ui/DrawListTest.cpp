// What a widget drawer receives: order, rectangles in pixels, colours, texts, sprites, fill.
#include "UiFixture.h"

namespace uitest {
namespace {

class DrawListTest : public UiFixture {
protected:
    // One line per item: "<object> <Image|Text> <sprite or text>".
    std::vector<std::string> summary() {
        // Built from the current draw list at each call, so a test can change a widget and compare
        // again without running a frame.
        std::vector<std::string> out;
        for (const DrawItem& d : ui.drawList())
            out.push_back(fmt::format("{} {} {}", d.source->gameObject().name(),
                                      d.kind == DrawItem::Kind::Image ? "Image" : "Text",
                                      d.kind == DrawItem::Kind::Image ? d.sprite : d.text));
        return out;
    }
    // Gives the first match, or null when the object draws nothing of that kind. A widget with
    // several image parts, such as a slider, needs its own loop over the list. The pointer refers
    // into the draw list, so fetch it again after a change.
    const DrawItem* itemOf(const std::string& object, DrawItem::Kind kind) {
        for (const DrawItem& d : ui.drawList())
            if (d.source->gameObject().name() == object && d.kind == kind) return &d;
        return nullptr;
    }
};

TEST_F(DrawListTest, OrderFollowsCanvasesThenTheHierarchy) {
    GameObject& overlay = makeCanvas("Overlay", {.sortOrder = 1}); // created first, drawn last
    makeWidget("Toast", anchoredAt({0.5f, 1}, {0, -40}, {400, 60}), &overlay)
        .addComponent<Label>(LabelDesc{.text = "No Internet Connection"});

    makeWidget("Background", fillParent()).addComponent<Panel>(ImageDesc{.sprite = "menu_bg"});
    GameObject& play = makeButton("Play", anchoredAt({0.5f, 0.5f}, {0, 0}, {300, 90})).gameObject();
    play.getComponent<Image>()->setSprite("button");
    makeWidget("Caption", fillParent(), &play).addComponent<Label>(LabelDesc{.text = "PLAY"});
    // This inactive object and the disabled image below must both be missing from the list, one
    // switched off as a whole and the other only in its component.
    GameObject& hidden = makeWidget("Hidden", {});
    hidden.addComponent<Image>(ImageDesc{.sprite = "never"});
    hidden.setActive(false);
    Image& off = makeWidget("DisabledImage", {}).addComponent<Image>(ImageDesc{.sprite = "off"});
    off.setEnabled(false);
    makeWidget("Title", anchoredAt({0.5f, 0}, {0, 20}, {600, 60})).addComponent<Label>(LabelDesc{.text = "MAIN MENU"});

    // A parent comes before its children, and these before its next sibling: Caption is drawn over
    // Play but ahead of Title.
    EXPECT_EQ(summary(), (std::vector<std::string>{
                             "Background Image menu_bg",
                             "Play Image button",
                             "Caption Text PLAY",
                             "Title Text MAIN MENU",
                             "Toast Text No Internet Connection",
                         }));
    overlay.getComponent<Canvas>()->setSortOrder(-1);
    EXPECT_EQ(summary().front(), "Toast Text No Internet Connection");
    // A later sibling moved first is drawn first.
    canvas->transform().find("Title")->setSiblingIndex(0);
    // Index 1, because the toast's canvas now has the lower sort order and holds index 0. Title is
    // therefore the first item of the main canvas, ahead of Background.
    EXPECT_EQ(summary()[1], "Title Text MAIN MENU");
}

TEST_F(DrawListTest, ItemsCarryPixelsScaledFontsFillAndTint) {
    // Twice the 1280 x 720 layout size, so layout units double: the title at (10, 20) sized 300 x
    // 40 becomes (20, 40) sized 600 x 80, and its font goes from 30 to 60.
    input.setScreenSize({2560, 1440}); // scale 2
    makeWidget("Title", anchoredAt({0, 0}, {10, 20}, {300, 40}))
        .addComponent<Label>(LabelDesc{.text = "LEVEL SELECTION", .fontSize = 30, .color = {1, 0.8f, 0, 1},
                                       .align = TextAlign::Left});
    makeWidget("Loading", anchoredAt({0, 0}, {0, 100}, {500, 20}))
        .addComponent<Image>(ImageDesc{.color = {0, 1, 0, 1}, .sprite = "bar", .fillAmount = 0.3f,
                                       .fillMethod = FillMethod::Radial});
    Button& play = makeButton("Play", anchoredAt({0, 0}, {0, 300}, {200, 100}));

    const DrawItem* title = itemOf("Title", DrawItem::Kind::Text);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->rect, (Rect{{20, 40}, {600, 80}}));
    EXPECT_FLOAT_EQ(title->fontSize, 60);
    EXPECT_EQ(title->color, (Color{1, 0.8f, 0, 1}));
    EXPECT_EQ(title->align, TextAlign::Left);
    EXPECT_EQ(title->canvasSortOrder, 0);

    const DrawItem* bar = itemOf("Loading", DrawItem::Kind::Image);
    ASSERT_NE(bar, nullptr);
    // The rectangle is the full one despite a fill of 0.3: the amount and method travel beside it,
    // and cutting the picture is left to the drawer.
    EXPECT_EQ(bar->rect, (Rect{{0, 200}, {1000, 40}}));
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.3f);
    EXPECT_EQ(bar->fillMethod, FillMethod::Radial);
    EXPECT_EQ(bar->sprite, "bar");

    const ControlColors colors = play.colors();
    EXPECT_EQ(itemOf("Play", DrawItem::Kind::Image)->color, colors.normal);
    // Touches are in pixels, not layout units: at scale 2 the button covers (0, 600) to (400,
    // 800), and this is its centre.
    down(1, {200, 700});
    EXPECT_EQ(itemOf("Play", DrawItem::Kind::Image)->color, colors.pressed);
    up(1, {200, 700});
    play.setInteractable(false);
    EXPECT_EQ(itemOf("Play", DrawItem::Kind::Image)->color, colors.disabled);
}

TEST_F(DrawListTest, SliderTextFieldAndJoystickDrawTheirParts) {
    Slider& slider = makeWidget("Zoom", anchoredAt({0, 0}, {100, 100}, {400, 20}))
                         .addComponent<Slider>(SliderDesc{.minValue = 1, .maxValue = 5, .value = 2, .fillSprite = "fill"});
    std::vector<Rect> parts;
    for (const DrawItem& d : ui.drawList())
        if (d.source == &slider) parts.push_back(d.rect);
    ASSERT_EQ(parts.size(), 3u); // background, fill, handle
    EXPECT_EQ(parts[0], (Rect{{100, 100}, {400, 20}}));
    // Unlike an image's fill, the slider's fill is already cut to size: (2 - 1) / (5 - 1) is a
    // quarter, so 100 of the 400 pixels.
    EXPECT_EQ(parts[1], (Rect{{100, 100}, {100, 20}}));
    // The handle is centred on the end of the fill, x = 200, and is 20 wide, so it starts at 190.
    EXPECT_EQ(parts[2], (Rect{{190, 100}, {20, 20}}));

    TextField& field = makeWidget("Name", anchoredAt({0, 0}, {100, 200}, {300, 40}))
                           .addComponent<TextField>(TextFieldDesc{.placeholder = "Your name"});
    const DrawItem* text = itemOf("Name", DrawItem::Kind::Text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Your name");
    EXPECT_EQ(text->color, field.desc().placeholderColor);
    EXPECT_FALSE(text->caret);
    // Focus brings the caret, and the text set next replaces the placeholder along with its
    // colour.
    field.focus();
    field.setText("Ann");
    text = itemOf("Name", DrawItem::Kind::Text);
    EXPECT_EQ(text->text, "Ann");
    EXPECT_EQ(text->color, field.desc().textColor);
    EXPECT_TRUE(text->caret);

    makeWidget("Stick", anchoredAt({0, 0}, {600, 300}, {200, 200})).addComponent<VirtualJoystick>();
    // The stick's centre is (700, 400), so the finger is 50 pixels to its right. That is well
    // inside the base, whose half width is 100, and the knob follows it all the way.
    down(1, {700 + 50, 400});
    std::vector<Rect> stick;
    for (const DrawItem& d : ui.drawList())
        if (d.source->gameObject().name() == "Stick") stick.push_back(d.rect);
    ASSERT_EQ(stick.size(), 2u); // base, knob
    EXPECT_EQ(stick[0], (Rect{{600, 300}, {200, 200}}));
    EXPECT_EQ(stick[1], (Rect{{710, 360}, {80, 80}})); // knob centred at (750, 400)
}

TEST_F(DrawListTest, ButtonStatesHoverPressMoveAndDisabledFades) {
    Button& play = makeButton("Play", anchoredAt({0, 0}, {0, 0}, {200, 100}));
    makeWidget("Caption", fillParent(), &play.gameObject()).addComponent<Label>(LabelDesc{.text = "PLAY"});
    const ControlColors colors = play.colors();
    // No mouse yet: no hover, whatever the pointer's resting place.
    step();
    EXPECT_FALSE(play.isHovered());
    input.pushMouseMove({50, 50});
    step();
    EXPECT_TRUE(play.isHovered());
    EXPECT_EQ(itemOf("Play", DrawItem::Kind::Image)->color, colors.hovered);
    input.pushMouseMove({500, 500});
    step();
    EXPECT_FALSE(play.isHovered());
    EXPECT_EQ(itemOf("Play", DrawItem::Kind::Image)->color, colors.normal);

    // Pressed: darker, and the button and its caption move down together (scale 1 here).
    const Rect rest = itemOf("Caption", DrawItem::Kind::Text)->rect;
    // A touch, while the mouse rests at (500, 500) off the button, so the colour below comes from
    // the press and not from hovering.
    down(1, {50, 50});
    EXPECT_EQ(itemOf("Play", DrawItem::Kind::Image)->color, colors.pressed);
    EXPECT_FLOAT_EQ(itemOf("Caption", DrawItem::Kind::Text)->rect.min.y, rest.min.y + colors.pressedOffset);
    // The button's top lies at y = 0, so its pressed position is the offset itself.
    EXPECT_FLOAT_EQ(itemOf("Play", DrawItem::Kind::Image)->rect.min.y, colors.pressedOffset);
    up(1, {50, 50});
    EXPECT_EQ(itemOf("Caption", DrawItem::Kind::Text)->rect, rest);

    // Not interactable: the button and everything on it at the disabled opacity.
    play.setInteractable(false);
    EXPECT_FLOAT_EQ(itemOf("Play", DrawItem::Kind::Image)->color.a, colors.disabled.a);
    // Only the opacity is compared, because the caption keeps its own text colour and takes just
    // the fade from the button above it.
    EXPECT_FLOAT_EQ(itemOf("Caption", DrawItem::Kind::Text)->color.a, colors.disabled.a);
    // The mouse is placed inside the button, so that being disabled is the only reason left for no
    // hover.
    input.pushMouseMove({60, 60});
    step();
    EXPECT_FALSE(play.isHovered()); // a disabled button takes no hover
}

TEST_F(DrawListTest, AnImageKeepsItsAspectAndFillsTheBars) {
    // 1280 x 720: a square picture as tall as the screen, centred, with bars left and right.
    Image& lens = makeWidget("Lens", fillParent()).addComponent<Image>(ImageDesc{.color = {0, 0, 0, 1}, .sprite = "scope", .raycastTarget = false});
    // Width over height: at 1 the picture is 720 x 720, and the 1280 - 720 = 560 pixels left over
    // make two bars of 280.
    lens.setAspect(1);
    lens.setFillOutside(true);
    std::vector<Rect> bars;
    Rect picture{};
    for (const DrawItem& d : ui.drawList()) {
        if (d.source != &lens) continue;
        // The bars belong to the same widget and are told from the picture by not carrying its
        // sprite.
        if (d.sprite == "scope") picture = d.rect;
        else bars.push_back(d.rect);
    }
    EXPECT_EQ(picture, (Rect{{280, 0}, {720, 720}}));
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0], (Rect{{0, 0}, {280, 720}}));
    EXPECT_EQ(bars[1], (Rect{{1000, 0}, {280, 720}}));
    // A tall window: bars above and below.
    input.setScreenSize({600, 1000});
    // Now the width is the limit: the picture is 600 x 600 in a window 1000 high, which leaves 200
    // above and 200 below.
    int count = 0;
    for (const DrawItem& d : ui.drawList())
        if (d.source == &lens) {
            ++count;
            if (d.sprite == "scope") {
                EXPECT_EQ(d.rect, (Rect{{0, 200}, {600, 600}}));
            }
        }
    EXPECT_EQ(count, 3);
    // Without bars only the picture; a bad aspect stretches (logged).
    lens.setFillOutside(false);
    lens.setAspect(-2);
    // A negative aspect is stored as 0, the value for no fixed shape, so later layout does not
    // have to deal with it.
    EXPECT_EQ(lens.aspect(), 0);
    count = 0;
    for (const DrawItem& d : ui.drawList()) count += d.source == &lens ? 1 : 0;
    EXPECT_EQ(count, 1);
}

TEST_F(DrawListTest, LabelsCarryTheirFace) {
    makeWidget("Title", anchoredAt({0, 0}, {0, 0}, {300, 60}))
        .addComponent<Label>(LabelDesc{.text = "WILDSCOPE", .face = FontFace::Display});
    makeWidget("Body", anchoredAt({0, 0}, {0, 100}, {300, 60})).addComponent<Label>(LabelDesc{.text = "Hunt"});
    EXPECT_EQ(itemOf("Title", DrawItem::Kind::Text)->face, FontFace::Display);
    // This label names no face, so the check also fixes the default.
    EXPECT_EQ(itemOf("Body", DrawItem::Kind::Text)->face, FontFace::Text);
}

} // namespace
} // namespace uitest

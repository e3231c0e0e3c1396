// Events, graphics values, sliders and text fields.
#include <cmath>

#include "UiFixture.h"

namespace uitest {
namespace {

// --- Event ---------------------------------------------------------------------------------------

TEST(EventTest, ListenersRunInOrderAndCanBeRemoved) {
    Event<int> e;
    std::vector<std::string> calls;
    // The id returned by add is the only handle used to take a listener out again. It works once:
    // the second remove finds nothing and returns false.
    const ListenerId first = e.add([&](int v) { calls.push_back(fmt::format("first {}", v)); });
    e.add([&](int v) { calls.push_back(fmt::format("second {}", v)); });
    e.invoke(3);
    EXPECT_TRUE(e.remove(first));
    EXPECT_FALSE(e.remove(first));
    e.invoke(4);
    e.clear();
    e.invoke(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 3", "second 3", "second 4"}));
    EXPECT_EQ(e.listenerCount(), 0);
}

TEST(EventTest, ListenersMayChangeTheListWhileItRuns) {
    Event<> e;
    std::vector<std::string> calls;
    // Captured by reference, because the first listener has to exist before the third one is added
    // and its id known. It must be assigned before the first invoke.
    ListenerId third;
    // Without this flag the second invoke would add another "4" listener.
    bool changed = false;
    e.add([&] {
        calls.push_back("1");
        if (changed) return;
        changed = true;
        e.remove(third);                          // not yet called in this invoke: skipped
        e.add([&] { calls.push_back("4"); });     // waits for the next invoke
    });
    e.add([&] { calls.push_back("2"); });
    third = e.add([&] { calls.push_back("3"); });
    e.invoke();
    e.invoke();
    // The first invoke gives 1 and 2, as 3 was removed and 4 is waiting. The second gives 1, 2 and
    // 4.
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "2", "1", "2", "4"}));
}

TEST(EventTest, ReentrantInvokeAndClearDuringACall) {
    Event<> f;
    std::vector<std::string> calls;
    ListenerId self;
    f.add([&] { calls.push_back("a"); });
    self = f.add([&] {
        calls.push_back("b");
        // Removing itself has to come before the inner invoke, or that call would reach this
        // listener again and recurse without end. The listener goes on running after its own
        // removal, so its captures must stay usable until it returns.
        f.remove(self);
        f.invoke(); // the inner call runs the list as it stands: a, c
    });
    f.add([&] { calls.push_back("c"); });
    f.invoke();
    // The outer call records a and b, the inner one a and c, and the outer one then resumes with
    // its own c.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "c", "c"}));

    Event<> g;
    calls.clear();
    g.add([&] {
        calls.push_back("x");
        // Clearing from inside a listener also stops the invoke in progress, so y is never
        // reached.
        g.clear();
    });
    g.add([&] { calls.push_back("y"); });
    g.invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"x"}));
    EXPECT_EQ(g.listenerCount(), 0);
}

TEST(EventTest, ThrowingListenerIsLoggedAndTheOthersRun) {
    LogCapture log;
    // The name given here is the prefix of the message logged when a listener throws.
    Event<> e{"Button.onClick"};
    int after = 0;
    e.add([] { throw std::runtime_error("bad handler"); });
    e.add([&] { ++after; });
    // An empty listener is refused when it is added, with a null id and a message, so invoke never
    // has to call it.
    EXPECT_TRUE(e.add(nullptr).isNull());
    // The exception must not leave invoke: it is logged and the next listener still runs.
    e.invoke();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(log.count("Button.onClick: a listener threw: bad handler"), 1);
    EXPECT_EQ(log.count("refused an empty listener"), 1);
}

// --- graphics --------------------------------------------------------------------------------------

class WidgetTest : public UiFixture {};

TEST_F(WidgetTest, ImageFillIsClampedAndBadValuesKeepTheLastGoodOne) {
    // The description is clamped in the same way as the setter's argument, so 2 becomes 1 from the
    // start.
    Image& image = makeWidget("Bar", {}).addComponent<Image>(ImageDesc{.fillAmount = 2});
    EXPECT_EQ(image.fillAmount(), 1);
    for (auto [in, out] : std::vector<std::pair<float, float>>{{0.25f, 0.25f}, {-3, 0}, {1.5f, 1}, {0.9f, 0.9f}}) {
        image.setFillAmount(in);
        EXPECT_FLOAT_EQ(image.fillAmount(), out);
    }
    // NaN has no nearest bound to clamp to, so the 0.9 set by the last case stays.
    image.setFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(image.fillAmount(), 0.9f);
    EXPECT_EQ(log.count("non-finite fill amount"), 1);

    Label& label = makeWidget("Text", {}).addComponent<Label>(LabelDesc{.text = "Hi", .fontSize = 0});
    EXPECT_EQ(label.fontSize(), 1);
    EXPECT_EQ(log.count("font size 0 raised to 1"), 1);
}

// --- Slider ----------------------------------------------------------------------------------------

class SliderTest : public UiFixture {
protected:
    // 400 x 40 at x 100..500, y 200..240, range 1..5.
    SliderTest() {
        slider = &makeWidget("Zoom", anchoredAt({0, 0}, {100, 200}, {400, 40}))
                      .addComponent<Slider>(SliderDesc{.minValue = 1, .maxValue = 5, .value = 1});
        // Added after the slider is built, so changes holds only what happens during a test and
        // not the initial value.
        slider->onValueChanged.add([this](float v) { changes.push_back(v); });
    }
    Slider* slider;
    std::vector<float> changes;
};

TEST_F(SliderTest, PressSetsAndDragMovesTheValueClampedToTheRange) {
    // 300 is (300 - 100) / 400 = 0.5 of the way along, and 1 + 0.5 * 4 = 3. The press alone sets
    // the value; no movement is needed.
    down(1, {300, 220}); // the middle
    EXPECT_FLOAT_EQ(slider->value(), 3);
    move(1, {400, 230});
    EXPECT_FLOAT_EQ(slider->value(), 4);
    // Only x counts for a horizontal slider. The position is clamped to its ends, so 900 gives the
    // maximum whatever y is.
    move(1, {900, 500}); // far beyond the end, and off the slider: it keeps the finger
    EXPECT_FLOAT_EQ(slider->value(), 5);
    move(1, {-50, 220});
    EXPECT_FLOAT_EQ(slider->value(), 1);
    up(1, {-50, 220});
    move(1, {300, 220}); // no longer held: nothing
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_EQ(changes, (std::vector<float>{3, 4, 5, 1}));
}

TEST_F(SliderTest, SetValueClampsRoundsAndNotifiesOnlyOnChange) {
    slider->setValue(0); // below the range: the minimum
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_TRUE(changes.empty()); // it was already 1
    slider->setValue(2.5f);
    slider->setValue(2.5f);
    // This changes the value without an entry in changes. The normalized value that follows is (4
    // - 1) / (5 - 1) = 0.75.
    slider->setValueWithoutNotify(4);
    EXPECT_EQ(changes, (std::vector<float>{2.5f}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.75f);

    // The value is 4 at this point and already whole, so switching to whole numbers notifies
    // nobody.
    slider->setWholeNumbers(true);
    slider->setValue(2.4f);
    EXPECT_FLOAT_EQ(slider->value(), 2);
    down(1, {160, 220}); // 0.15 of the way: 1.6 rounds to 2
    EXPECT_FLOAT_EQ(slider->value(), 2);
    // Rounding comes before the comparison with the current value. Both moves round to the 2
    // already held, so the drag adds nothing to changes.
    move(1, {190, 220}); // 1.9 -> 2
    move(1, {210, 220}); // 2.1 -> 2
    EXPECT_EQ(changes, (std::vector<float>{2.5f, 2}));
    up(1, {210, 220});

    slider->setRange(3, 4); // the value follows into the new range
    EXPECT_FLOAT_EQ(slider->value(), 3);
    // A reversed range is neither swapped nor refused: the maximum is raised to the minimum,
    // giving 8..8, and the value follows.
    slider->setRange(8, 2);
    EXPECT_EQ(log.count("range 8..2 is reversed"), 1);
    EXPECT_FLOAT_EQ(slider->minValue(), 8);
    EXPECT_FLOAT_EQ(slider->maxValue(), 8);
    EXPECT_FLOAT_EQ(slider->value(), 8);
    // With minimum and maximum equal the fraction would be 0 / 0, so 0 is the defined answer.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0);
    slider->setValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->value(), 8);
    EXPECT_EQ(log.count("non-finite value"), 1);
}

TEST_F(SliderTest, DirectionDecidesWhichEndIsTheMinimum) {
    struct Case {
        SliderDirection direction;
        Vec2 press; // on a 100 x 100 slider at (600, 100)
        float value;
    };
    // The slider has its default range of 0..1. A press at x 625 is 0.25 from the left, hence 0.75
    // from the right. A press at y 110 is 0.1 from the top, hence 0.9 from the bottom.
    for (const Case& c : std::vector<Case>{{SliderDirection::LeftToRight, {625, 150}, 0.25f},
                                           {SliderDirection::RightToLeft, {625, 150}, 0.75f},
                                           {SliderDirection::TopToBottom, {650, 110}, 0.1f},
                                           {SliderDirection::BottomToTop, {650, 110}, 0.9f}}) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        GameObject& o = makeWidget("Dir", anchoredAt({0, 0}, {600, 100}, {100, 100}));
        Slider& s = o.addComponent<Slider>(SliderDesc{.direction = c.direction});
        down(1, c.press);
        up(1, c.press);
        EXPECT_NEAR(s.value(), c.value, 1e-5);
        // The next case puts its slider on the same spot, so this one is destroyed and a frame is
        // run first; otherwise two sliders could compete for the press.
        o.destroy();
        step();
    }
}

TEST_F(SliderTest, NonInteractableSliderIgnoresPresses) {
    slider->setInteractable(false);
    down(1, {300, 220});
    move(1, {400, 220});
    up(1, {400, 220});
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_TRUE(changes.empty());
}

// --- TextField -------------------------------------------------------------------------------------

class TextFieldTest : public UiFixture {
protected:
    TextFieldTest() {
        GameObject& o = makeWidget("Name", anchoredAt({0, 0}, {100, 100}, {300, 50}));
        o.addComponent<Image>();
        // The limit of 5 is what the cutting tests below rely on. Changes and ended edits go to
        // separate lists, so a test can tell which of the two events fired.
        field = &o.addComponent<TextField>(TextFieldDesc{.placeholder = "Your name", .characterLimit = 5});
        field->onValueChanged.add([this](const std::string& t) { values.push_back(t); });
        field->onEndEdit.add([this](const std::string& t) { ends.push_back(t); });
    }
    void type(std::string_view text) {
        input.pushText(text);
        step();
    }
    // Press and release arrive in the same frame, and the press must still be acted on.
    void key(Key k) {
        input.pushKey(k, true);
        input.pushKey(k, false);
        step();
    }
    TextField* field;
    std::vector<std::string> values, ends;
};

TEST_F(TextFieldTest, TypingNeedsTheFocus) {
    // Text that arrives while no field has the focus is dropped, not kept for later: the field
    // holds just the second "abc" at the end.
    type("abc");
    EXPECT_EQ(field->text(), "");
    click(field->gameObject());
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(input.textInputWanted());
    type("abc");
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(TextFieldTest, LimitBackspaceAndEnter) {
    field->focus();
    type("Jo");
    // Two characters are in and the limit is 5, so "han" is taken and the rest dropped, with a
    // single change event for the whole piece.
    type("hannes"); // only what fits
    EXPECT_EQ(field->text(), "Johan");
    type("x");      // full: nothing changes, nothing fires
    key(Key::Backspace);
    // The limit counts characters, not bytes: after "Joha" one place is left, and this fits
    // although the text becomes six bytes long.
    type("\xC3\xA9"); // one character, two bytes
    EXPECT_EQ(field->text(), "Joha\xC3\xA9");
    key(Key::Backspace); // removes the whole character
    EXPECT_EQ(field->text(), "Joha");
    // One entry for each real change. The "x" typed into the full field is missing.
    EXPECT_EQ(values, (std::vector<std::string>{"Jo", "Johan", "Joha", "Joha\xC3\xA9", "Joha"}));

    key(Key::Enter);
    EXPECT_EQ(ends, (std::vector<std::string>{"Joha"}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(input.textInputWanted());
    type("zz");
    EXPECT_EQ(field->text(), "Joha");
}

TEST_F(TextFieldTest, EditsOfOneFrameApplyInOrderAndStopAtEnter) {
    field->focus();
    // Everything is queued before the one step, so text and keys must keep their order relative to
    // each other: "ab", then "a", then "ac", and Enter closes the edit before "d" is reached.
    input.pushText("ab");
    input.pushKey(Key::Backspace, true);
    input.pushText("c");
    input.pushKey(Key::Enter, true);
    input.pushText("d"); // after the end of the edit: dropped
    step();
    EXPECT_EQ(field->text(), "ac");
    EXPECT_EQ(ends, (std::vector<std::string>{"ac"}));
}

TEST_F(TextFieldTest, PressElsewhereEndsTheEditAndDisablingDropsTheFocusQuietly) {
    click(field->gameObject());
    type("Al");
    // The press alone ends the edit, before the finger is lifted, and it lands on no widget.
    down(1, {900, 600});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"Al"}));
    up(1, {900, 600});

    click(field->gameObject());
    // Deactivating drops the focus without onEndEdit, so ends still holds the one entry from the
    // press elsewhere. The text input request must be withdrawn too.
    field->gameObject().setActive(false);
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(input.textInputWanted());
    EXPECT_EQ(ends.size(), 1u);
    field->gameObject().setActive(true);
    field->setInteractable(false);
    // A field that is not interactable refuses the focus even when code asks for it, and logs the
    // refusal.
    field->focus();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(log.count("not interactable"), 1);
}

TEST_F(TextFieldTest, SetTextCutsToTheLimit) {
    field->setText("Maximilian");
    EXPECT_EQ(field->text(), "Maxim");
    // Lowering the limit cuts the text already there and counts as a change, so "Max" is reported.
    field->setCharacterLimit(3);
    EXPECT_EQ(field->text(), "Max");
    // Zero means no limit, not an empty field.
    field->setCharacterLimit(0);
    field->setTextWithoutNotify("Maximilian");
    EXPECT_EQ(field->text(), "Maximilian");
    EXPECT_EQ(values, (std::vector<std::string>{"Maxim", "Max"}));
    // One, two and three bytes in UTF-8: six bytes, but three characters.
    EXPECT_EQ(utf8Length("a\xC3\xA9\xE2\x82\xAC"), 3);
}

} // namespace
} // namespace uitest

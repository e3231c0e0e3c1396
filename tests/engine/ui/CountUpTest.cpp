// A count that runs up to the value a label was given, while that label keeps its text.
#include "UiFixture.h"

#include "engine/ui/CountUp.h"

namespace uitest {
namespace {

TEST(CountUpText, ReplacesTheLastNumberOnly) {
    const struct {
        const char* text;
        float t;
        const char* shown;
    } cases[] = {
        {"TotalGold : 300", 0.5f, "TotalGold : 150"}, {"TotalGold : 300", 0, "TotalGold : 0"},
        {"HeadShots : 2 * 50 = 100", 0.25f, "HeadShots : 2 * 50 = 25"}, {"300", 1, "300"},
        {"No coins", 0.5f, "No coins"}, {"12 coins", 0.5f, "6 coins"}, {"", 0.5f, ""},
        {"1234567890123", 0.5f, "1234567890123"}, // not a count: left alone
    };
    for (const auto& c : cases) EXPECT_EQ(engine::CountUp::partway(c.text, c.t), c.shown) << c.text;
}

class CountUpTest : public UiFixture {};

TEST_F(CountUpTest, CountsOverItsTimeEachTimeTheTextChanges) {
    Label& total = makeWidget("Total", anchoredAt({0, 0}, {0, 0}, {300, 40})).addComponent<Label>(LabelDesc{.text = ""});
    GameObject& shownObject = makeWidget("Shown", anchoredAt({0, 0}, {0, 0}, {300, 40}));
    Label& shown = shownObject.addComponent<Label>();
    CountUp& count = shownObject.addComponent<CountUp>(CountUpDesc{.source = total, .seconds = 1});
    step();
    EXPECT_FALSE(total.enabled()) << "the counted label is not drawn twice";
    total.setText("TotalGold : 300");
    step();
    EXPECT_TRUE(count.counting());
    EXPECT_EQ(shown.text(), "TotalGold : 0");
    step(30); // half a second: eased out, past the half
    const int half = std::stoi(shown.text().substr(12));
    EXPECT_GT(half, 150);
    EXPECT_LT(half, 300);
    EXPECT_EQ(total.text(), "TotalGold : 300") << "the level's own text is untouched";
    step(40);
    EXPECT_FALSE(count.counting());
    EXPECT_EQ(shown.text(), "TotalGold : 300");
    // A new value counts again from 0.
    total.setText("TotalGold : 80");
    step();
    EXPECT_EQ(shown.text(), "TotalGold : 0");
    step(70);
    EXPECT_EQ(shown.text(), "TotalGold : 80");
}

} // namespace
} // namespace uitest

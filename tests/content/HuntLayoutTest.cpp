// The hunting-ground layouts: the shipped files, and broken ones refused with a clear message.
#include <gtest/gtest.h>

#include "content/HuntLayout.h"
#include "content/LevelTable.h"
#include "support/ShippedCatalogue.h"

using namespace content;

namespace {

// `extra` must come before the animals: in TOML a key written after a [[level.animal]] header
// belongs to that animal and no longer to the level.
std::string level(int n, const std::string& animals, const std::string& extra = {}) {
    return "[[level]]\nnumber = " + std::to_string(n) + "\nspawn = [0, 0, 0]\n" + extra + animals;
}
std::string deer(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "[[level.animal]]\nkind = \"deer\"\nat = [0, 30]\n";
    return out;
}

TEST(HuntLayout, TheForestHasEveryLevelWithEnoughAnimals) {
    testing_support::installShippedCatalogue(); // the targets the animals must cover
    const auto result = loadHuntLayout(dataFolder() / "forest.toml", 0, 20);
    ASSERT_TRUE(result) << result.error;
    for (int n = 1; n <= 20; ++n) {
        const LevelLayout* l = result.layout->level(n);
        ASSERT_NE(l, nullptr);
        // At least as many animals as the kill target, since a level with fewer could not be
        // completed.
        EXPECT_GE(static_cast<int>(l->animals.size()), game::LevelCatalogue::current().killTarget(n)) << n;
        EXPECT_FALSE(l->objective.empty()) << n;
    }
}

// Levels 1 and 2 are asked for, with targets of 1 and 2. That is why the sound parts use deer(1)
// for level 1 and deer(2) for level 2: with fewer, the animal count would be a second fault in the
// text. The first case leaves level 2 out.
TEST(HuntLayout, BrokenLayoutsNameTheFileTheLevelAndTheField) {
    testing_support::installShippedCatalogue(); // the targets the animals must cover
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {level(1, deer(1)), "forest.toml: level 2: missing"},
        {level(1, "[[level.animal]]\nkind = \"unicorn\"\nat = [0, 30]\n") + level(2, deer(2)),
         "level 1: animal 1: field \"kind\" is unknown (\"unicorn\")"},
        {level(1, deer(1)) + level(2, deer(1)), "level 2: field \"animal\" lists 1 animals, fewer than the target of 2"},
        {level(1, "[[level.animal]]\nkind = \"herd\"\nat = [0, 30]\n") + level(2, deer(2)), "field \"route\" is needed"},
        {level(1, "[[level.animal]]\nkind = \"herd-runner\"\nat = [0, 30]\nroute = [[0, 30]]\n") + level(2, deer(2)),
         "level 1: field \"escape\" is needed"},
        {"[[level]]\nnumber = 1\nspawn = [0, 0]\n" + deer(1) + level(2, deer(2)), "level 1: field \"spawn\""},
        {level(1, deer(1), "limits = [10, 10, 10]\n") + level(2, deer(2)), "level 1: field \"limits\""},
    };
    for (const Case& c : cases) {
        const auto result = parseHuntLayout(c.text, "forest.toml", 1, 2);
        EXPECT_FALSE(result) << c.expected;
        // A part of the message is enough, so cases may leave out the file name.
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    }
}

TEST(HuntLayout, PositionsTurnWithTheSpawnsHeading) {
    LevelLayout l;
    // Position (10, 20) and a heading of 90 degrees. Ahead then runs along +x, so (0, 5) lands at
    // (15, 20); right runs along -y, so (3, 0) lands at (10, 17).
    l.spawn = {10, 20, 90}; // facing +x
    const engine::Vec2 ahead = l.toWorld({0, 5});
    // Compared with a tolerance because the sine and cosine of a right angle are not exact in
    // floating point.
    EXPECT_NEAR(ahead.x, 15, 1e-4);
    EXPECT_NEAR(ahead.y, 20, 1e-4);
    const engine::Vec2 right = l.toWorld({3, 0});
    EXPECT_NEAR(right.x, 10, 1e-4);
    EXPECT_NEAR(right.y, 17, 1e-4);
}

} // namespace

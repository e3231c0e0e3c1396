// The level table: the shipped file, and bad files that must be refused with a clear message.
#include <gtest/gtest.h>

#include <string>

#include "content/LevelTable.h"

using namespace content;

namespace {

// Writes a valid table with one change. `skip` leaves out one level, and the default of -1 matches
// none. `override` takes the place of level 7's entry and no other, so the cases that use it are
// all written for that slot.
std::string tableText(int skip = -1, const std::string& override = {}) {
    std::string text;
    for (int n = 0; n < kLevelCount; ++n) {
        if (n == skip) continue;
        if (n == 7 && !override.empty()) {
            text += override;
            continue;
        }
        text += "[[level]]\nnumber = " + std::to_string(n) + "\ntime = 120\nbullets = 5\nreward = 300\n\n";
    }
    return text;
}

TEST(LevelTable, TheShippedTableHasEveryLevelWithSaneValues) {
    const auto result = loadLevelTable(dataFolder() / "levels.toml");
    ASSERT_TRUE(result) << result.error;
    ASSERT_EQ(result.table->levels.size(), 61u);
    for (int n = 0; n < kLevelCount; ++n) {
        // The index in the table is the level number, tutorial included: entry 0 is level 0 and
        // entry 60 the last.
        const LevelEntry& e = result.table->levels[static_cast<size_t>(n)];
        EXPECT_EQ(e.number, n);
        EXPECT_GT(e.time, 0);
        EXPECT_GE(e.bullets, 1);
        EXPECT_GE(e.reward, 0);
    }
    // One time for each level, so the list can be indexed by level number as well.
    EXPECT_EQ(result.table->times().size(), 61u);
}

TEST(LevelTable, BadTablesNameTheFileTheLevelAndTheField) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // The entry with number 8 stands in level 7's slot and the ordinary level 8 follows it, so the
    // message is about the duplicate and not about the missing 7. Number 70 is out of range and
    // cannot name a level, so only the field is expected.
    const Case cases[] = {
        {tableText(12), "levels.toml: level 12: missing"},
        {tableText(-1, "[[level]]\nnumber = 7\ntime = -5\nbullets = 5\nreward = 1\n"), "level 7: field \"time\""},
        {tableText(-1, "[[level]]\nnumber = 7\ntime = 60\nbullets = \"many\"\nreward = 1\n"), "level 7: field \"bullets\""},
        {tableText(-1, "[[level]]\nnumber = 7\ntime = 60\nbullets = 0\nreward = 1\n"), "level 7: field \"bullets\""},
        {tableText(-1, "[[level]]\nnumber = 7\ntime = 60\nbullets = 4\n"), "level 7: field \"reward\""},
        {tableText(-1, "[[level]]\nnumber = 70\ntime = 60\nbullets = 4\nreward = 1\n"), "field \"number\""},
        {tableText(-1, "[[level]]\nnumber = 8\ntime = 60\nbullets = 4\nreward = 1\n"), "level 8: listed twice"},
        {"[[level]\nnumber = 1", "levels.toml:1:"},
        {"", "no [[level]] entries"},
    };
    for (const Case& c : cases) {
        const auto result = parseLevelTable(c.text, "levels.toml");
        EXPECT_FALSE(result) << c.expected;
        // Matches part of the message; the error text is printed when the match fails.
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    }
}

// The message must hold the full path, so that a wrong folder can be recognised from it.
TEST(LevelTable, AMissingFileIsAnErrorNotACrash) {
    const auto result = loadLevelTable("/nonexistent/levels.toml");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("/nonexistent/levels.toml"), std::string::npos);
}

} // namespace

// The spawner table: the shipped file reads, and each kind of bad entry names file, level and field.
#include <gtest/gtest.h>

#include "content/LevelTable.h"
#include "content/SpawnerTable.h"

namespace {

// Goes through the real file on disk, so a bad edit to spawners.toml fails here with the loader's
// own message. Level 9 must keep at least one spawner, and the level of each entry must stay
// within 1..60.
TEST(SpawnerTable, TheShippedTableReads) {
    auto result = content::loadSpawnerTable(content::dataFolder() / "spawners.toml");
    ASSERT_TRUE(result) << result.error;
    EXPECT_FALSE(result.table->inLevel(9).empty());
    for (const auto& s : result.table->spawners) EXPECT_TRUE(s.level >= 1 && s.level <= 60);
}

// An empty text counts as a valid table with no spawners, not as an error. An entry that gives
// just level, type and animal takes the remaining values from defaults, which are pinned here.
TEST(SpawnerTable, DefaultsAndAnEmptyFile) {
    auto empty = content::parseSpawnerTable("", "spawners.toml");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty.table->spawners.empty());
    auto one = content::parseSpawnerTable("[[spawner]]\nlevel = 3\ntype = \"smart\"\nanimal = \"herd\"\n", "spawners.toml");
    ASSERT_TRUE(one) << one.error;
    const auto& s = one.table->spawners.at(0);
    EXPECT_EQ(s.wave, 2);
    EXPECT_EQ(s.total, 5);
    EXPECT_FLOAT_EQ(s.delay, 3);
    EXPECT_FLOAT_EQ(s.check, 2);
    // Leaving out "at" is kept apart from giving a position: the optional stays empty.
    EXPECT_FALSE(s.at.has_value());
}

TEST(SpawnerTable, BadEntriesNameFileLevelAndField) {
    struct Case {
        const char* body;
        const char* expected;
    };
    // Each body has one fault to be blamed. Level 0 cannot identify its entry, so that error
    // counts entries from one ("spawner 1"), while the others cite level 4. In the pack case with
    // follow = 2 and a single point, the blame falls on "points", not on "follow".
    const Case cases[] = {
        {"level = 0\ntype = \"smart\"\nanimal = \"herd\"", "spawner 1: field \"level\""},
        {"level = 4\ntype = \"swarm\"\nanimal = \"herd\"", "(level 4): field \"type\""},
        {"level = 4\ntype = \"single\"\nanimal = \"rex\"", "(level 4): field \"animal\""},
        {"level = 4\ntype = \"smart\"\nanimal = \"deer\"", "(level 4): field \"animal\""},
        {"level = 4\ntype = \"smart\"\nanimal = \"herd\"\nwave = 0", "(level 4): field \"wave\""},
        {"level = 4\ntype = \"smart\"\nanimal = \"herd\"\nradius = 2.5", "(level 4): field \"radius\""},
        {"level = 4\ntype = \"smart\"\nanimal = \"herd\"\ndelay = -1", "(level 4): field \"delay\""},
        {"level = 4\ntype = \"smart\"\nanimal = \"herd\"\nat = [1]", "(level 4): field \"at\""},
        {"level = 4\ntype = \"points\"\nanimal = \"raptor\"", "(level 4): field \"points\""},
        {"level = 4\ntype = \"pack\"\nanimal = \"herd\"\nfollow = 2\npoints = [[0, 1]]", "(level 4): field \"points\""},
        {"level = 4\ntype = \"pack\"\nanimal = \"herd\"\nattack = [\"rex\"]\npoints = [[0, 1]]", "(level 4): field \"attack\""},
    };
    for (const Case& c : cases) {
        auto result = content::parseSpawnerTable(std::string("[[spawner]]\n") + c.body + "\n", "spawners.toml");
        EXPECT_FALSE(result) << c.body;
        EXPECT_NE(result.error.find("spawners.toml"), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    }
    // The header lacks its second closing bracket and the next line lacks a value; the error must
    // point at the first of the two.
    auto broken = content::parseSpawnerTable("[[spawner]\nlevel = ", "spawners.toml");
    EXPECT_FALSE(broken);
    EXPECT_NE(broken.error.find("spawners.toml: line 1"), std::string::npos) << broken.error;
}

} // namespace

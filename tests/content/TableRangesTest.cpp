// Every number of the designer's tables has a range, and what slips past a double check (a value
// no float holds, an integer written as a float, a level number beyond int) is refused with the
// file, the level and the field. Inputs that trip the TOML parser itself are refused, not crashed
// on; a folder where a table should be cannot be read; no layout can make the hunt build loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/TestFolder.h"
#include "content/ContentFolder.h"
#include "content/HuntLayout.h"
#include "content/LevelCatalogueFile.h"
#include "content/LevelTable.h"
#include "content/RifleTable.h"
#include "content/StoryTable.h"
#include "support/ShippedCatalogue.h"

using namespace content;

namespace {

namespace fs = std::filesystem;

// A whole input file and the fragment its error must contain. Both are strings because most of
// them are put together at run time.
struct Case {
    std::string text;
    std::string expected;
};

// Builds a full table in which just the entry for level 7 comes from the caller, so no missing or
// broken neighbour can cause the refusal.
std::string levelTable(const std::string& seven) {
    std::string text;
    for (int n = 0; n < kLevelCount; ++n) {
        // `seven` is inserted as it stands, so it must bring its own [[level]] header and its
        // number.
        text += n == 7 ? seven : "[[level]]\nnumber = " + std::to_string(n) + "\ntime = 120\nbullets = 5\nreward = 300\n";
    }
    return text;
}
// The values are TOML source text rather than numbers, which lets a case write nan, 5.0 or 5e51
// exactly as a designer might.
std::string seven(const std::string& time, const std::string& bullets = "5", const std::string& reward = "300") {
    return "[[level]]\nnumber = 7\ntime = " + time + "\nbullets = " + bullets + "\nreward = " + reward + "\n";
}

TEST(TableRanges, LevelTableNumbersOutsideTheirRangeNameLevelAndField) {
    // 1e308 is a finite double but too large for a float, and 1e-308 is positive yet below the
    // minimum of 1. 5.0 and 5e51 are floats in TOML, so a whole-number field refuses them whatever
    // their value. 4294967303 is 2^32 + 7: cut down to 32 bits it would become a believable 7, so
    // the range must be checked before narrowing. When the number itself is bad, the expected text
    // names the field without a level.
    const Case cases[] = {
        {levelTable(seven("1e308")), "levels.toml: level 7: field \"time\" must be 1..3600"},
        {levelTable(seven("1e-308")), "levels.toml: level 7: field \"time\""},
        {levelTable(seven("nan")), "level 7: field \"time\""},
        {levelTable(seven("inf")), "level 7: field \"time\""},
        {levelTable(seven("120", "5.0")), "levels.toml: level 7: field \"bullets\" must be a whole number"},
        {levelTable(seven("120", "5e51")), "level 7: field \"bullets\""},
        {levelTable(seven("120", "5", "5e51")), "level 7: field \"reward\""},
        {levelTable(seven("120", "5", "-9223372036854775808")), "level 7: field \"reward\""},
        {levelTable("[[level]]\nnumber = 7.0\ntime = 120\nbullets = 5\nreward = 1\n"), "field \"number\" must be a whole number"},
        {levelTable("[[level]]\nnumber = 4294967303\ntime = 120\nbullets = 5\nreward = 1\n"), "field \"number\" must be 0..60"},
    };
    for (const Case& c : cases) {
        const auto result = parseLevelTable(c.text, "levels.toml");
        EXPECT_FALSE(result) << c.expected;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.expected << "\n  got: " << result.error;
    }
}

TEST(TableRanges, RifleNumbersOutsideTheirRangeNameRifleAndField) {
    // Builds ten rifles, with `third` standing at index 3. Rifles are counted from zero in the
    // errors, so the fourth entry is reported as "rifle 3".
    auto rifles = [](const std::string& third) {
        std::string text;
        for (int i = 0; i < 10; ++i) {
            text += i == 3 ? third
                           : "[[rifle]]\nname = \"R" + std::to_string(i) + "\"\nprice = " + std::to_string(i * 100) +
                                 "\ndamage = 10\nzoom = 10\nstability = 10\n";
        }
        return text;
    };
    // A zoom of 101 is one above the limit, and damage = 50.0 is refused for its type although 50
    // would be a whole value. The name fails both for its length, at 300 characters, and for being
    // a number.
    const Case cases[] = {
        {rifles("[[rifle]]\nname = \"X\"\nprice = 1e308\ndamage = 1\nzoom = 1\nstability = 1\n"), "rifle 3: field \"price\""},
        {rifles("[[rifle]]\nname = \"X\"\nprice = 5\ndamage = 50.0\nzoom = 1\nstability = 1\n"), "rifle 3: field \"damage\" must be a whole number"},
        {rifles("[[rifle]]\nname = \"X\"\nprice = 5\ndamage = 1\nzoom = 101\nstability = 1\n"), "rifle 3: field \"zoom\" must be 0..100"},
        {rifles("[[rifle]]\nname = \"" + std::string(300, 'n') + "\"\nprice = 5\ndamage = 1\nzoom = 1\nstability = 1\n"), "rifle 3: field \"name\""},
        {rifles("[[rifle]]\nname = 5\nprice = 5\ndamage = 1\nzoom = 1\nstability = 1\n"), "rifle 3: field \"name\" must be a text"},
    };
    // Proves that the ten-rifle frame is accepted when the inserted entry is good; otherwise each
    // case below could be refused for a fault in the frame. It also shows that prices need not
    // rise, since rifle 3 costs 5 after rifle 2 at 200.
    EXPECT_TRUE(parseRifleTable(rifles("[[rifle]]\nname = \"X\"\nprice = 5\ndamage = 1\nzoom = 1\nstability = 1\n"), "rifles.toml"))
        << "the fixture itself is sound";
    for (const Case& c : cases) {
        const auto result = parseRifleTable(c.text, "rifles.toml");
        EXPECT_FALSE(result) << c.expected;
        EXPECT_NE(result.error.find("rifles.toml: " + c.expected), std::string::npos) << c.expected << "\n  got: " << result.error;
    }
}

// The spawn is fixed at the origin, so the cases that test "spawn" write their header by hand; a
// second spawn key would be a TOML error of its own.
std::string layoutLevel(const std::string& number, const std::string& body) {
    // Level keys such as escape or limits must open `body`, ahead of the first animal; after a
    // [[level.animal]] header they would belong to that animal.
    return "[[level]]\nnumber = " + number + "\nspawn = [0, 0, 0]\n" + body;
}
// [[level.animal]] attaches to the latest [[level]] above it, so this text has to follow a level
// header.
std::string deer(const std::string& fields = "at = [0, 30]\n") { return "[[level.animal]]\nkind = \"deer\"\n" + fields; }
// The parser is asked for levels 1 to 2, and this supplies a sound level 2 so that the fault lies
// in level 1 alone.
std::string secondLevel() { return layoutLevel("2", deer() + deer()); }

TEST(TableRanges, LayoutNumbersOutsideTheGroundOrTheirRangeNameLevelAndField) {
    testing_support::installShippedCatalogue();
    std::string longRoute = "at = [0, 30]\nroute = [";
    // TOML allows a comma after the last element of an array, so the loop needs no special case
    // for its end.
    for (int i = 0; i < 100000; ++i) longRoute += "[1, 2],";
    longRoute += "]\n";
    // The values come in two sizes. Some, such as 1e308, do not fit a float; others, such as a
    // spawn at 300 or an animal 400 forward, are ordinary numbers that lie off the ground.
    // 4294967297 is 2^32 + 1 and would pass as level 1 if narrowed first, so the error must repeat
    // it in full. The long route is refused by its count, 100000 against 64.
    const Case cases[] = {
        {"[[level]]\nnumber = 1\nspawn = [3e8, 0, 0]\n" + deer() + secondLevel(), "level 1: field \"spawn\""},
        {"[[level]]\nnumber = 1\nspawn = [300, 0, 0]\n" + deer() + secondLevel(), "level 1: field \"spawn\""},
        {"[[level]]\nnumber = 1\nspawn = [0, 0, 1e308]\n" + deer() + secondLevel(), "level 1: field \"spawn\""},
        {layoutLevel("1", deer("at = [1e308, 0]\n")) + secondLevel(), "level 1: animal 1: field \"at\""},
        {layoutLevel("1", deer("at = [0, 400]\n")) + secondLevel(), "level 1: animal 1: field \"at\" must be [right, forward]: lies off the ground"},
        {layoutLevel("1", deer("at = [0, 30]\nheading = 1e308\n")) + secondLevel(), "level 1: animal 1: field \"heading\""},
        {layoutLevel("1", deer("at = [0, 30]\nheading = nan\n")) + secondLevel(), "level 1: animal 1: field \"heading\""},
        {layoutLevel("1", deer("at = [0, 30]\nroute = [[0, 3e8]]\n")) + secondLevel(), "level 1: animal 1: field \"route\""},
        {layoutLevel("1", deer(longRoute)) + secondLevel(), "level 1: animal 1: field \"route\" has 100000 points, more than 64"},
        {layoutLevel("1", "escape = [0, 40, 1e-308]\n" + deer()) + secondLevel(), "level 1: field \"escape\""},
        {layoutLevel("1", "limits = [10, 10, 10, 1e308]\n" + deer()) + secondLevel(), "level 1: field \"limits\""},
        {layoutLevel("4294967297", deer()) + secondLevel(), "field \"number\" must be 1..2 (got 4294967297)"},
        {layoutLevel("1.0", deer()) + secondLevel(), "field \"number\" must be a whole number"},
    };
    for (const Case& c : cases) {
        const auto result = parseHuntLayout(c.text, "forest.toml", 1, 2);
        EXPECT_FALSE(result) << c.expected;
        // The file name is checked apart from the fragment, because several fragments start at the
        // level or the field.
        EXPECT_NE(result.error.find("forest.toml: "), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.expected << "\n  got: " << result.error;
    }
    // Each of the 40 animals is valid alone, so just their number can be at fault; the limit is
    // 32.
    std::string many;
    for (int i = 0; i < 40; ++i) many += deer();
    const auto crowded = parseHuntLayout(layoutLevel("1", many) + secondLevel(), "forest.toml", 1, 2);
    EXPECT_NE(crowded.error.find("level 1: field \"animal\" lists 40 animals, more than 32"), std::string::npos)
        << crowded.error;
}

TEST(TableRanges, InputsThatTripTheTomlParserAreRefusedWithTheFileName) {
    // toml++ 3.3 reaches an assumption in parse_key on the first, and an unreachable point on a
    // key that starts with a combining character (U+0301).
    for (const std::string& text : {std::string("[[ = 0"), std::string("\xcc\x81 = 1\n"), std::string("a = \"\xcc\x81\"\n[[\xcc\x81]]\n"),
                                   std::string("[[level]]\n\xcc\x81x = 1\n")}) {
        // One loop body serves all the texts, and this prints the one in use when a check fails.
        SCOPED_TRACE(text);
        // The same text goes through all five parsers, since each must turn the trouble into a
        // refusal of its own.
        const auto levels = parseLevelTable(text, "levels.toml");
        EXPECT_FALSE(levels);
        EXPECT_NE(levels.error.find("levels.toml"), std::string::npos) << levels.error;
        EXPECT_FALSE(parseRifleTable(text, "rifles.toml"));
        EXPECT_FALSE(parseHuntLayout(text, "forest.toml", 1, 2));
        const auto story = parseStoryTable(text, "story.toml");
        EXPECT_FALSE(story);
        EXPECT_NE(story.error.find("story.toml"), std::string::npos) << story.error;
        const auto catalogue = parseLevelCatalogue(text, "catalogue.toml");
        EXPECT_FALSE(catalogue);
        EXPECT_NE(catalogue.error.find("catalogue.toml"), std::string::npos) << catalogue.error;
    }
}

TEST(TableRanges, AFolderWhereATableShouldBeCannotBeRead) {
    const testing_support::ScopedTestFolder own("ws-table-folder");
    const fs::path& folder = own.path();
    // The folders carry the exact names of the tables, so a check that the path exists would
    // succeed. On Linux even opening a folder as a stream can succeed, with just the read failing,
    // so the loaders must notice that later failure.
    fs::create_directories(folder / "levels.toml");
    fs::create_directories(folder / "rifles.toml");
    fs::create_directories(folder / "forest.toml");
    fs::create_directories(folder / "story.toml");
    fs::create_directories(folder / "catalogue.toml");
    const std::string levels = loadLevelTable(folder / "levels.toml").error;
    const std::string rifles = loadRifleTable(folder / "rifles.toml").error;
    const std::string layout = loadHuntLayout(folder / "forest.toml", 0, 20).error;
    const std::string story = loadStoryTable(folder / "story.toml").error;
    const std::string catalogue = loadLevelCatalogue(folder / "catalogue.toml").error;
    // All five loaders must agree on the wording "cannot be read" and give the path.
    for (const std::string& error : {levels, rifles, layout, story, catalogue}) {
        EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
        EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    }
    // Nor is such a folder taken for the game's data.
    const ContentFolderFound found = findContentFolder({.commandLine = folder});
    // The folder holds an entry for each of these names, so finding the names is not enough to
    // accept it as game data.
    EXPECT_FALSE(found);
    EXPECT_NE(found.error.find(folder.string()), std::string::npos) << found.error;
}

} // namespace

// The story data: the shipped file, and a clear error naming the file, the entry and the field for
// each way a file can be bad.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "content/LevelTable.h"
#include "content/StoryTable.h"

using namespace content;

namespace {

// A valid file: every level, one tip, one slide; `extra` goes at the top, `level7` replaces the
// fields of level 7.
std::string storyFile(const std::string& extra = {}, const std::string& level7 = {}, int levels = kLevelCount) {
    // In TOML a key belongs to the last table header above it, so "tips" has to come before
    // `extra`, which may open [preview] or [cutscene].
    std::string text = "tips = [\"Aim small.\"]\n" + extra + "\n";
    // Numbers run from 0, so levels = 60 writes 0..59 and leaves out level 60, which is how the
    // MissingLevel case is made.
    for (int n = 0; n < levels; ++n) {
        text += fmt::format("[[level]]\nnumber = {}\n", n);
        // `level7` replaces all three text fields at once, not just one. A caller has to write
        // each field it wants present, and a field it leaves out becomes the fault under test.
        if (n == 7 && !level7.empty())
            text += level7 + "\n";
        else
            text += "objective = \"Bring it down.\"\nreward = \"Reward: {coins} coins\"\ndescription = \"A hunt.\"\n";
    }
    // The slide comes last so that a case can cut it off at "[[slide]]". Further [[level]] entries
    // may still be appended after it, since that header adds to the top-level list wherever it
    // stands.
    return text + "[[slide]]\ntitle = \"Title\"\ntext = \"Text\"\n";
}

TEST(StoryTable, TheShippedFileHasEveryLevelAndFitsThePanels) {
    const auto result = loadStoryTable(dataFolder() / "story.toml");
    ASSERT_TRUE(result) << result.error;
    const StoryTable& t = *result.table;
    // This stops the test on a wrong count, because the loop below indexes up to kLevelCount - 1.
    ASSERT_EQ(t.levels.size(), static_cast<size_t>(kLevelCount));
    for (int n = 0; n < kLevelCount; ++n) {
        // A level's position in the list equals its number, so levels[7] is level 7.
        EXPECT_EQ(t.levels[static_cast<size_t>(n)].number, n);
        EXPECT_FALSE(t.levels[static_cast<size_t>(n)].objective.empty()) << n;
    }
    EXPECT_GE(t.tips.size(), 5u);
    EXPECT_GE(t.slides.size(), 3u);
    // These two pin the shipped timings, so changing them in story.toml means changing them here
    // too.
    EXPECT_FLOAT_EQ(t.level1PreviewSeconds, 5);
    EXPECT_FLOAT_EQ(t.seriesPreviewSeconds, 10);
}

TEST(StoryTable, RewardLinesTakeTheLevelsNumbers) {
    // The numbers go in the order coins, head shot, body hit; three different values make a
    // swapped pair show up.
    EXPECT_EQ(rewardText("Reward: {coins} coins, {head} a head shot, {body} a body hit.", 275, 50, 20),
              "Reward: 275 coins, 50 a head shot, 20 a body hit.");
    EXPECT_EQ(rewardText("No numbers here", 1, 2, 3), "No numbers here");
    const auto ok = parseStoryTable(storyFile(), "story.toml");
    ASSERT_TRUE(ok) << ok.error;
    // Parsing checks the placeholders but leaves them in the stored text; the numbers go in when
    // rewardText is called.
    EXPECT_EQ(ok.table->levels[3].reward, "Reward: {coins} coins");
}

TEST(StoryTable, TimingsAreOptionalAndRangeChecked) {
    // Each section sets just one of its keys, and the whole number 8 is accepted where a
    // fractional value is also allowed.
    const auto ok = parseStoryTable(storyFile("[preview]\nlevel1 = 8\n[cutscene]\nflight = 3.5\n"), "story.toml");
    ASSERT_TRUE(ok) << ok.error;
    EXPECT_FLOAT_EQ(ok.table->level1PreviewSeconds, 8);
    EXPECT_FLOAT_EQ(ok.table->flightSeconds, 3.5f);
    EXPECT_FLOAT_EQ(ok.table->slideSeconds, 6); // the default stands
}

// One refused file. GoogleTest makes `name` part of the test's name, so it has to be unique and
// hold no spaces or punctuation.
struct BadCase {
    const char* name;
    std::string text;
    const char* expected; // part of the error
};

class BadStoryTable : public ::testing::TestWithParam<BadCase> {};

// One body serves all the cases: the error must hold both the file name and the case's own
// fragment, so a refusal for some other reason does not pass.
TEST_P(BadStoryTable, IsRefusedWithTheFileEntryAndField) {
    const auto result = parseStoryTable(GetParam().text, "story.toml");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("story.toml"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(GetParam().expected), std::string::npos) << result.error;
}

// Each case spoils the valid file in one place. LevelTwice adds a second level 3 to a full set,
// and LongReward is one character over the limit of 120. The LevelOutOfRange entry has no texts at
// all, so its number must be judged before its missing fields. The lambda at the end turns each
// case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadStoryTable,
    ::testing::Values(
        BadCase{"NotToml", "level = [", "story.toml:1"},
        BadCase{"MissingLevel", storyFile({}, {}, 60), "level 60: missing"},
        BadCase{"LevelTwice", storyFile() + "[[level]]\nnumber = 3\nobjective = \"x\"\nreward = \"x\"\ndescription = \"x\"\n",
                "level 3: listed twice"},
        BadCase{"LevelOutOfRange", storyFile() + "[[level]]\nnumber = 61\n", "\"number\" must be 0..60"},
        BadCase{"NoObjective", storyFile({}, "reward = \"r\"\ndescription = \"d\""), "level 7: field \"objective\""},
        BadCase{"EmptyDescription", storyFile({}, "objective = \"o\"\nreward = \"r\"\ndescription = \"\""),
                "level 7: field \"description\" must be 1..240"},
        BadCase{"LongReward", storyFile({}, "objective = \"o\"\nreward = \"" + std::string(121, 'x') + "\"\ndescription = \"d\""),
                "field \"reward\" must be 1..120 characters (got 121)"},
        BadCase{"UnknownPlaceholder", storyFile({}, "objective = \"o\"\nreward = \"{gold} coins\"\ndescription = \"d\""),
                "unknown placeholder {gold}"},
        BadCase{"OpenBrace", storyFile({}, "objective = \"o\"\nreward = \"{coins coins\"\ndescription = \"d\""), "no \"}\""},
        BadCase{"PreviewTooLong", storyFile("[preview]\nlevel1 = 31\n"), "[preview] field \"level1\" must be a number of 1..30"},
        BadCase{"FlightNotANumber", storyFile("[cutscene]\nflight = \"six\"\n"), "[cutscene] field \"flight\""},
        BadCase{"NoTips", [] {
                    // The lambda runs on the spot, because replace needs a named string to search
                    // and change.
                    std::string file = storyFile();
                    // The tips line is exactly 21 characters long without its newline. If the text
                    // in storyFile changes, this search and the count must follow; a failed find
                    // would make replace throw std::out_of_range.
                    return file.replace(file.find("tips = [\"Aim small.\"]"), 21, "tips = []");
                }(),
                "\"tips\" must be a list"},
        BadCase{"NoSlides", storyFile().substr(0, storyFile().find("[[slide]]")), "no [[slide]] entries"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(StoryTable, LengthsCountCharactersNotBytes) {
    // 120 accented letters are 240 bytes but fit a reward line.
    std::string accented;
    // A check that counted bytes would see 240 here and refuse the line. The LongReward case holds
    // the other side of the limit with 121 characters.
    for (int i = 0; i < 120; ++i) accented += "é";
    const auto ok = parseStoryTable(storyFile({}, "objective = \"o\"\nreward = \"" + accented + "\"\ndescription = \"d\""), "story.toml");
    EXPECT_TRUE(ok) << ok.error;
}

// The error carries the whole path as it was given, not just the file name.
TEST(StoryTable, AMissingFileIsAClearError) {
    const auto result = loadStoryTable("/nonexistent/story.toml");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("/nonexistent/story.toml: cannot be read"), std::string::npos);
}

} // namespace

#pragma once
// The words and timings around the hunts (content/data/story.toml): each level's briefing (its
// objective and reward line) and its description for the level selection, the tips of the
// loading screens, the slides of "How to hunt", and the lengths of the previews, the cut-scene
// flights and the slide steps.
//
// Reward lines may name the level's numbers: {coins} (the base reward of levels.toml), {head}
// and {body} (the coins per head and body hit); fill them with rewardText().
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct StoryLevel {
    int number = 0;
    std::string objective;   // the briefing's mission text
    std::string reward;      // the briefing's reward line, with {coins}/{head}/{body}
    std::string description; // the level selection's description
};

struct Slide {
    std::string title;
    std::string text;
};

struct StoryTable {
    std::vector<StoryLevel> levels; // indexed by level number, 61 entries
    std::vector<std::string> tips;  // at least one
    std::vector<Slide> slides;      // at least one; slide 0 is the show's title card
    float level1PreviewSeconds = 5;  // LevelPreVIew of level 1
    float seriesPreviewSeconds = 10; // LevelPreviewM2's preview
    float seriesDaylightSeconds = 120; // LevelPreviewM2's countdown beyond the level's own time
    float whiteoutSeconds = 150;      // the snow's weather clock beyond the level's time
    float flightSeconds = 6;          // each level's cut-scene flight
    float slideSeconds = 6;           // the slide show's step
};

struct StoryTableResult {
    std::optional<StoryTable> table;
    std::string error; // names the file, the level or entry, and the field
    explicit operator bool() const { return table.has_value(); }
};

StoryTableResult parseStoryTable(std::string_view text, std::string_view fileName);
StoryTableResult loadStoryTable(const std::filesystem::path& file);

// The data folder's story.toml; a bad file throws std::runtime_error naming the file, the entry
// and the field (scene builders call it before they make anything).
std::shared_ptr<const StoryTable> loadStory();

// The reward line with its numbers filled in.
std::string rewardText(std::string_view line, int coins, int head, int body);

// Longest texts, in characters (code points): what the panels have room for.
constexpr int kMaxObjectiveLength = 200;
constexpr int kMaxRewardLength = 120;
constexpr int kMaxDescriptionLength = 240;
constexpr int kMaxTipLength = 160;
constexpr int kMaxSlideTitleLength = 60;
constexpr int kMaxSlideTextLength = 280;

} // namespace content

namespace content {

// The tips of the data folder's story.toml, read once per folder; empty (with one log line) when
// the file is bad. For the loading screens, which must show even then.
const std::vector<std::string>& loadingTips();

} // namespace content

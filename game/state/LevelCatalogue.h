#pragma once
// The level catalogue: which hunt scene serves each level, the environments with their first and
// last levels and their series, and the kill target of every hunt level. It is the one place the
// game learns these; content fills it from its data file when the game is registered, and every
// behaviour asks it instead of spelling a scene name or a level threshold.
//
// Level numbers: 0 is the tutorial, 1..lastLevel() the hunt levels, numbered without gaps across
// the environments in order. Environment index: the order of the environments (0 forest, 1 snow,
// 2 desert in the shipped game). Series index: the order of the series across all environments
// (two per environment in the shipped game: dinosaurs, then animals).
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct HuntEnvironment {
    std::string name;             // "forest"
    std::string scene;            // the name of the hunt scene that holds its levels
    int firstLevel = 0;           // first hunt level, >= 1
    int lastLevel = 0;            // last hunt level, >= firstLevel
    std::vector<int> seriesFirst; // first level of each series, increasing, the first == firstLevel
    std::vector<int> targets;     // kill target of each level, targets[level - firstLevel], >= 1
};

// What the catalogue is made of; content checks it against its file before it gets here.
struct LevelCatalogueDesc {
    std::vector<HuntEnvironment> environments; // in level order, levels contiguous from 1
    int tutorialEnvironment = 0;               // whose scene also holds the tutorial
};

class LevelCatalogue {
public:
    static constexpr int kTutorialLevel = 0;

    LevelCatalogue() = default; // knows no level: every query answers "none"
    explicit LevelCatalogue(LevelCatalogueDesc desc);

    // The catalogue of the running game (empty until content installs one).
    static const LevelCatalogue& current();
    static void install(LevelCatalogue catalogue);

    bool empty() const { return m_desc.environments.empty(); }
    int lastLevel() const;                 // the highest hunt level; 0 when empty
    bool isHuntLevel(int level) const;     // 1..lastLevel()
    int killTarget(int level) const;       // the level's target; 0 outside the hunt levels

    int environmentCount() const { return static_cast<int>(m_desc.environments.size()); }
    // The environment that holds a level (the tutorial's for level 0); -1 for no level.
    int environmentOf(int level) const;
    int firstLevel(int environment) const; // 0 for no environment
    int lastLevel(int environment) const;  // 0 for no environment
    const std::string& environmentName(int environment) const;
    bool holdsTutorial(int environment) const { return environment == m_desc.tutorialEnvironment && !empty(); }

    // The hunt scene that serves a level (the tutorial's for 0); empty for no level.
    const std::string& sceneOf(int level) const;
    const std::string& sceneOfEnvironment(int environment) const;
    bool isHuntScene(std::string_view sceneName) const;

    int seriesCount() const;
    int seriesOf(int level) const;             // -1 outside the hunt levels
    int firstLevelOfSeries(int series) const;  // 0 for no series
    int lastLevelOfSeries(int series) const;   // 0 for no series
    int environmentOfSeries(int series) const; // -1 for no series

private:
    struct Series {
        int first, last, environment;
    };
    LevelCatalogueDesc m_desc;
    std::vector<Series> m_series;
};

} // namespace game

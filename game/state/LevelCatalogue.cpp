/*
 * Answers level, environment and series queries from one process-wide catalogue that is replaced
 * as a whole. The constructor checks the environments and flattens their series into one list, so
 * a series index runs on across environments. Level queries first find the environment by range
 * and then index into it, while environment and series queries check their index and fall back to
 * 0, -1 or an empty string. That lets a failed lookup feed the next query without a test in
 * between.
 */
#include "game/state/LevelCatalogue.h"

#include <utility>

#include "engine/core/Assert.h"

namespace game {

namespace {
// Queries that return a reference need a string that outlives the call, so every miss shares this
// one.
const std::string kNone;

// A function-local static is built on first use, so the catalogue is ready even if another file's
// static initialiser asks for it.
LevelCatalogue& slot() {
    static LevelCatalogue catalogue;
    return catalogue;
}
} // namespace

// Levels must follow on from one environment to the next: if the first ends at 10, the second must
// start at 11. The lookups below rely on this, and the asserts are the only check made here.
LevelCatalogue::LevelCatalogue(LevelCatalogueDesc desc) : m_desc(std::move(desc)) {
    [[maybe_unused]] int expectedFirst = 1; // checked in debug builds
    for (int e = 0; e < environmentCount(); ++e) {
        const HuntEnvironment& env = m_desc.environments[static_cast<size_t>(e)];
        WS_ASSERT(env.firstLevel == expectedFirst && env.lastLevel >= env.firstLevel &&
                  "environments must hold contiguous levels from 1");
        WS_ASSERT(env.targets.size() == static_cast<size_t>(env.lastLevel - env.firstLevel + 1) &&
                  "one kill target per level");
        WS_ASSERT(!env.seriesFirst.empty() && env.seriesFirst.front() == env.firstLevel && "a series starts the environment");
        for (size_t s = 0; s < env.seriesFirst.size(); ++s) {
            // A series ends just before the next one starts, and the last ends with its
            // environment. For levels 1 to 10 with starts 1 and 6, the series are 1 to 5 and 6 to
            // 10.
            const int last = s + 1 < env.seriesFirst.size() ? env.seriesFirst[s + 1] - 1 : env.lastLevel;
            WS_ASSERT(last >= env.seriesFirst[s] && "series start in increasing order");
            m_series.push_back({env.seriesFirst[s], last, e});
        }
        expectedFirst = env.lastLevel + 1;
    }
    WS_ASSERT((empty() || (m_desc.tutorialEnvironment >= 0 && m_desc.tutorialEnvironment < environmentCount())) &&
              "the tutorial's environment must exist");
}

const LevelCatalogue& LevelCatalogue::current() { return slot(); }

// Don't keep a string reference from a query across this call: the environments that own those
// strings are replaced.
void LevelCatalogue::install(LevelCatalogue catalogue) { slot() = std::move(catalogue); }

int LevelCatalogue::lastLevel() const { return empty() ? 0 : m_desc.environments.back().lastLevel; }

bool LevelCatalogue::isHuntLevel(int level) const { return level >= 1 && level <= lastLevel(); }

int LevelCatalogue::environmentOf(int level) const {
    if (empty()) return -1;
    // Level 0 lies in no environment's range, so it must be answered before the search.
    if (level == kTutorialLevel) return m_desc.tutorialEnvironment;
    for (int e = 0; e < environmentCount(); ++e) {
        const HuntEnvironment& env = m_desc.environments[static_cast<size_t>(e)];
        if (level >= env.firstLevel && level <= env.lastLevel) return e;
    }
    return -1;
}

int LevelCatalogue::killTarget(int level) const {
    if (!isHuntLevel(level)) return 0;
    // The check above rules out the tutorial and unknown levels, so environmentOf can't give -1
    // here. In an environment starting at level 11, level 13 reads targets[2].
    const HuntEnvironment& env = m_desc.environments[static_cast<size_t>(environmentOf(level))];
    return env.targets[static_cast<size_t>(level - env.firstLevel)];
}

int LevelCatalogue::firstLevel(int environment) const {
    return environment >= 0 && environment < environmentCount() ? m_desc.environments[static_cast<size_t>(environment)].firstLevel
                                                                : 0;
}

int LevelCatalogue::lastLevel(int environment) const {
    return environment >= 0 && environment < environmentCount() ? m_desc.environments[static_cast<size_t>(environment)].lastLevel
                                                                : 0;
}

const std::string& LevelCatalogue::environmentName(int environment) const {
    return environment >= 0 && environment < environmentCount() ? m_desc.environments[static_cast<size_t>(environment)].name
                                                                : kNone;
}

const std::string& LevelCatalogue::sceneOfEnvironment(int environment) const {
    return environment >= 0 && environment < environmentCount() ? m_desc.environments[static_cast<size_t>(environment)].scene
                                                                : kNone;
}

// An unknown level becomes environment -1, which ends as the empty string.
const std::string& LevelCatalogue::sceneOf(int level) const { return sceneOfEnvironment(environmentOf(level)); }

bool LevelCatalogue::isHuntScene(std::string_view sceneName) const {
    for (const HuntEnvironment& env : m_desc.environments)
        if (env.scene == sceneName) return true;
    return false;
}

int LevelCatalogue::seriesCount() const { return static_cast<int>(m_series.size()); }

// Unlike environmentOf, this has no case for the tutorial, so level 0 gives -1.
int LevelCatalogue::seriesOf(int level) const {
    for (int s = 0; s < seriesCount(); ++s)
        if (level >= m_series[static_cast<size_t>(s)].first && level <= m_series[static_cast<size_t>(s)].last) return s;
    return -1;
}

int LevelCatalogue::firstLevelOfSeries(int series) const {
    return series >= 0 && series < seriesCount() ? m_series[static_cast<size_t>(series)].first : 0;
}

int LevelCatalogue::lastLevelOfSeries(int series) const {
    return series >= 0 && series < seriesCount() ? m_series[static_cast<size_t>(series)].last : 0;
}

int LevelCatalogue::environmentOfSeries(int series) const {
    return series >= 0 && series < seriesCount() ? m_series[static_cast<size_t>(series)].environment : -1;
}

} // namespace game

/*
 * Turns the catalogue's TOML text into the ordered list of hunting grounds and a parallel list of
 * their layout files, stopping at the first problem. The field helpers either return a checked
 * value or fill a shared error string, which parseLevelCatalogue hands to fail, so a result holds
 * a catalogue or an error but not both. Environments are read in file order because each must
 * start where the previous one ended, and the tutorial is resolved after them because it is given
 * by name. installLevelCatalogue loads first and then passes the catalogue to the game.
 */
#include "content/LevelCatalogueFile.h"

#include <fmt/format.h>
#include <set>

#include "content/LevelTable.h"
#include "content/TableReading.h"
#include "engine/core/Log.h"

namespace content {

namespace {

constexpr int kMaxLevel = 999;
constexpr int kMaxTarget = 50;

LevelCatalogueResult fail(std::string message) { return {std::nullopt, {}, std::move(message)}; }

// A whole number of a table, or an error naming the field.
std::optional<int> integerField(const toml::table& t, const char* field, int low, int high, std::string& error,
                                const std::string& where) {
    const auto value = t[field].value<int64_t>();
    if (!value) {
        error = fmt::format("{}: field \"{}\" is missing or not an integer", where, field);
        return std::nullopt;
    }
    // The range is tested on the 64-bit value, before the cast: 4294967297 would otherwise narrow
    // to 1 and pass as a valid level.
    if (*value < low || *value > high) {
        error = fmt::format("{}: field \"{}\" must be {}..{} (got {})", where, field, low, high, *value);
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::optional<std::string> textField(const toml::table& t, const char* field, std::string& error, const std::string& where) {
    const auto value = t[field].value<std::string>();
    // An empty text counts as missing, so a returned name, scene or layout has at least one
    // character.
    if (!value || value->empty()) {
        error = fmt::format("{}: field \"{}\" is missing or not a text", where, field);
        return std::nullopt;
    }
    return *value;
}

// A list of whole numbers, each within low..high, or an error naming the field.
std::optional<std::vector<int>> integerList(const toml::table& t, const char* field, int low, int high, std::string& error,
                                            const std::string& where) {
    const toml::array* list = t[field].as_array();
    // An empty list is refused too, which is what lets parseLevelCatalogue call front() on the
    // series without a check.
    if (!list || list->empty()) {
        error = fmt::format("{}: field \"{}\" is missing or not a list of integers", where, field);
        return std::nullopt;
    }
    std::vector<int> out;
    for (const toml::node& node : *list) {
        const auto value = node.value<int64_t>();
        // toml++ converts a whole float such as 3.0 to int64_t, so is_integer() is needed to
        // refuse it.
        if (!value || !node.is_integer()) {
            error = fmt::format("{}: field \"{}\" entry {} is not an integer", where, field, out.size() + 1);
            return std::nullopt;
        }
        if (*value < low || *value > high) {
            error = fmt::format("{}: field \"{}\" entry {} must be {}..{} (got {})", where, field, out.size() + 1, low, high,
                                *value);
            return std::nullopt;
        }
        out.push_back(static_cast<int>(*value));
    }
    return out;
}

} // namespace

LevelCatalogueResult parseLevelCatalogue(std::string_view text, std::string_view fileName) {
    std::string error;
    const std::optional<toml::table> parsed = tables::parseToml(text, fileName, error);
    if (!parsed) return fail(error);
    const toml::table& doc = *parsed;
    const toml::array* list = doc["environment"].as_array();
    if (!list || list->empty()) return fail(fmt::format("{}: no [[environment]] entries", fileName));

    game::LevelCatalogueDesc desc;
    std::vector<std::string> layouts;
    std::set<std::string> names, scenes;
    int expectedFirst = 1;
    for (const toml::node& node : *list) {
        const int position = static_cast<int>(desc.environments.size()) + 1;
        const toml::table* t = node.as_table();
        // Messages give the 1-based position until the name has been read, then the name.
        std::string where = fmt::format("{}: environment {}", fileName, position);
        if (!t) return fail(where + ": not a table");
        game::HuntEnvironment env;
        const auto name = textField(*t, "name", error, where);
        if (!name) return fail(error);
        env.name = *name;
        where = fmt::format("{}: environment \"{}\"", fileName, env.name);
        if (!names.insert(env.name).second) return fail(where + ": field \"name\" is listed twice");
        const auto scene = textField(*t, "scene", error, where);
        if (!scene) return fail(error);
        if (!scenes.insert(*scene).second) return fail(fmt::format("{}: field \"scene\" \"{}\" serves two environments", where, *scene));
        env.scene = *scene;
        const auto layout = textField(*t, "layout", error, where);
        if (!layout) return fail(error);
        const auto first = integerField(*t, "first", 1, kMaxLevel, error, where);
        if (!first) return fail(error);
        // Levels run on without gap or overlap, starting at 1: after an environment 1..20 the next
        // has to begin at 21. One ending at 999 can have no successor, since 1000 fails the range
        // of "first".
        if (*first != expectedFirst)
            return fail(fmt::format("{}: field \"first\" must be {}, the level after the previous environment's last (got {})",
                                    where, expectedFirst, *first));
        // With *first as the lower bound, last can't precede it, so the level count below is at
        // least 1.
        const auto last = integerField(*t, "last", *first, kMaxLevel, error, where);
        if (!last) return fail(error);
        env.firstLevel = *first;
        env.lastLevel = *last;
        const auto series = integerList(*t, "series", *first, *last, error, where);
        if (!series) return fail(error);
        if (series->front() != *first)
            return fail(fmt::format("{}: field \"series\" must begin with the first level {} (got {})", where, *first,
                                    series->front()));
        // Strictly increasing, so no duplicates: for levels 1..10, [1, 4, 8] passes, while [1, 4,
        // 4] stops at i = 2 with "entry 3 is 4".
        for (size_t i = 1; i < series->size(); ++i)
            if ((*series)[i] <= (*series)[i - 1])
                return fail(fmt::format("{}: field \"series\" must increase (entry {} is {})", where, i + 1, (*series)[i]));
        env.seriesFirst = *series;
        const auto targets = integerList(*t, "targets", 1, kMaxTarget, error, where);
        if (!targets) return fail(error);
        // Both ends count: 21..40 gives 40 - 21 + 1 = 20 levels, so exactly 20 targets.
        const int levels = *last - *first + 1;
        if (static_cast<int>(targets->size()) != levels)
            return fail(fmt::format("{}: field \"targets\" lists {} targets for the {} levels {}..{}", where, targets->size(),
                                    levels, *first, *last));
        env.targets = *targets;
        expectedFirst = *last + 1;
        desc.environments.push_back(std::move(env));
        // Pushed once per accepted environment, in step with desc.environments, so one index
        // serves both; registerGame relies on this when it pairs layouts[e] with environment e.
        layouts.push_back(*layout);
    }

    const auto tutorial = doc["tutorial"].value<std::string>();
    if (!tutorial) return fail(fmt::format("{}: field \"tutorial\" is missing or not a text", fileName));
    // -1 marks no match. Names are unique by now, so at most one environment can set the index.
    desc.tutorialEnvironment = -1;
    for (size_t e = 0; e < desc.environments.size(); ++e)
        if (desc.environments[e].name == *tutorial) desc.tutorialEnvironment = static_cast<int>(e);
    if (desc.tutorialEnvironment < 0)
        return fail(fmt::format("{}: field \"tutorial\" names \"{}\", which is no environment", fileName, *tutorial));
    return {game::LevelCatalogue(std::move(desc)), std::move(layouts), {}};
}

LevelCatalogueResult loadLevelCatalogue(const std::filesystem::path& file) { return tables::loadTable(file, parseLevelCatalogue); }

LevelCatalogueResult installLevelCatalogue() {
    LevelCatalogueResult result = loadLevelCatalogue(dataFolder() / kCatalogueFile);
    if (!result) {
        engine::logError("level catalogue: {}", result.error);
        return result;
    }
    // The catalogue isn't moved out of result, because the caller goes on reading its environment
    // count from there.
    game::LevelCatalogue::install(*result.catalogue);
    return result;
}

} // namespace content

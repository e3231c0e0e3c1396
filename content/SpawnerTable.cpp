/*
 * Parses the animal spawners of the levels from TOML and lets a caller pick out those of one
 * level. parseSpawnerTable takes each entry in two stages: first the fields one by one, where an
 * absent optional field keeps its default, then the rules that tie fields to the spawner type. The
 * level is read first, so that later messages can name it. The first failure returns an error and
 * no table, even if earlier entries were good.
 */
#include "content/SpawnerTable.h"

#include "content/TableReading.h"

#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <toml++/toml.h>

namespace content {

namespace {

constexpr std::pair<SpawnerType, std::string_view> kTypes[] = {
    {SpawnerType::Smart, "smart"}, {SpawnerType::Points, "points"}, {SpawnerType::Single, "single"}, {SpawnerType::Pack, "pack"}};

struct Reader {
    std::string_view file;
    std::string error;
    // Level 0 means not known yet and is left out: index 2 gives "spawner 3", and with level 7
    // "spawner 3 (level 7)".
    std::string where(int index, int level) const {
        return level > 0 ? fmt::format("{}: spawner {} (level {})", file, index + 1, level) : fmt::format("{}: spawner {}", file, index + 1);
    }
};

std::optional<engine::Vec2> pair(const toml::node* node) {
    const toml::array* a = node ? node->as_array() : nullptr;
    if (!a || a->size() != 2) return std::nullopt;
    const auto x = (*a)[0].value<double>(), y = (*a)[1].value<double>();
    // NaN would slip through the comparison with 400, since such comparisons are false, so
    // finiteness is tested separately. Whole numbers are fine: toml++ converts them, so [10, -25]
    // is accepted.
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y) || std::abs(*x) > 400 || std::abs(*y) > 400) return std::nullopt;
    return engine::Vec2{static_cast<float>(*x), static_cast<float>(*y)};
}

// Narrows the known kinds to those a spawner may create, for both "animal" and "attack": a name
// that animalKindFromName maps to Rex or HerdRunner still yields nullopt.
std::optional<AnimalKind> spawnable(std::string_view name) {
    auto kind = animalKindFromName(name);
    if (!kind || *kind == AnimalKind::Rex || *kind == AnimalKind::HerdRunner) return std::nullopt;
    return kind;
}

} // namespace

// The pointers refer to elements of spawners, in file order, and dangle once the table is
// destroyed or its list reallocates.
std::vector<const SpawnerSpot*> SpawnerTable::inLevel(int level) const {
    std::vector<const SpawnerSpot*> out;
    for (const SpawnerSpot& s : spawners)
        if (s.level == level) out.push_back(&s);
    return out;
}

SpawnerTableResult parseSpawnerTable(std::string_view text, std::string_view fileName) {
    toml::table doc;
    // toml++ reports a syntax error by throwing; it is turned into a result here, so it reaches
    // the caller in the same form as a bad field.
    try {
        doc = toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        return {std::nullopt, fmt::format("{}: line {}: {}", fileName, e.source().begin.line, e.description())};
    }
    SpawnerTable table;
    const toml::array* list = doc["spawner"].as_array();
    if (!list) return {table, {}}; // no spawners anywhere: a valid, quiet table
    for (size_t i = 0; i < list->size(); ++i) {
        const int index = static_cast<int>(i);
        const toml::table* t = (*list)[i].as_table();
        auto fail = [&](int level, std::string_view field, std::string_view why) {
            return SpawnerTableResult{std::nullopt, fmt::format("{}: field \"{}\" {}", Reader{fileName, {}}.where(index, level), field, why)};
        };
        if (!t) return fail(0, "spawner", "must be a table");
        SpawnerSpot s;
        const auto level = (*t)["level"].value<int64_t>();
        if (!level || *level < 1 || *level > 60) return fail(0, "level", "must be a whole number from 1 to 60");
        s.level = static_cast<int>(*level);

        const auto type = (*t)["type"].value<std::string>();
        // s.type holds an enumerator whether or not a name matched, so a separate flag has to
        // tell.
        bool known = false;
        for (auto& [k, name] : kTypes)
            if (type && *type == name) s.type = k, known = true;
        if (!known) return fail(s.level, "type", "must be one of \"smart\", \"points\", \"single\", \"pack\"");

        const auto animal = (*t)["animal"].value<std::string>();
        const auto kind = animal ? spawnable(*animal) : std::nullopt;
        if (!kind) return fail(s.level, "animal", "must be one of \"herd\", \"raptor-walker\", \"raptor\", \"deer\"");
        s.animal = *kind;

        // Absent leaves s.at as it was, which is allowed; present but malformed is an error.
        if (const toml::node* at = t->get("at")) {
            s.at = pair(at);
            if (!s.at) return fail(s.level, "at", "must be [right, forward] in metres, each within 400");
        }
        // True means absent or stored, false means present but invalid. is_integer() refuses 5.0,
        // which value<int64_t>() would convert.
        auto integer = [&](const char* field, int& out, int lo, int hi) -> bool {
            const toml::node* n = t->get(field);
            if (!n) return true;
            const auto v = n->value<int64_t>();
            if (!v || *v < lo || *v > hi || !n->is_integer()) return false;
            out = static_cast<int>(*v);
            return true;
        };
        // Follows the same convention as integer but takes fractions and whole numbers alike, so
        // delay = 5 is read as 5.0.
        auto number = [&](const char* field, float& out, double lo, double hi) -> bool {
            const toml::node* n = t->get(field);
            if (!n) return true;
            const auto v = n->value<double>();
            if (!v || !std::isfinite(*v) || *v < lo || *v > hi) return false;
            out = static_cast<float>(*v);
            return true;
        };
        if (!integer("radius", s.radius, 0, 30)) return fail(s.level, "radius", "must be a whole number from 0 to 30");
        if (!integer("wave", s.wave, 1, 10)) return fail(s.level, "wave", "must be a whole number from 1 to 10");
        if (!integer("total", s.total, 1, 50)) return fail(s.level, "total", "must be a whole number from 1 to 50");
        if (!integer("follow", s.follow, 0, 10)) return fail(s.level, "follow", "must be a whole number from 0 to 10");
        if (!number("delay", s.delay, 0, 120)) return fail(s.level, "delay", "must be seconds from 0 to 120");
        if (!number("check", s.check, 0.1, 60)) return fail(s.level, "check", "must be seconds from 0.1 to 60");

        if (const toml::node* pts = t->get("points")) {
            const toml::array* a = pts->as_array();
            if (!a || a->empty() || a->size() > 20) return fail(s.level, "points", "must be a list of 1 to 20 [right, forward] pairs");
            for (const toml::node& p : *a) {
                auto v = pair(&p);
                if (!v) return fail(s.level, "points", "must be a list of 1 to 20 [right, forward] pairs");
                s.points.push_back(*v);
            }
        }
        // Unlike points, an empty list passes here; whether a pack can do without attackers is
        // decided below.
        if (const toml::node* at = t->get("attack")) {
            const toml::array* a = at->as_array();
            if (!a || a->size() > 10) return fail(s.level, "attack", "must be a list of up to 10 animal kinds");
            for (const toml::node& n : *a) {
                const auto name = n.value<std::string>();
                const auto k = name ? spawnable(*name) : std::nullopt;
                if (!k) return fail(s.level, "attack", "must list only \"herd\", \"raptor-walker\", \"raptor\", \"deer\"");
                s.attack.push_back(*k);
            }
        }
        // These rules need several fields at once, so they wait until the whole entry has been
        // read.
        if (s.type == SpawnerType::Points && s.points.empty()) return fail(s.level, "points", "is required by a points spawner");
        if (s.type == SpawnerType::Pack) {
            if (s.follow + static_cast<int>(s.attack.size()) == 0) return fail(s.level, "follow", "a pack needs followers or attackers");
            // The larger count is needed, not the sum: follow = 3 with two attackers takes 3
            // points, and 2 points would fail.
            if (static_cast<int>(s.points.size()) < std::max(s.follow, static_cast<int>(s.attack.size())))
                return fail(s.level, "points", "a pack needs a point for each follower and for each attacker");
        }
        // Of the four kinds that spawnable lets through, this leaves Herd and RaptorWalker.
        if (s.type == SpawnerType::Smart && (s.animal == AnimalKind::Deer || s.animal == AnimalKind::Raptor))
            return fail(s.level, "animal", "a smart spawner tops up walkers (\"herd\", \"raptor-walker\") only");
        table.spawners.push_back(std::move(s));
    }
    return {table, {}};
}

SpawnerTableResult loadSpawnerTable(const std::filesystem::path& file) { return tables::loadTable(file, parseSpawnerTable); }

} // namespace content

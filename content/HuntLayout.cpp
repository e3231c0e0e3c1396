/*
 * Reads the hunt layout into one slot per level, or returns a message for the first thing wrong.
 * The order of checks matters: the number picks the slot and names the level in errors, then the
 * spawn fixes the frame in which the escape, animals and routes are given, and the escape is read
 * before the herd-runners that need it. Offsets are stored as written, and toWorld is used to test
 * that they land on the ground. At the end every slot must be filled, which lets level() index
 * straight from the number.
 */
#include "content/HuntLayout.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "content/TableReading.h"

#include "game/state/LevelCatalogue.h"

namespace content {

namespace {
// Used in both directions. A kind without a row here is named "?" and cannot be written in a
// layout.
constexpr std::pair<AnimalKind, std::string_view> kKinds[] = {
    {AnimalKind::Deer, "deer"},         {AnimalKind::Raptor, "raptor"},
    {AnimalKind::RaptorWalker, "raptor-walker"}, {AnimalKind::Herd, "herd"},
    {AnimalKind::HerdRunner, "herd-runner"},     {AnimalKind::Rex, "rex"},
};

HuntLayoutResult fail(std::string message) { return {std::nullopt, std::move(message)}; }

// Reads an array of exactly `count` numbers, each within [low, high]; what is wrong otherwise.
std::string numbers(const toml::node* node, size_t count, double low, double high, float* out) {
    // The answer is the tail of a sentence, which callers put after the field's name; an empty one
    // means success.
    if (!node) return "is missing";
    const toml::array* a = node->as_array();
    if (!a || a->size() != count) return fmt::format("must be an array of {} numbers", count);
    for (size_t i = 0; i < count; ++i) {
        double value = 0;
        if (auto why = tables::readNumber(a->get(i), low, high, value); !why.empty())
            return fmt::format("item {} {}", i + 1, why);
        // On a failure further on, earlier items are already written, so callers must look at the
        // returned reason before they use `out`.
        out[i] = static_cast<float>(value);
    }
    return {};
}

// The ground is a square centred on the world's origin, and the vector's y holds the world's z.
// The edge itself counts as on the ground.
bool onTheGround(engine::Vec2 world, float margin = 0) {
    return std::abs(world.x) <= kHuntGroundHalfSize + margin && std::abs(world.y) <= kHuntGroundHalfSize + margin;
}
} // namespace

std::string_view animalKindName(AnimalKind kind) {
    for (auto& [k, name] : kKinds)
        if (k == kind) return name;
    return "?";
}

// The match is exact, so "Deer" is not found.
std::optional<AnimalKind> animalKindFromName(std::string_view name) {
    for (auto& [k, n] : kKinds)
        if (n == name) return k;
    return std::nullopt;
}

engine::Vec2 LevelLayout::toWorld(engine::Vec2 local) const {
    // The spawn's frame: yaw turns forward (+z) towards +x, as a transform's yaw does.
    const float yaw = glm::radians(spawn.z);
    // With a yaw of 90 degrees forward is (1, 0) and right is (0, -1). From a spawn at (100, 50),
    // the offset 2 right and 10 forward gives (110, 48).
    const engine::Vec2 forward{std::sin(yaw), std::cos(yaw)};
    const engine::Vec2 right{std::cos(yaw), -std::sin(yaw)};
    return engine::Vec2{spawn.x, spawn.y} + right * local.x + forward * local.y;
}

const LevelLayout* HuntLayout::level(int number) const {
    if (number < firstLevel || number > lastLevel) return nullptr;
    // With firstLevel 31, level 33 is at index 2. The pointer refers into this layout's own list
    // and is valid only as long as that list is.
    return &levels[static_cast<size_t>(number - firstLevel)];
}

HuntLayoutResult parseHuntLayout(std::string_view text, std::string_view fileName, int firstLevel, int lastLevel) {
    std::string error;
    const std::optional<toml::table> doc = tables::parseToml(text, fileName, error);
    if (!doc) return fail(error);
    const toml::array* list = (*doc)["level"].as_array();
    if (!list) return fail(fmt::format("{}: no [[level]] entries", fileName));

    // Offsets in a spawn's frame: at most the ground's diagonal; the world point is checked after.
    const double reach = 2 * 1.5 * kHuntGroundHalfSize;
    HuntLayout layout;
    layout.firstLevel = firstLevel;
    layout.lastLevel = lastLevel;
    // Both ends are included, hence the + 1: levels 1 to 30 need 30 slots. The caller must not
    // pass a last level below the first.
    layout.levels.resize(static_cast<size_t>(lastLevel - firstLevel + 1));
    std::vector<bool> seen(layout.levels.size(), false);
    int position = 0;
    for (const toml::node& node : *list) {
        ++position;
        const toml::table* entry = node.as_table();
        if (!entry) return fail(fmt::format("{}: entry {} is not a table", fileName, position));
        int64_t number = 0;
        if (auto why = tables::readInteger(entry->get("number"), firstLevel, lastLevel, number); !why.empty())
            return fail(fmt::format("{}: entry {}: field \"number\" {}", fileName, position, why));
        const int n = static_cast<int>(number);
        // Entries may come in any order, as the slot follows from the number. The range given to
        // the read above keeps the index within the list.
        const size_t slot = static_cast<size_t>(n - firstLevel);
        if (seen[slot]) return fail(fmt::format("{}: level {}: listed twice", fileName, n));
        seen[slot] = true;
        LevelLayout& level = layout.levels[slot];
        level.number = n;
        auto bad = [&](std::string_view field, std::string_view why) {
            return fail(fmt::format("{}: level {}: field \"{}\" {}", fileName, n, field, why));
        };
        if (const toml::node* objective = entry->get("objective")) {
            if (auto why = tables::readText(objective, kMaxObjectiveBytes, level.objective); !why.empty())
                return bad("objective", why);
        }

        float spawn[3];
        std::string spawnWhy = numbers(entry->get("spawn"), 3, -360, 360, spawn);
        // The array holds no usable values until all three numbers have been read, so the ground
        // test waits for an empty reason.
        if (spawnWhy.empty() && !onTheGround({spawn[0], spawn[1]}))
            spawnWhy = fmt::format("lies off the ground ({} m either way)", kHuntGroundHalfSize);
        if (!spawnWhy.empty()) return bad("spawn", fmt::format("must be [x, z, yaw in degrees]: {}", spawnWhy));
        // Must be set before the escape and the animals are read, because toWorld works from it.
        level.spawn = {spawn[0], spawn[1], spawn[2]};
        // Optional: without the field the limits keep their defaults. They are read straight into
        // the level, which is harmless on failure since the whole layout is then dropped.
        if (const toml::node* limits = entry->get("limits")) {
            if (auto why = numbers(limits, 4, 0, 180, level.limits.data()); !why.empty())
                return bad("limits", fmt::format("must be four angles 0..180: {}", why));
        }
        if (const toml::node* escape = entry->get("escape")) {
            float e[3];
            std::string why = numbers(escape, 3, -reach, reach, e);
            // A radius of 0 is refused and exactly 100 is accepted.
            if (why.empty() && !(e[2] > 0 && e[2] <= 100)) why = "radius must be above 0 and at most 100";
            // Unlike the spawn, the animals and their route points, the escape may lie past the
            // ground's edge, by up to the margin.
            if (why.empty() && !onTheGround(level.toWorld({e[0], e[1]}), kEscapeBeyondGround))
                why = fmt::format("lies more than {} m off the ground", kEscapeBeyondGround);
            if (!why.empty()) return bad("escape", fmt::format("must be [right, forward, radius]: {}", why));
            level.escape = engine::Vec3{e[0], e[1], e[2]};
        }
        // Having no animals is not an error here; the comparison with the kill target below
        // decides whether that is too few.
        const toml::array* animals = (*entry)["animal"].as_array();
        if (animals && animals->size() > kMaxAnimalsPerLevel)
            return bad("animal", fmt::format("lists {} animals, more than {}", animals->size(), kMaxAnimalsPerLevel));
        if (animals) {
            int index = 0;
            for (const toml::node& a : *animals) {
                ++index;
                const toml::table* t = a.as_table();
                if (!t) return fail(fmt::format("{}: level {}: animal {} is not a table", fileName, n, index));
                auto badAnimal = [&](std::string_view field, std::string_view why) {
                    return fail(fmt::format("{}: level {}: animal {}: field \"{}\" {}", fileName, n, index, field, why));
                };
                AnimalSpot spot;
                const toml::node* kindNode = t->get("kind");
                const auto* kindText = kindNode ? kindNode->as_string() : nullptr;
                const auto kind = kindText ? animalKindFromName(kindText->get()) : std::nullopt;
                // A missing kind, one that is not a string and an unknown name all end here. The
                // quoted text is cut to 40 bytes to keep the message short.
                if (!kind)
                    return badAnimal("kind", fmt::format("is unknown (\"{}\")", kindText ? kindText->get().substr(0, 40) : ""));
                spot.kind = *kind;
                float at[2];
                // The reach is 3 times the ground's half size and the diagonal about 2.83 times,
                // so no spot on the ground is refused by this first test, wherever the spawn is.
                // The world test then does the exact check.
                std::string why = numbers(t->get("at"), 2, -reach, reach, at);
                if (why.empty() && !onTheGround(level.toWorld({at[0], at[1]}))) why = "lies off the ground";
                if (!why.empty()) return badAnimal("at", fmt::format("must be [right, forward]: {}", why));
                spot.at = {at[0], at[1]};
                if (const toml::node* heading = t->get("heading")) {
                    double degrees = 0;
                    if (auto headingWhy = tables::readNumber(heading, -360, 360, degrees); !headingWhy.empty())
                        return badAnimal("heading", headingWhy);
                    spot.heading = static_cast<float>(degrees);
                }
                if (const toml::node* routeNode = t->get("route")) {
                    const toml::array* route = routeNode->as_array();
                    if (!route) return badAnimal("route", "must be an array of [right, forward] points");
                    if (route->size() > kMaxRoutePoints)
                        return badAnimal("route", fmt::format("has {} points, more than {}", route->size(), kMaxRoutePoints));
                    for (const toml::node& p : *route) {
                        float xy[2];
                        std::string pointWhy = numbers(&p, 2, -reach, reach, xy);
                        if (pointWhy.empty() && !onTheGround(level.toWorld({xy[0], xy[1]}))) pointWhy = "lies off the ground";
                        if (!pointWhy.empty())
                            return badAnimal("route", fmt::format("point {} must be [right, forward]: {}",
                                                                  spot.route.size() + 1, pointWhy));
                        // Only good points are stored, so the size plus one is the number of the
                        // point being read: with two stored, a bad third is reported as point 3.
                        spot.route.push_back({xy[0], xy[1]});
                    }
                }
                // An empty route array counts as no route. The other kinds may have a route but do
                // not need one.
                if ((spot.kind == AnimalKind::Herd || spot.kind == AnimalKind::HerdRunner) && spot.route.empty())
                    return badAnimal("route", fmt::format("is needed by a {}", animalKindName(spot.kind)));
                // The missing field belongs to the level and not to the animal, so the message is
                // built without badAnimal.
                if (spot.kind == AnimalKind::HerdRunner && !level.escape)
                    return fail(fmt::format("{}: level {}: field \"escape\" is needed by its herd-runner", fileName, n));
                level.animals.push_back(std::move(spot));
            }
        }
        // The target comes from the catalogue current at this moment, so the same text can pass or
        // fail with another catalogue. With a target of 3, two animals are refused, while four are
        // accepted.
        const int target = game::LevelCatalogue::current().killTarget(n);
        if (static_cast<int>(level.animals.size()) < target)
            return fail(fmt::format("{}: level {}: field \"animal\" lists {} animals, fewer than the target of {}",
                                    fileName, n, level.animals.size(), target));
    }
    // Reports the first gap: for levels 1 to 3 with entries 1 and 3, index 1 is unseen and level 2
    // is named.
    for (size_t i = 0; i < seen.size(); ++i)
        if (!seen[i]) return fail(fmt::format("{}: level {}: missing from the layout", fileName, firstLevel + static_cast<int>(i)));
    return {std::move(layout), {}};
}

HuntLayoutResult loadHuntLayout(const std::filesystem::path& file, int firstLevel, int lastLevel) {
    // The loader's callback takes only the text and the file name, so the lambda carries the level
    // range along.
    return tables::loadTable(file, [&](std::string_view text, std::string_view fileName) {
        return parseHuntLayout(text, fileName, firstLevel, lastLevel);
    });
}

} // namespace content

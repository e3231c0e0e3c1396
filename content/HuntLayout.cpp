#include "content/HuntLayout.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <toml++/toml.h>

#include "game/state/LevelCatalogue.h"

namespace content {

namespace {
constexpr std::pair<AnimalKind, std::string_view> kKinds[] = {
    {AnimalKind::Deer, "deer"},         {AnimalKind::Raptor, "raptor"},
    {AnimalKind::RaptorWalker, "raptor-walker"}, {AnimalKind::Herd, "herd"},
    {AnimalKind::HerdRunner, "herd-runner"},     {AnimalKind::Rex, "rex"},
};

HuntLayoutResult fail(std::string message) { return {std::nullopt, std::move(message)}; }

// Reads an array of `count` numbers; false when the node is not such an array.
bool numbers(const toml::node* node, size_t count, float* out) {
    const toml::array* a = node ? node->as_array() : nullptr;
    if (!a || a->size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        const auto v = (*a)[i].value<double>();
        if (!v || !std::isfinite(*v)) return false;
        out[i] = static_cast<float>(*v);
    }
    return true;
}
} // namespace

std::string_view animalKindName(AnimalKind kind) {
    for (auto& [k, name] : kKinds)
        if (k == kind) return name;
    return "?";
}

std::optional<AnimalKind> animalKindFromName(std::string_view name) {
    for (auto& [k, n] : kKinds)
        if (n == name) return k;
    return std::nullopt;
}

engine::Vec2 LevelLayout::toWorld(engine::Vec2 local) const {
    // The spawn's frame: yaw turns forward (+z) towards +x, as a transform's yaw does.
    const float yaw = glm::radians(spawn.z);
    const engine::Vec2 forward{std::sin(yaw), std::cos(yaw)};
    const engine::Vec2 right{std::cos(yaw), -std::sin(yaw)};
    return engine::Vec2{spawn.x, spawn.y} + right * local.x + forward * local.y;
}

const LevelLayout* HuntLayout::level(int number) const {
    if (number < firstLevel || number > lastLevel) return nullptr;
    return &levels[static_cast<size_t>(number - firstLevel)];
}

HuntLayoutResult parseHuntLayout(std::string_view text, std::string_view fileName, int firstLevel, int lastLevel) {
    toml::table doc;
    try {
        doc = toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        return fail(fmt::format("{}:{}:{}: {}", fileName, e.source().begin.line, e.source().begin.column, e.description()));
    }
    const toml::array* list = doc["level"].as_array();
    if (!list) return fail(fmt::format("{}: no [[level]] entries", fileName));

    HuntLayout layout;
    layout.firstLevel = firstLevel;
    layout.lastLevel = lastLevel;
    layout.levels.resize(static_cast<size_t>(lastLevel - firstLevel + 1));
    std::vector<bool> seen(layout.levels.size(), false);
    for (const toml::node& node : *list) {
        const toml::table* entry = node.as_table();
        if (!entry) return fail(fmt::format("{}: a [[level]] entry is not a table", fileName));
        const auto number = (*entry)["number"].value<int64_t>();
        if (!number) return fail(fmt::format("{}: a level has no integer field \"number\"", fileName));
        const int n = static_cast<int>(*number);
        if (n < firstLevel || n > lastLevel)
            return fail(fmt::format("{}: level {}: field \"number\" must be {}..{}", fileName, n, firstLevel, lastLevel));
        const size_t slot = static_cast<size_t>(n - firstLevel);
        if (seen[slot]) return fail(fmt::format("{}: level {}: listed twice", fileName, n));
        seen[slot] = true;
        LevelLayout& level = layout.levels[slot];
        level.number = n;
        level.objective = (*entry)["objective"].value_or(std::string{});

        float spawn[3];
        if (!numbers((*entry).get("spawn"), 3, spawn))
            return fail(fmt::format("{}: level {}: field \"spawn\" must be [x, z, yaw]", fileName, n));
        level.spawn = {spawn[0], spawn[1], spawn[2]};
        if (const toml::node* limits = (*entry).get("limits")) {
            if (!numbers(limits, 4, level.limits.data()) ||
                std::any_of(level.limits.begin(), level.limits.end(), [](float v) { return v < 0 || v > 180; }))
                return fail(fmt::format("{}: level {}: field \"limits\" must be four angles 0..180", fileName, n));
        }
        if (const toml::node* escape = (*entry).get("escape")) {
            float e[3];
            if (!numbers(escape, 3, e) || e[2] <= 0)
                return fail(fmt::format("{}: level {}: field \"escape\" must be [right, forward, radius > 0]", fileName, n));
            level.escape = engine::Vec3{e[0], e[1], e[2]};
        }
        const toml::array* animals = (*entry)["animal"].as_array();
        if (animals) {
            int index = 0;
            for (const toml::node& a : *animals) {
                ++index;
                const toml::table* t = a.as_table();
                if (!t) return fail(fmt::format("{}: level {}: animal {} is not a table", fileName, n, index));
                AnimalSpot spot;
                const auto kindName = (*t)["kind"].value<std::string>();
                const auto kind = kindName ? animalKindFromName(*kindName) : std::nullopt;
                if (!kind)
                    return fail(fmt::format("{}: level {}: animal {}: field \"kind\" is unknown (\"{}\")", fileName, n,
                                            index, kindName.value_or("")));
                spot.kind = *kind;
                float at[2];
                if (!numbers(t->get("at"), 2, at))
                    return fail(fmt::format("{}: level {}: animal {}: field \"at\" must be [right, forward]", fileName, n, index));
                spot.at = {at[0], at[1]};
                spot.heading = static_cast<float>((*t)["heading"].value_or(0.0));
                if (const toml::array* route = (*t)["route"].as_array()) {
                    for (const toml::node& p : *route) {
                        float xy[2];
                        if (!numbers(&p, 2, xy))
                            return fail(fmt::format("{}: level {}: animal {}: field \"route\" must hold [right, forward] points",
                                                    fileName, n, index));
                        spot.route.push_back({xy[0], xy[1]});
                    }
                }
                if ((spot.kind == AnimalKind::Herd || spot.kind == AnimalKind::HerdRunner) && spot.route.empty())
                    return fail(fmt::format("{}: level {}: animal {}: field \"route\" is needed by a {}", fileName, n,
                                            index, animalKindName(spot.kind)));
                if (spot.kind == AnimalKind::HerdRunner && !level.escape)
                    return fail(fmt::format("{}: level {}: field \"escape\" is needed by its herd-runner", fileName, n));
                level.animals.push_back(std::move(spot));
            }
        }
        const int target = game::LevelCatalogue::current().killTarget(n);
        if (static_cast<int>(level.animals.size()) < target)
            return fail(fmt::format("{}: level {}: field \"animal\" lists {} animals, fewer than the target of {}",
                                    fileName, n, level.animals.size(), target));
    }
    for (size_t i = 0; i < seen.size(); ++i)
        if (!seen[i]) return fail(fmt::format("{}: level {}: missing from the layout", fileName, firstLevel + static_cast<int>(i)));
    return {std::move(layout), {}};
}

HuntLayoutResult loadHuntLayout(const std::filesystem::path& file, int firstLevel, int lastLevel) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(fmt::format("{}: cannot be read", file.string()));
    std::ostringstream text;
    text << in.rdbuf();
    return parseHuntLayout(text.str(), file.string(), firstLevel, lastLevel);
}

} // namespace content

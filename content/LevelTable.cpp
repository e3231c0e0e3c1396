#include "content/LevelTable.h"

#include <fmt/format.h>

#include "content/TableReading.h"

namespace content {

std::vector<float> LevelTable::times() const {
    std::vector<float> out;
    for (const auto& l : levels) out.push_back(l.time);
    return out;
}
std::vector<int> LevelTable::bullets() const {
    std::vector<int> out;
    for (const auto& l : levels) out.push_back(l.bullets);
    return out;
}
std::vector<int> LevelTable::rewards() const {
    std::vector<int> out;
    for (const auto& l : levels) out.push_back(l.reward);
    return out;
}

namespace {
LevelTableResult fail(std::string message) { return {std::nullopt, std::move(message)}; }
} // namespace

LevelTableResult parseLevelTable(std::string_view text, std::string_view fileName) {
    std::string error;
    const std::optional<toml::table> doc = tables::parseToml(text, fileName, error);
    if (!doc) return fail(error);
    const toml::array* list = (*doc)["level"].as_array();
    if (!list) return fail(fmt::format("{}: no [[level]] entries", fileName));

    LevelTable table;
    table.levels.resize(kLevelCount);
    std::vector<bool> seen(kLevelCount, false);
    int position = 0;
    for (const toml::node& node : *list) {
        ++position;
        const toml::table* entry = node.as_table();
        if (!entry) return fail(fmt::format("{}: entry {} is not a table", fileName, position));
        int64_t number = 0;
        if (auto why = tables::readInteger(entry->get("number"), 0, kLevelCount - 1, number); !why.empty())
            return fail(fmt::format("{}: entry {}: field \"number\" {}", fileName, position, why));
        const int n = static_cast<int>(number);
        if (seen[static_cast<size_t>(n)]) return fail(fmt::format("{}: level {}: listed twice", fileName, n));
        seen[static_cast<size_t>(n)] = true;

        // Whole seconds to an hour: a float keeps every such value (a tiny time would round to 0).
        double time = 0;
        int64_t bullets = 0, reward = 0;
        std::string why = tables::readNumber(entry->get("time"), 1, 3600, time);
        const char* field = "time";
        if (why.empty()) {
            why = tables::readInteger(entry->get("bullets"), 1, 1000, bullets);
            field = "bullets";
        }
        if (why.empty()) {
            why = tables::readInteger(entry->get("reward"), 0, 1000000, reward);
            field = "reward";
        }
        if (!why.empty()) return fail(fmt::format("{}: level {}: field \"{}\" {}", fileName, n, field, why));
        table.levels[static_cast<size_t>(n)] = {n, static_cast<float>(time), static_cast<int>(bullets),
                                                static_cast<int>(reward)};
    }
    for (int n = 0; n < kLevelCount; ++n)
        if (!seen[static_cast<size_t>(n)]) return fail(fmt::format("{}: level {}: missing from the table", fileName, n));
    return {std::move(table), {}};
}

LevelTableResult loadLevelTable(const std::filesystem::path& file) {
    std::string error;
    const std::optional<std::string> text = tables::readTableFile(file, error);
    if (!text) return fail(error);
    return parseLevelTable(*text, file.string());
}

} // namespace content

/*
 * Parses the per-level hunt settings from TOML into a table indexed by level number, and offers
 * its columns as plain lists. parseLevelTable sizes the table first, then gives readLevelEntries a
 * callback that range-checks an entry and stores it in its slot. If an error text comes back, the
 * whole table is dropped.
 */
#include "content/LevelTable.h"

#include <fmt/format.h>

#include "content/TableReading.h"

namespace content {

// Position n holds the value of level n, as in levels; an unfilled table gives an empty list.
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

    LevelTable table;
    // The slots must exist before the callback runs, since it assigns by index rather than
    // appending.
    table.levels.resize(kLevelCount);
    error = tables::readLevelEntries(*doc, fileName, kLevelCount, [&](int n, const toml::table& entry) -> std::string {
        // Whole seconds to an hour: a float keeps every such value (a tiny time would round to 0).
        double time = 0;
        int64_t bullets = 0, reward = 0;
        std::string why = tables::readNumber(entry.get("time"), 1, 3600, time);
        const char* field = "time";
        // Once why is set the later reads are skipped, so field still names the culprit: with
        // bullets = 0, reward isn't read and the message says "bullets".
        if (why.empty()) {
            why = tables::readInteger(entry.get("bullets"), 1, 1000, bullets);
            field = "bullets";
        }
        if (why.empty()) {
            why = tables::readInteger(entry.get("reward"), 0, 1000000, reward);
            field = "reward";
        }
        if (!why.empty()) return fmt::format("{}: level {}: field \"{}\" {}", fileName, n, field, why);
        table.levels[static_cast<size_t>(n)] = {n, static_cast<float>(time), static_cast<int>(bullets), static_cast<int>(reward)};
        return {};
    });
    if (!error.empty()) return fail(error);
    return {std::move(table), {}};
}

LevelTableResult loadLevelTable(const std::filesystem::path& file) { return tables::loadTable(file, parseLevelTable); }

} // namespace content

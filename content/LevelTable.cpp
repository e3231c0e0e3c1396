#include "content/LevelTable.h"

#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <toml++/toml.h>
#include <unistd.h>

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
    toml::table doc;
    try {
        doc = toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        return fail(fmt::format("{}:{}:{}: {}", fileName, e.source().begin.line, e.source().begin.column,
                                e.description()));
    }
    const toml::array* list = doc["level"].as_array();
    if (!list) return fail(fmt::format("{}: no [[level]] entries", fileName));

    LevelTable table;
    table.levels.resize(kLevelCount);
    std::vector<bool> seen(kLevelCount, false);
    int position = 0;
    for (const toml::node& node : *list) {
        ++position;
        const toml::table* entry = node.as_table();
        if (!entry) return fail(fmt::format("{}: entry {} is not a table", fileName, position));
        const auto number = (*entry)["number"].value<int64_t>();
        if (!number) return fail(fmt::format("{}: entry {}: field \"number\" is missing or not an integer", fileName, position));
        if (*number < 0 || *number >= kLevelCount)
            return fail(fmt::format("{}: level {}: field \"number\" must be 0..{}", fileName, *number, kLevelCount - 1));
        const int n = static_cast<int>(*number);
        if (seen[static_cast<size_t>(n)]) return fail(fmt::format("{}: level {}: listed twice", fileName, n));
        seen[static_cast<size_t>(n)] = true;

        const auto time = (*entry)["time"].value<double>();
        if (!time) return fail(fmt::format("{}: level {}: field \"time\" is missing or not a number", fileName, n));
        if (!(*time > 0) || *time > 3600)
            return fail(fmt::format("{}: level {}: field \"time\" must be above 0 and at most 3600 (got {})", fileName, n, *time));
        const auto bullets = (*entry)["bullets"].value<int64_t>();
        if (!bullets) return fail(fmt::format("{}: level {}: field \"bullets\" is missing or not an integer", fileName, n));
        if (*bullets < 1 || *bullets > 1000)
            return fail(fmt::format("{}: level {}: field \"bullets\" must be 1..1000 (got {})", fileName, n, *bullets));
        const auto reward = (*entry)["reward"].value<int64_t>();
        if (!reward) return fail(fmt::format("{}: level {}: field \"reward\" is missing or not an integer", fileName, n));
        if (*reward < 0 || *reward > 1000000)
            return fail(fmt::format("{}: level {}: field \"reward\" must be 0..1000000 (got {})", fileName, n, *reward));

        table.levels[static_cast<size_t>(n)] = {n, static_cast<float>(*time), static_cast<int>(*bullets),
                                                static_cast<int>(*reward)};
    }
    for (int n = 0; n < kLevelCount; ++n)
        if (!seen[static_cast<size_t>(n)]) return fail(fmt::format("{}: level {}: missing from the table", fileName, n));
    return {std::move(table), {}};
}

LevelTableResult loadLevelTable(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(fmt::format("{}: cannot be read", file.string()));
    std::ostringstream text;
    text << in.rdbuf();
    return parseLevelTable(text.str(), file.string());
}

namespace {
std::filesystem::path& chosenFolder() {
    static std::filesystem::path folder;
    return folder;
}
} // namespace

void setDataFolder(std::filesystem::path folder) { chosenFolder() = std::move(folder); }

std::filesystem::path dataFolder() {
    if (!chosenFolder().empty()) return chosenFolder();
    // Beside the binary first (an installed game), then the source tree it was built from.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path() / "data";
        if (std::filesystem::exists(beside / "levels.toml", ec)) return beside;
    }
    return WS_CONTENT_DATA_DIR;
}

} // namespace content

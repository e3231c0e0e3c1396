/*
 * Turns the TOML text of briefings, tips, slides and timings into a checked table, and later fills
 * a reward line's placeholders with numbers. Parsing runs through timings, levels, tips and slides
 * in that order and stops at the first problem, so a result holds either a complete table or one
 * message. The two loaders that read the data folder differ on failure: one throws, the other logs
 * and settles for an empty list. The placeholder names accepted while parsing are the ones
 * replaced later, so both places must change together.
 */
#include "content/StoryTable.h"

#include <fmt/format.h>
#include <stdexcept>

#include "content/LevelTable.h"
#include "content/TableReading.h"

namespace content {

namespace {

StoryTableResult fail(std::string message) { return {std::nullopt, std::move(message)}; }

// Characters of a UTF-8 text (toml++ has already refused invalid UTF-8).
int characters(std::string_view text) {
    int count = 0;
    // Counts the bytes that start a character: continuation bytes have the form 10xxxxxx and are
    // skipped. "é" is 0xC3 0xA9; the first byte counts, the second does not, giving 1.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// An error for the first placeholder other than {coins}, {head} and {body}; "" when all are known.
std::string badPlaceholder(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '}') return "a \"}\" with no \"{\"";
        if (line[i] != '{') continue;
        // The search takes the nearest closing brace, so in "{a{coins}" the name is "a{coins",
        // which is refused as unknown.
        const size_t close = line.find('}', i);
        if (close == std::string_view::npos) return "a \"{\" with no \"}\"";
        const std::string_view name = line.substr(i + 1, close - i - 1);
        if (name != "coins" && name != "head" && name != "body")
            return fmt::format("unknown placeholder {{{}}} (known: {{coins}}, {{head}}, {{body}})", name);
        // Jumps to the closing brace, and the loop's ++i then steps past it. Without this the scan
        // would reach that brace and report it as one with no opening.
        i = close;
    }
    return {};
}

// A required text field of `entry`, 1..maxLength characters.
std::optional<std::string> text(const toml::table& entry, std::string_view field, int maxLength, std::string_view where,
                                std::string& error) {
    const auto value = entry[field].value<std::string>();
    if (!value) {
        error = fmt::format("{}: field \"{}\" is missing or not a text", where, field);
        return std::nullopt;
    }
    // The limit counts characters rather than bytes, so accented letters cost a designer no extra
    // room.
    const int length = characters(*value);
    if (length == 0 || length > maxLength) {
        error = fmt::format("{}: field \"{}\" must be 1..{} characters (got {})", where, field, maxLength, length);
        return std::nullopt;
    }
    return value;
}

// An optional number of [section], within min..max; `out` keeps its default when absent.
bool seconds(const toml::table& doc, std::string_view section, std::string_view field, double min, double max, float& out,
             std::string_view fileName, std::string& error) {
    const toml::node_view<const toml::node> node = doc[section][field];
    // A missing section and a missing field both give an empty view here, so either way the
    // default from StoryTable stands.
    if (!node) return true;
    const auto value = node.value<double>();
    // Written as a negated "inside the range" because TOML allows nan, and every comparison with
    // nan is false: this form refuses it, while "below min or above max" would let it through.
    if (!value || !(*value >= min && *value <= max)) {
        error = fmt::format("{}: [{}] field \"{}\" must be a number of {}..{} seconds", fileName, section, field, min, max);
        return false;
    }
    out = static_cast<float>(*value);
    return true;
}

} // namespace

StoryTableResult parseStoryTable(std::string_view source, std::string_view fileName) {
    std::string error;
    const std::optional<toml::table> parsed = tables::parseToml(source, fileName, error);
    if (!parsed) return fail(error);
    const toml::table& doc = *parsed;
    StoryTable table;
    // The chain stops at the first field that fails, so error describes that one and is not
    // overwritten by a later field.
    if (!seconds(doc, "preview", "level1", 1, 30, table.level1PreviewSeconds, fileName, error) ||
        !seconds(doc, "preview", "series", 1, 30, table.seriesPreviewSeconds, fileName, error) ||
        !seconds(doc, "preview", "series_daylight", 0, 900, table.seriesDaylightSeconds, fileName, error) ||
        !seconds(doc, "timer", "whiteout", 0, 900, table.whiteoutSeconds, fileName, error) ||
        !seconds(doc, "cutscene", "flight", 1, 20, table.flightSeconds, fileName, error) ||
        !seconds(doc, "slides", "step", 1, 30, table.slideSeconds, fileName, error))
        return fail(error);

    // ---- levels
    table.levels.resize(kLevelCount);
    // The list already has a slot for each level, so entries may stand in the file in any order.
    // The callback's returned text ends the walk when it is not empty.
    error = tables::readLevelEntries(doc, fileName, kLevelCount, [&](int n, const toml::table& entry) -> std::string {
        const std::string where = fmt::format("{}: level {}", fileName, n);
        std::string why;
        auto objective = text(entry, "objective", kMaxObjectiveLength, where, why);
        if (!objective) return why;
        auto reward = text(entry, "reward", kMaxRewardLength, where, why);
        if (!reward) return why;
        // The reward is checked for placeholders because rewardText() fills it in; braces in the
        // objective or the description are ordinary characters.
        if (const std::string bad = badPlaceholder(*reward); !bad.empty())
            return fmt::format("{}: field \"reward\": {}", where, bad);
        auto description = text(entry, "description", kMaxDescriptionLength, where, why);
        if (!description) return why;
        // The index is in range: readLevelEntries has checked the number against 0..kLevelCount-1,
        // and refused a repeat, before calling this.
        table.levels[static_cast<size_t>(n)] = {n, std::move(*objective), std::move(*reward), std::move(*description)};
        return {};
    });
    // An empty error also means that no level was missing, so no slot is left with its default,
    // empty texts.
    if (!error.empty()) return fail(error);

    // ---- tips
    const toml::array* tips = doc["tips"].as_array();
    if (!tips || tips->empty()) return fail(fmt::format("{}: \"tips\" must be a list of one or more texts", fileName));
    for (size_t i = 0; i < tips->size(); ++i) {
        const auto tip = (*tips)[i].value<std::string>();
        // An entry that is not a text gets length 0 here, so the pointer-like optional is not read
        // when it is empty.
        const int length = tip ? characters(*tip) : 0;
        if (!tip || length == 0 || length > kMaxTipLength)
            return fail(fmt::format("{}: tip {}: must be a text of 1..{} characters", fileName, i + 1, kMaxTipLength));
        table.tips.push_back(*tip);
    }

    // ---- slides
    const toml::array* slides = doc["slide"].as_array();
    if (!slides || slides->empty()) return fail(fmt::format("{}: no [[slide]] entries", fileName));
    int position = 0;
    for (const toml::node& node : *slides) {
        ++position;
        const toml::table* entry = node.as_table();
        const std::string where = fmt::format("{}: slide {}", fileName, position);
        if (!entry) return fail(fmt::format("{}: not a table", where));
        auto title = text(*entry, "title", kMaxSlideTitleLength, where, error);
        if (!title) return fail(error);
        auto body = text(*entry, "text", kMaxSlideTextLength, where, error);
        if (!body) return fail(error);
        table.slides.push_back({std::move(*title), std::move(*body)});
    }
    return {std::move(table), {}};
}

StoryTableResult loadStoryTable(const std::filesystem::path& file) { return tables::loadTable(file, parseStoryTable); }

std::shared_ptr<const StoryTable> loadStory() {
    auto result = loadStoryTable(dataFolder() / "story.toml");
    if (!result) throw std::runtime_error(result.error);
    return std::make_shared<const StoryTable>(std::move(*result.table));
}

// Copies the line and swaps known placeholders for numbers: "Earn {coins}, {head} a head" with
// coins 500 and head 20 becomes "Earn 500, 20 a head".
std::string rewardText(std::string_view line, int coins, int head, int body) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '{') {
            const size_t close = line.find('}', i);
            if (close != std::string_view::npos) {
                const std::string_view name = line.substr(i + 1, close - i - 1);
                const int* value = name == "coins" ? &coins : name == "head" ? &head : name == "body" ? &body : nullptr;
                // An unknown name or an unclosed brace is no error here: the "{" falls through to
                // the plain copy below and the characters after it follow one by one.
                if (value) {
                    out += std::to_string(*value);
                    i = close;
                    continue;
                }
            }
        }
        out += line[i];
    }
    return out;
}

} // namespace content

#include <map>

#include "engine/core/Log.h"

namespace content {

const std::vector<std::string>& loadingTips() {
    // Keyed by folder, so a changed data folder gets its own tips. Map entries stay where they are
    // when others are added, so references returned earlier remain valid.
    static std::map<std::filesystem::path, std::vector<std::string>> byFolder;
    const std::filesystem::path folder = dataFolder();
    auto it = byFolder.find(folder);
    if (it == byFolder.end()) {
        auto result = loadStoryTable(folder / "story.toml");
        if (!result) engine::logError("loading tips: {}", result.error);
        // A failed load is stored as an empty list too. That keeps the log to one line per folder,
        // and also means a file repaired while the program runs is not read again.
        it = byFolder.emplace(folder, result ? std::move(result.table->tips) : std::vector<std::string>{}).first;
    }
    return it->second;
}

} // namespace content

/*
 * Takes a data file from disk to text, from text to a TOML document, and from single nodes to
 * range-checked values. Problems in the data come back as text rather than as exceptions, and the
 * value readers write their output only on success, so a caller's default survives a failure. The
 * level walk uses the integer reader for each entry's number before it hands the entry to the
 * caller.
 */
#include "content/TableReading.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Files.h"

namespace content::tables {

std::optional<std::string> readTableFile(const std::filesystem::path& file, std::string& error) {
    // Through the engine's reader: on a phone the tables sit in the app's package.
    engine::FileRead read = engine::readWholeFile(file, kMaxTableBytes);
    if (!read) error = std::move(read.error);
    return std::move(read.bytes);
}

std::optional<toml::table> parseToml(std::string_view text, std::string_view fileName, std::string& error) {
    // A parse_error is itself a std::exception, so its handler must come first; otherwise syntax
    // errors would lose their line and column.
    try {
        return toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        error = fmt::format("{}:{}:{}: {}", fileName, e.source().begin.line, e.source().begin.column, e.description());
    } catch (const std::exception& e) {
        error = fmt::format("{}: cannot be parsed ({})", fileName, e.what());
    }
    return std::nullopt;
}

std::string readLevelEntries(const toml::table& doc, std::string_view fileName, int levelCount,
                             const std::function<std::string(int number, const toml::table& entry)>& each) {
    const toml::array* list = doc["level"].as_array();
    if (!list) return fmt::format("{}: no [[level]] entries", fileName);
    // The clamp keeps a negative count from turning into a huge size. One flag per level serves
    // both the duplicate check and the final search for gaps.
    std::vector<bool> seen(static_cast<size_t>(std::max(levelCount, 0)), false);
    int position = 0;
    for (const toml::node& node : *list) {
        ++position;
        const toml::table* entry = node.as_table();
        if (!entry) return fmt::format("{}: entry {} is not a table", fileName, position);
        std::int64_t number = 0;
        // A missing "number" arrives as a null node, which readInteger reports. The range check
        // must precede the cast and the indexing below: with 61 levels it admits 0..60.
        if (auto why = readInteger(entry->get("number"), 0, levelCount - 1, number); !why.empty())
            return fmt::format("{}: entry {}: field \"number\" {}", fileName, position, why);
        const int n = static_cast<int>(number);
        // Tested before the callback runs, so a repeated level cannot overwrite what the first
        // entry stored.
        if (seen[static_cast<size_t>(n)]) return fmt::format("{}: level {}: listed twice", fileName, n);
        seen[static_cast<size_t>(n)] = true;
        if (std::string why = each(n, *entry); !why.empty()) return why;
    }
    // Reports the lowest gap: with five levels and entries 4, 0, 1 and 2, the message names level
    // 3.
    for (int n = 0; n < levelCount; ++n)
        if (!seen[static_cast<size_t>(n)]) return fmt::format("{}: level {}: missing from the table", fileName, n);
    return {};
}

std::string readNumber(const toml::node* node, double low, double high, double& out) {
    if (!node) return "is missing";
    double value = 0;
    if (const auto* integer = node->as_integer()) {
        value = static_cast<double>(integer->get());
    } else if (const auto* floating = node->as_floating_point()) {
        value = floating->get();
    } else {
        return "must be a number";
    }
    // The finite test is needed for nan, which is neither below low nor above high and would
    // otherwise pass.
    if (!std::isfinite(value) || value < low || value > high) return fmt::format("must be {}..{} (got {})", low, high, value);
    out = value;
    return {};
}

std::string readInteger(const toml::node* node, std::int64_t low, std::int64_t high, std::int64_t& out) {
    if (!node) return "is missing";
    const auto* integer = node->as_integer();
    if (!integer) {
        // A float gets its own message, since a designer who wrote 5.0 would be puzzled to read
        // that it is not an integer.
        if (const auto* floating = node->as_floating_point())
            return fmt::format("must be a whole number written without a point (got {})", floating->get());
        return "must be an integer";
    }
    const std::int64_t value = integer->get();
    if (value < low || value > high) return fmt::format("must be {}..{} (got {})", low, high, value);
    out = value;
    return {};
}

std::string readText(const toml::node* node, std::size_t maxBytes, std::string& out) {
    if (!node) return "is missing";
    const auto* text = node->as_string();
    if (!text) return "must be a text";
    // Measured in bytes, so "é" counts as two. An empty text is accepted.
    if (text->get().size() > maxBytes) return fmt::format("is longer than {} bytes", maxBytes);
    out = text->get();
    return {};
}

} // namespace content::tables

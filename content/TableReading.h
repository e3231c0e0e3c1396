#pragma once
// Reading the designer's data files (TOML): the file itself, the parse, and every number with its
// range. Each reader returns an empty string when all is well, or what is wrong, worded to follow
// "<file>: level 3: field \"time\" ".
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <toml++/toml.h>

namespace content::tables {

// No table of ours comes near this: a bigger file is refused before it is read.
inline constexpr std::uintmax_t kMaxTableBytes = 4u << 20;

// The whole text of a data file; nullopt with "<file>: cannot be read (why)" for a missing or
// unreadable file, a folder, or a file above kMaxTableBytes.
std::optional<std::string> readTableFile(const std::filesystem::path& file, std::string& error);

// Parses TOML; nullopt with "<file>:<line>:<column>: why" on a syntax error, or "<file>: cannot be
// parsed (why)" when the parser itself failed.
std::optional<toml::table> parseToml(std::string_view text, std::string_view fileName, std::string& error);

// Reads `file` and hands its text to `parse(text, fileName)`. Its result type (a table reader's
// result) is default-constructible with a text `error`; a file that cannot be read gives a default
// result with readTableFile's error.
template <class Parse>
auto loadTable(const std::filesystem::path& file, Parse&& parse) {
    using Result = std::invoke_result_t<Parse, std::string_view, std::string_view>;
    std::string error;
    const std::optional<std::string> text = readTableFile(file, error);
    if (!text) {
        Result failed{};
        failed.error = std::move(error);
        return failed;
    }
    const std::string fileName = file.string();
    return std::invoke(parse, std::string_view(*text), std::string_view(fileName));
}

// Walks the [[level]] entries of a table that lists every level 0..levelCount-1 exactly once, each
// entry a table with an integer "number". `each(number, entry)` reads one entry in file order and
// returns "" or its error, which ends the walk. Returns "" when all is well, else one of
// "<file>: no [[level]] entries", "<file>: entry 4 is not a table", "<file>: entry 4: field
// \"number\" must be 0..60 (got 61)", "<file>: level 3: listed twice", "<file>: level 3: missing
// from the table", or what `each` returned.
std::string readLevelEntries(const toml::table& doc, std::string_view fileName, int levelCount,
                             const std::function<std::string(int number, const toml::table& entry)>& each);

// A number (an integer or a float in the file), finite, within [low, high]. The range should lie
// within what a float holds when the value becomes one.
std::string readNumber(const toml::node* node, double low, double high, double& out);
// An integer (a float such as 5.0 is refused), within [low, high].
std::string readInteger(const toml::node* node, std::int64_t low, std::int64_t high, std::int64_t& out);
// A text of at most `maxBytes` bytes.
std::string readText(const toml::node* node, std::size_t maxBytes, std::string& out);

} // namespace content::tables

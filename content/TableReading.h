#pragma once
// Reading the designer's data files (TOML): the file itself, the parse, and every number with its
// range. Each reader returns an empty string when all is well, or what is wrong, worded to follow
// "<file>: level 3: field \"time\" ".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// A number (an integer or a float in the file), finite, within [low, high]. The range should lie
// within what a float holds when the value becomes one.
std::string readNumber(const toml::node* node, double low, double high, double& out);
// An integer (a float such as 5.0 is refused), within [low, high].
std::string readInteger(const toml::node* node, std::int64_t low, std::int64_t high, std::int64_t& out);
// A text of at most `maxBytes` bytes.
std::string readText(const toml::node* node, std::size_t maxBytes, std::string& out);

} // namespace content::tables

#pragma once
// What the programs' command lines (the game's and the headless runner's) share on top of CLI11:
// a check for files to write, and one ending of a parse in --help or a usage error.
#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>

namespace engine::cli {

// A file to write whose folder must already exist: a program never makes folders it was not
// asked for.
CLI::Validator fileInExistingFolder();

// How a command line that did not parse into options ends.
struct Stop {
    int exitCode = 0;    // 0 after --help, 2 for a usage error
    std::string message; // the help (for stdout) or the error with the usage (for stderr)
};

// Parses `argv` with `app`, then runs `check` (which may throw CLI::ValidationError for rules
// across options). Empty when the options are good; otherwise how the program stops.
std::optional<Stop> parse(CLI::App& app, int argc, const char* const* argv, const std::function<void()>& check = {});

} // namespace engine::cli

#pragma once
// The command line of `wildscope-sim`, parsed with CLI11: one mode at a time, every number with
// its range, a usage error for anything else.
#include <filesystem>
#include <optional>
#include <string>

namespace sim {

struct Options {
    std::string scene{}; // the hunt scene of --level when not given
    int level = 1;       // the running level in every mode (--play: the first level played)
    std::optional<int> to{};
    int frames = 600;
    bool play = false;
    bool benchFrame = false;
    bool benchLoad = false;
    std::string screenshot{};
    int animals = 0;
    std::optional<std::filesystem::path> contentFolder{};
};

struct ParsedOptions {
    std::optional<Options> options; // empty: print `message` and exit with `exitCode`
    int exitCode = 0;               // 0 after --help, 2 for a usage error
    std::string message;
};

// Level numbers run 0..`lastLevel`.
ParsedOptions parseOptions(int argc, const char* const* argv, int lastLevel = 60);

} // namespace sim

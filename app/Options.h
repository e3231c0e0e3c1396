#pragma once
// The command line of `wildscope`, parsed with CLI11: every number has a range, a bad line is a
// usage error, and --help lists the options, the desktop controls and where saves go.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    std::string scene{};
    std::optional<std::filesystem::path> screenshot{};
    int frames = 90;
    int width = 1280;
    int height = 720;
    int quality = -1;
    bool fullscreen = false;
    bool gles = false;
    std::uint64_t seed = 0; // 0: from the clock (play); captures use 1
    std::optional<std::filesystem::path> dataFolder{};
    std::optional<std::filesystem::path> contentFolder{};
    std::vector<std::string> taps{};
};

struct ParsedOptions {
    std::optional<Options> options; // empty: print `message` and exit with `exitCode`
    int exitCode = 0;               // 0 after --help, 2 for a usage error
    std::string message;            // the help (for stdout) or the error with the usage (for stderr)
};

// `glesByDefault`: the build draws through OpenGL ES unless told otherwise.
ParsedOptions parseOptions(int argc, const char* const* argv, bool glesByDefault = false);

} // namespace app

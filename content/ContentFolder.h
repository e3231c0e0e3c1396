#pragma once
// Where the game's data files (levels.toml, rifles.toml, the hunt layouts, ...) are read from.
//
// Looked for in this order, the first folder holding levels.toml wins:
//   1. the folder given on the command line (--content DIR),
//   2. the environment variable WILDSCOPE_CONTENT,
//   3. data/ beside the executable (an unpacked or installed game),
//   4. the install prefix's share/wildscope (<executable>/../share/wildscope, then the prefix the
//      build was configured with),
//   5. for an executable inside the build tree it was built in: the source tree's content/data.
// The mobile build looks, after 1 and 2, in the app's packaged assets (data/, opened through the
// platform's file reader) and never asks for the executable's path.
// A folder named by 1 or 2 that does not hold the data is an error (nothing further is tried).
// The folder used is logged once, and so is the error when none holds the data.
#include <filesystem>
#include <optional>
#include <string>

namespace content {

struct ContentFolderSearch {
    std::optional<std::filesystem::path> commandLine{}; // --content DIR
    // The value of WILDSCOPE_CONTENT; unset: read from the environment. Empty counts as not set.
    std::optional<std::string> environment{};
    std::filesystem::path executable{}; // empty: this process's executable
    // The build tree and the source data folder of rule 5; empty: the ones this build was made in.
    std::filesystem::path buildTree{};
    std::filesystem::path sourceData{};
    std::filesystem::path installData{}; // the configured prefix's share/wildscope; empty: this build's
};

struct ContentFolderFound {
    std::filesystem::path folder{}; // empty when none holds the data
    std::string source{};           // which rule found it ("--content", "WILDSCOPE_CONTENT", ...)
    std::string error{};            // why none was found, naming every place looked at
    explicit operator bool() const { return !folder.empty(); }
};

ContentFolderFound findContentFolder(const ContentFolderSearch& search = {});

// Finds the folder, logs it (or the error), and makes it the data folder the tables are read from.
// False when none holds the data: the caller should stop with the logged error.
bool useContentFolder(const ContentFolderSearch& search = {});

} // namespace content

/*
 * Decides which one folder the game's tables are read from and keeps that choice for the whole
 * process. A search first honours an explicit choice, then walks a list of candidate places and
 * takes the first that holds the marker file. useContentFolder and setDataFolder store their
 * folder in one shared path; dataFolder prefers that path and falls back to a single search of its
 * own when it is empty.
 */
#include "content/ContentFolder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "content/LevelTable.h"
#include "engine/core/Log.h"
#include "engine/core/Files.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// The file whose presence marks a data folder.
constexpr const char* kMarker = "levels.toml";

// Only the marker is tested; the other tables in the folder are not looked for.
bool holdsData(const fs::path& folder) {
    // Through the engine's reader, which on a phone also sees the app's packaged assets.
    return engine::isReadableFile(folder / kMarker);
}

// True when `path` lies inside `tree` (both made absolute and normal).
bool isInside(const fs::path& path, const fs::path& tree) {
    // An empty tree has no components, so the comparison below would match at once and put every
    // path inside it.
    if (tree.empty()) return false;
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    const fs::path t = fs::weakly_canonical(tree, ec);
    // Compares whole path components, not characters: /src/build-2/game is not inside /src/build,
    // because "build-2" differs from "build". A path equal to the tree counts as inside.
    const auto [mismatch, rest] = std::mismatch(t.begin(), t.end(), p.begin(), p.end());
    (void)rest;
    return mismatch == t.end();
}

fs::path& chosenFolder() {
    static fs::path folder;
    return folder;
}

} // namespace

ContentFolderFound findContentFolder(const ContentFolderSearch& search) {
    ContentFolderFound found;
    // Fills `found` for a folder named outright. On failure the folder stays empty, so the result
    // tests false, and the callers return it at once instead of trying the other places.
    auto explicitChoice = [&](const fs::path& folder, const char* source) {
        if (holdsData(folder)) {
            found.folder = folder;
            found.source = source;
        } else {
            found.error = fmt::format("the content folder {} given by {} does not hold {}", folder.string(), source,
                                      kMarker);
        }
        return found;
    };
    if (search.commandLine && !search.commandLine->empty()) return explicitChoice(*search.commandLine, "--content");
    std::string environment;
    // A value set by the caller, even an empty one, keeps the process's real environment out of
    // the search.
    if (search.environment) {
        environment = *search.environment;
    } else if (const char* value = std::getenv("WILDSCOPE_CONTENT")) {
        environment = value;
    }
    if (!environment.empty()) return explicitChoice(environment, "WILDSCOPE_CONTENT");

    // A failed symlink read is not reported: the executable stays empty and the places that depend
    // on it are left out.
    std::error_code ec;
    fs::path executable = search.executable;
#if !defined(WS_MOBILE)
    // A phone has no executable file to look beside (and no /proc to ask): its data is packaged.
    if (executable.empty()) executable = fs::read_symlink("/proc/self/exe", ec);
#endif
    const fs::path sourceData = search.sourceData.empty() ? fs::path(WS_CONTENT_DATA_DIR) : search.sourceData;
    const fs::path buildTree = search.buildTree.empty() ? fs::path(WS_BUILD_TREE_DIR) : search.buildTree;
    const fs::path installData = search.installData.empty() ? fs::path(WS_INSTALL_DATA_DIR) : search.installData;

    std::vector<std::pair<fs::path, std::string>> places;
#if defined(WS_MOBILE)
    // The tables travel in the app's package as data/..., which the platform's reader opens.
    places.emplace_back(fs::path("data"), "the app's assets");
#endif
    if (!executable.empty()) {
        // For /opt/ws/bin/game these are /opt/ws/bin/data and then /opt/ws/share/wildscope.
        const fs::path bin = executable.parent_path();
        places.emplace_back(bin / "data", "beside the executable");
        places.emplace_back((bin.parent_path() / "share" / "wildscope").lexically_normal(), "the install prefix");
    }
    places.emplace_back(installData, "the configured install prefix");
    if (!executable.empty() && isInside(executable, buildTree)) places.emplace_back(sourceData, "the source tree of this build");
    std::string looked;
    for (const auto& [folder, source] : places) {
        if (holdsData(folder)) {
            found.folder = folder;
            found.source = source;
            return found;
        }
        looked += fmt::format("{}{} ({})", looked.empty() ? "" : ", ", folder.string(), source);
    }
    found.error = fmt::format("no content folder holds {}: looked at {}; name one with --content DIR or "
                              "WILDSCOPE_CONTENT",
                              kMarker, looked);
    return found;
}

bool useContentFolder(const ContentFolderSearch& search) {
    const ContentFolderFound found = findContentFolder(search);
    if (!found) {
        engine::logError("content: {}", found.error);
        return false;
    }
    engine::logInfo("content: data from {} ({})", found.folder.string(), found.source);
    // Reached only on success, so a failed call leaves an earlier choice in place.
    chosenFolder() = found.folder;
    return true;
}

// Neither checks for the marker nor logs. An empty path clears the choice, and dataFolder goes
// back to its own search.
void setDataFolder(std::filesystem::path folder) { chosenFolder() = std::move(folder); }

std::filesystem::path dataFolder() {
    if (!chosenFolder().empty()) return chosenFolder();
    // Nobody chose (a test, a tool): search once, by the same rules and with the same log line.
    static const fs::path searched = [] {
        // A failed search is kept too: later calls return the same empty path without searching or
        // logging again, until a folder is chosen.
        const ContentFolderFound found = findContentFolder();
        if (found) {
            engine::logInfo("content: data from {} ({})", found.folder.string(), found.source);
        } else {
            engine::logError("content: {}", found.error);
        }
        return found.folder;
    }();
    return searched;
}

} // namespace content

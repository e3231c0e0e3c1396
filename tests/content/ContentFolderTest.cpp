// Where the game's data is found: --content, WILDSCOPE_CONTENT, data/ beside the executable, the
// install prefix, and the source tree only for an executable inside its own build tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/TestFolder.h"
#include "content/ContentFolder.h"
#include "content/LevelTable.h"
#include "engine/core/Files.h"

using namespace content;

namespace {

namespace fs = std::filesystem;

// Lays out on disk one folder for each place the search can look. A folder counts as game data
// when it holds levels.toml, so "empty" and "build/app" are made without one.
class ContentFolderTest : public ::testing::Test {
protected:
    ContentFolderTest() : root(testing_support::testFolder("ws-content")) {
        // Clears what an earlier run may have left behind if it ended before its destructor ran; a
        // stale levels.toml would change which folder wins.
        testing_support::removeTestFolder(root);
        for (const char* folder : {"given", "env", "prefix/bin/data", "prefix/share/wildscope", "configured", "build/app",
                                   "source", "empty"})
            fs::create_directories(root / folder);
        for (const char* folder : {"given", "env", "prefix/bin/data", "prefix/share/wildscope", "configured", "source"})
            std::ofstream(root / folder / "levels.toml") << "# levels\n";
    }
    ~ContentFolderTest() override { testing_support::removeTestFolder(root); }

    // The common starting point: an executable in the install prefix and no command line folder.
    // Each test changes only the fields it is about. The executable is just a path here; no file
    // is made at it.
    ContentFolderSearch search() const {
        return {.environment = std::string(), .executable = root / "prefix/bin/wildscope", .buildTree = root / "build",
                .sourceData = root / "source", .installData = root / "configured"};
    }
    fs::path root;
};

// Starts with all the places filled and takes away the current winner step by step, so each check
// shows which place comes next.
TEST_F(ContentFolderTest, IsFoundInItsOrder) {
    ContentFolderSearch s = search();
    s.commandLine = root / "given";
    s.environment = (root / "env").string();
    EXPECT_EQ(findContentFolder(s).folder, root / "given");
    EXPECT_EQ(findContentFolder(s).source, "--content");
    s.commandLine.reset();
    EXPECT_EQ(findContentFolder(s).folder, root / "env");
    EXPECT_EQ(findContentFolder(s).source, "WILDSCOPE_CONTENT");
    s.environment = std::string();
    EXPECT_EQ(findContentFolder(s).folder, root / "prefix/bin/data");
    // Only levels.toml goes and the folder stays, which shows that a folder without the file is
    // passed over here.
    fs::remove(root / "prefix/bin/data/levels.toml");
    EXPECT_EQ(findContentFolder(s).folder, root / "prefix/share/wildscope");
    fs::remove(root / "prefix/share/wildscope/levels.toml");
    EXPECT_EQ(findContentFolder(s).folder, root / "configured");
}

TEST_F(ContentFolderTest, TheSourceTreeServesOnlyAnExecutableInsideItsBuildTree) {
    fs::remove(root / "prefix/bin/data/levels.toml");
    fs::remove(root / "prefix/share/wildscope/levels.toml");
    fs::remove(root / "configured/levels.toml");
    ContentFolderSearch s = search();
    const ContentFolderFound installed = findContentFolder(s);
    EXPECT_FALSE(installed) << "an installed game never falls back to the source tree";
    // The message has to list the places that were tried, so that a player can see where the data
    // may go.
    for (const char* place : {"prefix/bin/data", "prefix/share/wildscope", "configured", "--content"})
        EXPECT_NE(installed.error.find(place), std::string::npos) << installed.error;
    // The same search with the executable under root/build, which is the buildTree of search();
    // this alone makes the source tree eligible.
    s.executable = root / "build/app/wildscope";
    const ContentFolderFound developer = findContentFolder(s);
    EXPECT_EQ(developer.folder, root / "source");
    EXPECT_EQ(developer.source, "the source tree of this build");
}

// The prefix folders still hold good data here, so a search that skipped the bad named folder
// would succeed and fail the test.
TEST_F(ContentFolderTest, ANamedFolderWithoutTheDataIsAnErrorNotASkip) {
    ContentFolderSearch s = search();
    s.commandLine = root / "empty";
    ContentFolderFound found = findContentFolder(s);
    EXPECT_FALSE(found);
    EXPECT_NE(found.error.find((root / "empty").string()), std::string::npos) << found.error;
    EXPECT_NE(found.error.find("--content"), std::string::npos) << found.error;
    s.commandLine.reset();
    // This folder does not exist at all, while "empty" above exists without the file; both must be
    // refused, each naming the setting it came from.
    s.environment = (root / "missing").string();
    found = findContentFolder(s);
    EXPECT_FALSE(found);
    EXPECT_NE(found.error.find("WILDSCOPE_CONTENT"), std::string::npos) << found.error;
}

} // namespace

// On a phone the tables live in the app's package and only the platform's reader can open them:
// every table read goes through the engine's reader, and the mobile build looks for the data in
// the packaged assets (data/...) without asking for an executable path.
TEST_F(ContentFolderTest, TablesAreReadThroughTheInstalledReaderAsFromAPackage) {
    // Taken before the reader is replaced, so that it is the real folder on disk that the fake
    // package reads from.
    const fs::path shipped = dataFolder();
    std::vector<std::string> asked;
    // A package in memory: data/<name> holds the shipped file of that name.
    auto packaged = [&](const fs::path& file) -> std::optional<fs::path> {
        // The first part of the path must be "data": data/levels.toml becomes levels.toml in the
        // shipped folder, while an absolute path or a bare levels.toml is not in the package.
        auto it = file.begin();
        if (it == file.end() || *it != "data") return std::nullopt;
        return shipped / file.filename();
    };
    // The reader is shared by the whole process and these lambdas hold references to locals of
    // this test, so it must be put back before the test returns. The checks below are EXPECTs,
    // which do not return early, so the reset at the end is reached when one fails.
    engine::setFileReader({.read =
                               [&](const fs::path& file, std::uintmax_t cap) {
                                   asked.push_back(file.string());
                                   const auto real = packaged(file);
                                   return real ? engine::readFromFileSystem(*real, cap)
                                               : engine::FileRead{std::nullopt, file.string() + ": cannot be read"};
                               },
                           .exists = [&](const fs::path& file) { return packaged(file).has_value(); }});
    const auto table = loadLevelTable(fs::path("data") / "levels.toml");
    EXPECT_TRUE(table.table.has_value()) << table.error;
    // Exactly one read, with the path as it was given: the loader neither tried another place nor
    // made the path absolute.
    EXPECT_EQ(asked, std::vector<std::string>{"data/levels.toml"});
#if defined(WS_MOBILE)
    ContentFolderSearch s = search();
    s.executable.clear();
    const ContentFolderFound found = findContentFolder(s);
    EXPECT_EQ(found.folder, fs::path("data"));
    EXPECT_EQ(found.source, "the app's assets");
#endif
    engine::setFileReader({});
}

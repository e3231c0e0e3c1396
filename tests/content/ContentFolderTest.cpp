// Where the game's data is found: --content, WILDSCOPE_CONTENT, data/ beside the executable, the
// install prefix, and the source tree only for an executable inside its own build tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "content/ContentFolder.h"

using namespace content;

namespace {

namespace fs = std::filesystem;

class ContentFolderTest : public ::testing::Test {
protected:
    ContentFolderTest() : root(fs::temp_directory_path() / ("ws-content-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        for (const char* folder : {"given", "env", "prefix/bin/data", "prefix/share/wildscope", "configured", "build/app",
                                   "source", "empty"})
            fs::create_directories(root / folder);
        for (const char* folder : {"given", "env", "prefix/bin/data", "prefix/share/wildscope", "configured", "source"})
            std::ofstream(root / folder / "levels.toml") << "# levels\n";
    }
    ~ContentFolderTest() override { fs::remove_all(root); }

    ContentFolderSearch search() const {
        return {.environment = std::string(), .executable = root / "prefix/bin/wildscope", .buildTree = root / "build",
                .sourceData = root / "source", .installData = root / "configured"};
    }
    fs::path root;
};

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
    for (const char* place : {"prefix/bin/data", "prefix/share/wildscope", "configured", "--content"})
        EXPECT_NE(installed.error.find(place), std::string::npos) << installed.error;
    s.executable = root / "build/app/wildscope";
    const ContentFolderFound developer = findContentFolder(s);
    EXPECT_EQ(developer.folder, root / "source");
    EXPECT_EQ(developer.source, "the source tree of this build");
}

TEST_F(ContentFolderTest, ANamedFolderWithoutTheDataIsAnErrorNotASkip) {
    ContentFolderSearch s = search();
    s.commandLine = root / "empty";
    ContentFolderFound found = findContentFolder(s);
    EXPECT_FALSE(found);
    EXPECT_NE(found.error.find((root / "empty").string()), std::string::npos) << found.error;
    EXPECT_NE(found.error.find("--content"), std::string::npos) << found.error;
    s.commandLine.reset();
    s.environment = (root / "missing").string();
    found = findContentFolder(s);
    EXPECT_FALSE(found);
    EXPECT_NE(found.error.find("WILDSCOPE_CONTENT"), std::string::npos) << found.error;
}

} // namespace

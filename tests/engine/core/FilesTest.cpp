// The data file reader: what the file system's reader refuses, and that an installed reader (the
// phone's, reading packaged assets) serves every read until it is taken away.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TestFolder.h"
#include "engine/core/Files.h"

namespace {
using namespace engine;
namespace fs = std::filesystem;

// Gives each test an empty folder and checks readWholeFile and isReadableFile, first against the
// file system and then through an installed reader. The reader set by setFileReader applies to
// every later call, so TearDown resets it to keep one test from serving files to the next. A read
// returns either bytes or an error text.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing_support::testFolder("ws-files");
        // Clears what a run that ended before TearDown may have left behind.
        testing_support::removeTestFolder(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        setFileReader({});
        testing_support::removeTestFolder(folder);
    }
    fs::path write(const char* name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the file is complete when
        // its path is returned. Binary mode keeps a newline as one byte on every platform.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    }
    fs::path folder;
};

TEST_F(FilesTest, TheFileSystemReaderReadsFilesAndRefusesTheRest) {
    const fs::path table = write("levels.toml", "time = 60\n");
    const FileRead ok = readWholeFile(table, 1024);
    ASSERT_TRUE(ok) << ok.error;
    EXPECT_EQ(*ok.bytes, "time = 60\n");
    EXPECT_TRUE(isReadableFile(table));

    struct Case {
        fs::path file;
        std::uintmax_t cap;
        const char* why;
    };
    // The table holds 10 bytes, so a cap of 4 refuses it even though the file itself is fine. Each
    // error must name both the reason and the path.
    for (const Case& c : {Case{folder / "missing.toml", 1024, "no such file"}, Case{folder, 1024, "not a file"},
                          Case{table, 4, "more than it may hold"}}) {
        const FileRead read = readWholeFile(c.file, c.cap);
        EXPECT_FALSE(read) << c.file;
        EXPECT_NE(read.error.find("cannot be read"), std::string::npos) << read.error;
        EXPECT_NE(read.error.find(c.why), std::string::npos) << read.error;
        EXPECT_NE(read.error.find(c.file.string()), std::string::npos) << read.error;
    }
    EXPECT_FALSE(isReadableFile(folder));
    EXPECT_FALSE(isReadableFile(folder / "missing.toml"));
}

TEST_F(FilesTest, AnInstalledReaderServesEveryReadUntilRemoved) {
    const fs::path table = write("levels.toml", "on disk");
    std::vector<fs::path> asked;
    // The lambda refers to the local list, so the reader must not be used after this test; it is
    // removed below.
    setFileReader({.read =
                       [&](const fs::path& file, std::uintmax_t) {
                           asked.push_back(file);
                           return FileRead{std::string("packaged"), {}};
                       },
                   .exists = [](const fs::path& file) { return file.filename() == "levels.toml"; }});
    EXPECT_EQ(*readWholeFile(table, 100).bytes, "packaged");
    EXPECT_TRUE(isReadableFile("data/levels.toml")) << "a packaged asset has no file on disk";
    // Only the read is noted here; the existence question went to the other callback.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], table);
    setFileReader({});
    EXPECT_EQ(*readWholeFile(table, 100).bytes, "on disk");
    EXPECT_FALSE(isReadableFile("data/levels.toml"));
}

} // namespace

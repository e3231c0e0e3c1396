// The file analytics: one line per event, the folder made when missing, and writes that fail.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/TestFolder.h"
#include "engine/services/Analytics.h"
#include "support/LogCapture.h"

using namespace engine;
using testing_support::LogCapture;

namespace {

// Reads in binary, so what the tests compare is the exact bytes on disk, line ends included. A
// file that cannot be opened gives an empty text, which then fails the caller's comparison.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixed timestamp "T" replaces the clock, so a whole line can be compared as text: time, tab,
// first text, tab, second text, newline.
FileAnalyticsDesc descIn(std::filesystem::path folder) {
    return {.folder = std::move(folder), .timestamp = [] { return std::string("T"); }};
}

TEST(FileAnalytics, AppendsOneLinePerEventAndMakesTheFolder) {
    testing_support::ScopedTestFolder temp{"ws-services"};
    // Two levels below the temporary folder, and the test makes neither: the analytics must create
    // the whole path.
    const auto folder = temp.path() / "data" / "wildscope";
    FileAnalytics analytics(descIn(folder));
    analytics.levelEvent("Start_L_", "12");
    analytics.levelEvent("MainMenu", "_Play");
    EXPECT_EQ(readAll(folder / "analytics.log"), "T\tStart_L_\t12\nT\tMainMenu\t_Play\n");

    // A second run appends to the same file.
    FileAnalytics again(descIn(folder));
    again.levelEvent("S_L_", "12");
    EXPECT_EQ(readAll(folder / "analytics.log"), "T\tStart_L_\t12\nT\tMainMenu\t_Play\nT\tS_L_\t12\n");
    // The counts belong to the object, not to the file: the file holds three lines by now, but
    // this object wrote only the first two.
    EXPECT_EQ(analytics.writtenCount(), 2);
    EXPECT_EQ(analytics.failedCount(), 0);
}

TEST(FileAnalytics, TheDefaultTimestampIsUtcTime) {
    testing_support::ScopedTestFolder temp{"ws-services"};
    FileAnalytics analytics({.folder = temp.path()});
    analytics.levelEvent("Mode", "_Selected_1");
    // Read while the analytics object is still alive, so the event must have reached the file by
    // the time levelEvent() returns. The length is 20 characters of time plus 18 for the rest:
    // tab, "Mode" (4), tab, "_Selected_1" (11) and newline.
    const std::string line = readAll(temp.path() / "analytics.log");
    // "2024-05-01T12:00:00Z\tMode\t_Selected_1\n"
    ASSERT_EQ(line.size(), 20u + 18u) << line;
    // The digits change with each run, so only the fixed marks of the time are checked.
    EXPECT_EQ(line[4], '-');
    EXPECT_EQ(line[10], 'T');
    EXPECT_EQ(line[19], 'Z');
    EXPECT_EQ(line.substr(20), "\tMode\t_Selected_1\n");
}

TEST(FileAnalytics, TextsThatWouldBreakTheLineAreEscaped) {
    // A tab inside a text becomes a backslash and a "t". The one real tab left is the separator,
    // so a reader can still split the line into its fields.
    EXPECT_EQ(analyticsFields("a\tb", "c\nd"), "a\\tb\tc\\nd");
    // The explicit length of 9 is needed: built from the bare literal, the string would end at the
    // NUL after "nul".
    EXPECT_EQ(analyticsFields("back\\slash", std::string("nul\0bell\x07", 9)), "back\\\\slash\tnul\\x00bell\\x07");
    // Two empty texts still give the separator, so the number of fields stays the same.
    EXPECT_EQ(analyticsFields("", ""), "\t");
    EXPECT_EQ(analyticsFields("Select_L_", "caf\xc3\xa9"), "Select_L_\tcaf\xc3\xa9"); // UTF-8 passes
}

TEST(FileAnalytics, AnUnwritableFolderLogsOnceAndTheGameGoesOn) {
    testing_support::ScopedTestFolder temp{"ws-services"};
    // A folder that cannot be made: its parent is a plain file (this holds even for root).
    std::ofstream(temp.path() / "blocker") << "x";
    const auto folder = temp.path() / "blocker" / "wildscope";
    // Built before the capture starts, so the single line counted below comes from the events.
    FileAnalytics analytics(descIn(folder));
    LogCapture log;
    analytics.levelEvent("Start_L_", "1");
    analytics.levelEvent("F_L_", "1");
    analytics.levelEvent("H_L_", "1");
    // Every lost event is counted, though only the first failure of a run is logged.
    EXPECT_EQ(analytics.failedCount(), 3);
    EXPECT_EQ(analytics.writtenCount(), 0);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_TRUE(log.contains("blocker")) << log.lines[0].text;
    EXPECT_TRUE(log.contains("Start_L_"));
}

TEST(FileAnalytics, AFileThatCannotBeOpenedIsReportedAgainAfterARecovery) {
    testing_support::ScopedTestFolder temp{"ws-services"};
    // The log file's place is taken by a folder: opening it for appending fails.
    std::filesystem::create_directories(temp.path() / "analytics.log");
    FileAnalytics analytics(descIn(temp.path()));
    LogCapture log;
    analytics.levelEvent("P_L_", "3");
    analytics.levelEvent("P_L_", "4");
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains("cannot open the file"));

    // The folder is empty, so remove() can delete it. The same object must then write its next
    // event, which shows that a failure does not switch it off.
    std::filesystem::remove(temp.path() / "analytics.log");
    analytics.levelEvent("R_L_", "3");
    EXPECT_EQ(readAll(temp.path() / "analytics.log"), "T\tR_L_\t3\n");
    std::filesystem::remove(temp.path() / "analytics.log");
    // This event can only fail if the file is opened anew for it: a handle kept from the last
    // write would go on accepting text.
    std::filesystem::create_directories(temp.path() / "analytics.log");
    analytics.levelEvent("N_L_", "3");
    EXPECT_EQ(log.errorCount(), 2); // a new run of failures is reported again
    EXPECT_EQ(analytics.writtenCount(), 1);
    // The two "P_L_" events and "N_L_" failed; "R_L_" is the one that was written.
    EXPECT_EQ(analytics.failedCount(), 3);
}

TEST(FileAnalytics, NoDataFolderIsAFailureNotACrash) {
    // An empty folder path stands for "no data folder". The event is counted as failed and the
    // reason logged, and levelEvent() returns normally.
    FileAnalytics analytics(descIn({}));
    LogCapture log;
    analytics.levelEvent("MainMenu", "_Exit");
    EXPECT_EQ(analytics.failedCount(), 1);
    EXPECT_TRUE(log.contains("no data folder"));
}

} // namespace

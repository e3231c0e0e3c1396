// The command lines of wildscope and wildscope-sim: ranges and usage errors (through the parsers
// themselves), --help, and the exit status of the real binaries when a scene fails to build or
// the game's data cannot be found.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestFolder.h"
#include "app/Options.h"
#include "tools/sim/Options.h"

namespace {

namespace fs = std::filesystem;

// Turns a list of words into the argc and argv a parser expects. `words` is taken by value and
// outlives the call to `parse`, which keeps the pointers valid; a parser must copy what it wants
// to keep. No null pointer follows the last word, so the parser has to stop at argc.
template <class Parse> auto parseLine(Parse parse, std::vector<std::string> words) {
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return parse(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, SimRefusesNumbersOutOfRangeAndModesThatClash) {
    struct Case {
        std::vector<std::string> line;
        const char* expected; // a fragment of the usage error
    };
    // 2147483648 is 2^31, one more than a 32-bit int holds. Other lines have valid numbers that
    // clash: --to 2 ends before --play 5 starts, --to means nothing without --play, and
    // --bench-load cannot join --play. The missing folder is caught while parsing, before anything
    // runs.
    const Case cases[] = {
        {{"sim", "--frames", "-5"}, "--frames"},
        {{"sim", "--frames", "2147483648"}, "--frames"},
        {{"sim", "--frames", "ten"}, "--frames"},
        {{"sim", "--level", "999"}, "--level"},
        {{"sim", "--level", "-1"}, "--level"},
        {{"sim", "--play", "5", "--to", "2"}, "--to"},
        {{"sim", "--play", "61"}, "--play"},
        {{"sim", "--to", "3"}, "--to"},
        {{"sim", "--bench-frame", "--frames", "0"}, "--frames"},
        {{"sim", "--animals", "5"}, "--animals"},
        {{"sim", "--play", "3", "--bench-load"}, "excludes"},
        {{"sim", "--screenshot", "/nonexistent-folder/shot.png"}, "does not exist"},
        {{"sim", "--content", "/nonexistent-folder"}, "--content"},
        {{"sim", "--unknown"}, "--unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.back());
        // The 60 is the highest level the parser may accept, so --play 61 is refused by one.
        const sim::ParsedOptions parsed = parseLine([](int n, const char* const* v) { return sim::parseOptions(n, v, 60); }, c.line);
        EXPECT_FALSE(parsed.options);
        // Usage errors end with status 2, and the message holds the usage text as well as the
        // reason.
        EXPECT_EQ(parsed.exitCode, 2);
        EXPECT_NE(parsed.message.find(c.expected), std::string::npos) << parsed.message;
        EXPECT_NE(parsed.message.find("usage: wildscope-sim"), std::string::npos) << parsed.message;
    }
    // "DemoScene 1" is a single word with a space in it; no shell is involved here to split it.
    const auto ok = parseLine([](int n, const char* const* v) { return sim::parseOptions(n, v, 60); },
                              {"sim", "--scene", "DemoScene 1", "--level", "30", "--frames", "5"});
    ASSERT_TRUE(ok.options) << ok.message;
    EXPECT_EQ(ok.options->level, 30) << "--level counts in --scene mode too";
    EXPECT_EQ(ok.options->frames, 5);
    const auto play = parseLine([](int n, const char* const* v) { return sim::parseOptions(n, v, 60); },
                                {"sim", "--play", "2", "--to", "4"});
    ASSERT_TRUE(play.options);
    EXPECT_TRUE(play.options->play);
    // In play mode the starting level lands in the same field that --level fills.
    EXPECT_EQ(play.options->level, 2);
    EXPECT_EQ(play.options->to, 4);
}

TEST(CommandLine, GameRefusesNumbersOutOfRangeAndAScreenshotIntoAMissingFolder) {
    // Some lines fail on a value, others on a missing partner: --frames 5 and --tap are refused
    // alone, yet both are accepted beside --screenshot further down. The last line ends before the
    // value of --frames.
    const std::vector<std::vector<std::string>> bad = {
        {"wildscope", "--width", "10"},        {"wildscope", "--height", "99999"},
        {"wildscope", "--quality", "3"},       {"wildscope", "--seed", "0"},
        {"wildscope", "--frames", "5"},        {"wildscope", "--screenshot", "/nonexistent-folder/a.png"},
        {"wildscope", "--screenshot", "a.png", "--frames", "0"}, {"wildscope", "--tap", "PlayButton"},
        {"wildscope", "--frames"},
    };
    for (const auto& line : bad) {
        SCOPED_TRACE(line.back());
        const app::ParsedOptions parsed = parseLine([](int n, const char* const* v) { return app::parseOptions(n, v); }, line);
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.exitCode, 2);
        EXPECT_NE(parsed.message.find("usage: wildscope"), std::string::npos) << parsed.message;
    }
    const auto ok = parseLine([](int n, const char* const* v) { return app::parseOptions(n, v); },
                              {"wildscope", "--screenshot", "shot.png", "--frames", "30", "--tap", "A", "--tap", "B"});
    ASSERT_TRUE(ok.options) << ok.message;
    // A repeated --tap adds to the list in the order given instead of replacing the earlier one.
    EXPECT_EQ(ok.options->taps, (std::vector<std::string>{"A", "B"}));
}

TEST(CommandLine, GameHelpListsTheControlsAndWhereSavesGo) {
    const app::ParsedOptions help = parseLine([](int n, const char* const* v) { return app::parseOptions(n, v); },
                                              {"wildscope", "--help"});
    // Help leaves the options empty just as an error does, so a caller must look at the exit code
    // to tell them apart: 0 for help, 2 for bad usage.
    EXPECT_FALSE(help.options);
    EXPECT_EQ(help.exitCode, 0);
    // The texts are matched literally; $XDG_DATA_HOME must appear unexpanded in the help.
    for (const char* text : {"--screenshot", "--content", "--data-folder", "left button, Space", "right trigger",
                             "wheel, + and -", "Escape", "F11", "Tab and arrows", "$XDG_DATA_HOME/wildscope"})
        EXPECT_NE(help.message.find(text), std::string::npos) << text;
}

// Runs a shell command; its exit status and what it printed.
std::pair<int, std::string> run(const std::string& command) {
    std::string output;
    // popen hands the line to a shell, which is why callers can put NAME=value settings in front
    // of a program. Error output is merged in, so messages on either stream can be searched.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {-1, ""};
    // The pipe is read until nothing is left before it is closed; closing early would lose output
    // and could end the program with SIGPIPE.
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    // An end by signal gives -1, as does a failed popen, so a test that just expects a nonzero
    // status accepts these too. The tests therefore check the output or the files left behind as
    // well.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Each test gets its own copy of the game's data, so one may damage a table without touching the
// source data or the other tests.
class Binaries : public ::testing::Test {
protected:
    Binaries() : data(testing_support::testFolder("ws-cli")) {
        // Leftovers of an interrupted run must go first: fs::copy is given no overwrite option and
        // would throw on a file that already exists.
        testing_support::removeTestFolder(data);
        fs::copy(WS_CONTENT_DATA, data, fs::copy_options::recursive);
    }
    ~Binaries() override { testing_support::removeTestFolder(data); }
    // A levels.toml whose level 3 has no time: the hunt scene of the forest cannot be built.
    void breakTheLevelTable() {
        std::ifstream in(data / "levels.toml");
        std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The search finds the first "number = 3" and then the first "time" after it. This relies
        // on that exact spacing, on level 3 standing before levels 30 to 39, whose numbers begin
        // the same way, and on time following number within the entry.
        const size_t at = table.find("time", table.find("number = 3"));
        // The misspelt key keeps the file valid TOML, so the failure comes from the missing field
        // and not from the parser.
        table.replace(at, 4, "tmie");
        // The temporary stream is flushed and closed at the end of this statement, so a program
        // started next reads the complete table.
        std::ofstream(data / "levels.toml") << table;
    }
    fs::path data;
};

TEST_F(Binaries, HelpExitsZero) {
    for (const char* binary : {WS_SIM_BINARY, WS_WILDSCOPE_BINARY}) {
        const auto [status, output] = run(std::string(binary) + " --help");
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("--content"), std::string::npos) << output;
    }
}

TEST_F(Binaries, ASceneThatFailsToBuildExitsNonzero) {
    breakTheLevelTable();
    const std::string content = " --content " + data.string();
    // No level is chosen on this line, yet the error must name level 3.
    const auto [simStatus, simOutput] = run(std::string(WS_SIM_BINARY) + content + " --scene DemoScene --frames 2");
    EXPECT_NE(simStatus, 0) << simOutput;
    EXPECT_NE(simOutput.find("level 3: field \"time\""), std::string::npos) << simOutput;
    // The offscreen video driver and the null sound driver let the game itself run on a machine
    // without a display or a sound device.
    const auto [shotStatus, shotOutput] =
        run("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(WS_WILDSCOPE_BINARY) + content +
            " --scene DemoScene --screenshot " + (data / "shot.png").string() + " --frames 2");
    EXPECT_NE(shotStatus, 0) << shotOutput;
    EXPECT_FALSE(fs::exists(data / "shot.png")) << "no blank picture of a scene that was not built";
}

TEST_F(Binaries, ARunLeavesNoScratchFolderBehindHoweverItEnds) {
    // The programs keep a run's files in a scratch folder under TMPDIR; one that loads, one that fails
    // to build its scene, and a capture that fails must all take it away again.
    const fs::path tmp = data / "tmp";
    // The scratch area lies inside the test's own data folder, so the fixture's destructor removes
    // it even if a program leaves something behind.
    fs::create_directories(tmp);
    const std::string env = "TMPDIR=" + tmp.string() + " SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ";
    const std::string content = " --content " + data.string();
    // The good run has to come before breakTheLevelTable, because the damage stays in the copied
    // data for the rest of the test.
    const auto [okStatus, okOutput] = run(env + WS_SIM_BINARY + content + " --scene mainMenu --frames 2");
    EXPECT_EQ(okStatus, 0) << okOutput;
    breakTheLevelTable();
    const auto [simStatus, simOutput] = run(env + WS_SIM_BINARY + content + " --scene DemoScene --frames 2");
    EXPECT_NE(simStatus, 0) << simOutput;
    const auto [shotStatus, shotOutput] = run(env + WS_WILDSCOPE_BINARY + content + " --scene DemoScene --screenshot " +
                                              (data / "shot.png").string() + " --frames 2");
    EXPECT_NE(shotStatus, 0) << shotOutput;
    std::vector<std::string> left;
    // The folder is read once, after all three runs, and whatever is found counts as a failure,
    // whatever its name.
    for (const auto& entry : fs::directory_iterator(tmp)) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << "left in TMPDIR: " << (left.empty() ? "" : left.front());
}

TEST_F(Binaries, MissingDataIsAClearErrorAndTheFolderUsedIsLogged) {
    // A folder named by the variable but absent must stop the run instead of giving way to another
    // location. The error has to show both the path and the variable it came from.
    const auto [status, output] = run("WILDSCOPE_CONTENT=/nonexistent-folder " + std::string(WS_SIM_BINARY) + " --scene mainMenu --frames 1");
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("/nonexistent-folder"), std::string::npos) << output;
    EXPECT_NE(output.find("WILDSCOPE_CONTENT"), std::string::npos) << output;
    const auto [okStatus, okOutput] = run("WILDSCOPE_CONTENT=" + data.string() + " " + std::string(WS_SIM_BINARY) + " --scene mainMenu --frames 1");
    EXPECT_EQ(okStatus, 0) << okOutput;
    // On success the log gives the source in brackets after the path, which tells a reader why
    // that folder was chosen.
    EXPECT_NE(okOutput.find("content: data from " + data.string() + " (WILDSCOPE_CONTENT)"), std::string::npos) << okOutput;
}

} // namespace

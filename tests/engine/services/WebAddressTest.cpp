// Web addresses: which are opened and which refused, and the desktop opener that starts its
// helper without a shell.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "support/TestFolder.h"
#include "engine/services/RecordingServices.h"
#include "engine/services/WebAddress.h"
#include "support/LogCapture.h"

using namespace engine;
using testing_support::LogCapture;

namespace {

// One row of the table below. The label ends up in the name of the generated test, so it must be
// unique and hold only letters, digits and underscores.
struct AddressCase {
    const char* label;
    // A std::string and not a C string, so that the "nul" row can carry a zero byte in its middle.
    // That row gives its length by hand: 20 characters up to the last slash, the zero byte, then
    // the 5 of ".evil" make 26. Without the length the address would end at the zero and pass as
    // valid.
    std::string address;
    WebAddressFault fault;
};

class WebAddresses : public ::testing::TestWithParam<AddressCase> {};

// Each row goes through the bare check and then through an opener, so the two cannot drift apart:
// what the check refuses must not be opened, and what it accepts must be.
TEST_P(WebAddresses, AreCheckedBeforeAnythingStarts) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(checkWebAddress(c.address), c.fault) << toString(checkWebAddress(c.address));

    RecordingWebOpener opener;
    LogCapture log;
    const bool opened = opener.open(c.address);
    if (c.fault == WebAddressFault::None) {
        EXPECT_TRUE(opened);
        EXPECT_EQ(opener.opened(), std::vector<std::string>{c.address});
        EXPECT_TRUE(log.lines.empty());
    } else {
        EXPECT_FALSE(opened);
        EXPECT_TRUE(opener.opened().empty());
        EXPECT_EQ(opener.refusedAddresses().size(), 1u);
        // An assertion that ends the test, because the next lines index the first log line.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].text.find(toString(c.fault)), std::string::npos) << log.lines[0].text;
        // The log line shows control characters escaped, never raw.
        for (char ch : log.lines[0].text) EXPECT_GE(static_cast<unsigned char>(ch), 0x20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebAddresses,
    ::testing::Values(
        AddressCase{"https", "https://example.com/privacy", WebAddressFault::None},
        AddressCase{"http", "http://example.com/?a=1&b=2", WebAddressFault::None},
        AddressCase{"market", "market://details?id=com.maker.game", WebAddressFault::None},
        AddressCase{"upper_case_scheme", "HTTPS://EXAMPLE.COM", WebAddressFault::None},
        AddressCase{"shell_characters_are_just_text", "https://x.org/;rm$IFS-rf`id`|$(id)", WebAddressFault::None},
        AddressCase{"empty", "", WebAddressFault::Empty},
        AddressCase{"scheme_only", "https://", WebAddressFault::NoTarget},
        AddressCase{"file", "file:///etc/passwd", WebAddressFault::BadScheme},
        AddressCase{"javascript", "javascript:alert(1)", WebAddressFault::BadScheme},
        AddressCase{"ftp", "ftp://example.com", WebAddressFault::BadScheme},
        AddressCase{"mailto", "mailto:someone@example.com", WebAddressFault::BadScheme},
        AddressCase{"option_like", "--help", WebAddressFault::BadScheme},
        AddressCase{"bare_path", "/usr/bin/xterm", WebAddressFault::BadScheme},
        AddressCase{"one_slash", "http:/example.com", WebAddressFault::BadScheme},
        AddressCase{"scheme_inside", "xhttps://example.com", WebAddressFault::BadScheme},
        AddressCase{"newline", "https://example.com/\nrm -rf /", WebAddressFault::ControlCharacter},
        AddressCase{"carriage_return", "https://example.com/\r", WebAddressFault::ControlCharacter},
        AddressCase{"tab", "https://example.com/\tx", WebAddressFault::ControlCharacter},
        AddressCase{"nul", std::string("https://example.com/\0.evil", 26), WebAddressFault::ControlCharacter},
        AddressCase{"escape", "https://example.com/\x1b[2J", WebAddressFault::ControlCharacter},
        AddressCase{"delete", "https://example.com/\x7f", WebAddressFault::ControlCharacter},
        AddressCase{"space", "https://example.com/a b", WebAddressFault::Space},
        AddressCase{"too_long", "https://example.com/" + std::string(kMaxWebAddressLength, 'a'),
                    WebAddressFault::TooLong}),
    [](const ::testing::TestParamInfo<AddressCase>& param) { return std::string(param.param.label); });

// A file that is missing or cannot be opened reads as an empty string, so a helper that wrote
// nothing shows up as a failed comparison and not as an exception.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A helper that writes the arguments it was given, one per line, next to itself.
std::filesystem::path writeHelper(const std::filesystem::path& folder) {
    const auto path = folder / "open-helper";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement.
    // It must be closed before it is started: Linux refuses to execute a file that is still open
    // for writing. In the script, "$@" keeps each argument whole, so an address that was split
    // would give several lines.
    std::ofstream(path) << "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/received\"\n";
    // A newly written file has no execute permission, and without it the helper could not be
    // started by its path.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

TEST(DesktopWebOpener, HandsTheAddressOverAsOneArgumentWithoutAShell) {
    testing_support::ScopedTestFolder temp{"ws-services"};
    // The folder is declared first and so outlives the opener, which holds the path of a program
    // inside it.
    DesktopWebOpener opener({.program = writeHelper(temp.path()).string()});
    // Were this passed through a shell, it would make a file named "pwned" in the current folder
    // of the helper and split into several arguments.
    const std::string address = "https://example.com/a;touch${IFS}pwned&b=$(touch${IFS}pwned2)`touch${IFS}pwned3`";
    // The address has no spaces, since those would be refused; ${IFS} is what a shell would expand
    // to white space. True means only that the helper was started.
    ASSERT_TRUE(opener.open(address));
    // The count must stay at 1 until the helper is reaped, even if this short script has already
    // exited.
    EXPECT_EQ(opener.runningHelpers(), 1);
    // Returns how many helpers ended successfully, not how many were waited for; the failing
    // helper further down gives 0. The wait also has to come before the read below, or "received"
    // might not be written yet.
    EXPECT_EQ(opener.waitForHelpers(), 1);
    EXPECT_EQ(opener.runningHelpers(), 0);
    EXPECT_EQ(readAll(temp.path() / "received"), address + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "pwned"));
}

TEST(DesktopWebOpener, RefusedAddressesNeverStartTheHelper) {
    testing_support::ScopedTestFolder temp{"ws-services"};
    DesktopWebOpener opener({.program = writeHelper(temp.path()).string()});
    LogCapture log;
    EXPECT_FALSE(opener.open("file:///etc/shadow"));
    // The start of this address is valid; the newline alone has to stop it, before the option-like
    // text behind it can reach the helper.
    EXPECT_FALSE(opener.open("https://example.com/\n--new-window"));
    EXPECT_EQ(opener.runningHelpers(), 0);
    EXPECT_EQ(opener.waitForHelpers(), 0);
    // Checked after the wait, so a helper started by mistake would have had time to leave its
    // file.
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "received"));
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(DesktopWebOpener, AMissingHelperIsLoggedAndReportedAsNotOpened) {
    DesktopWebOpener opener({.program = "ws-no-such-helper-program"});
    LogCapture log;
    // The failure to start has to be known within open() itself: nothing is left to reap, and the
    // error is already logged when it returns.
    EXPECT_FALSE(opener.open("https://example.com"));
    EXPECT_EQ(opener.runningHelpers(), 0);
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains("ws-no-such-helper-program"));
}

TEST(DesktopWebOpener, AHelperThatFailsIsLoggedWhenReaped) {
    // The standard command, found by its bare name, does nothing but exit with status 1.
    DesktopWebOpener opener({.program = "false"});
    LogCapture log;
    ASSERT_TRUE(opener.open("market://details?id=com.maker.game")); // started: its end is not known yet
    EXPECT_EQ(opener.waitForHelpers(), 0);
    ASSERT_EQ(log.lines.size(), 2u); // "opening ..." and the failure
    EXPECT_TRUE(log.contains("could not open 'market://details?id=com.maker.game' (exit status 1)"));
}

TEST(DesktopWebOpener, UpdateReapsFinishedHelpers) {
    DesktopWebOpener opener({.program = "true"});
    ASSERT_TRUE(opener.open("https://example.com"));
    ASSERT_TRUE(opener.open("https://example.org"));
    // The helpers end on their own time; update() never waits for them, so poll it (bounded).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (opener.runningHelpers() > 0 && std::chrono::steady_clock::now() < deadline) opener.update();
    // If the deadline passes, the loop ends with helpers still counted and this check fails, so a
    // hang cannot block the run.
    EXPECT_EQ(opener.runningHelpers(), 0);
}

} // namespace

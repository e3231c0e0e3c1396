/*
 * Checks web addresses, turns market addresses into store pages a desktop browser can show, and
 * opens them through a helper program. WebOpener::open is the one way in: it refuses faulty
 * addresses and passes the rest to launch(). DesktopWebOpener starts a child process per address
 * and remembers it in m_children until its exit status is collected, either by update() without
 * waiting or by waitForHelpers(), which blocks.
 */
#include "engine/services/WebAddress.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/Log.h"

// POSIX leaves this declaration to the program. Passing it on gives the helper this process's
// environment.
extern char** environ;

namespace engine {
namespace {
// Only the text is lowered, so the prefix must be given in lower case. The cast to unsigned char
// matters because std::tolower is undefined for negative values other than EOF.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// A printable rendering of a refused address for the log (control bytes as \xHH, cut short).
std::string printable(std::string_view address) {
    std::string out;
    for (char c : address.substr(0, 200)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            out += fmt::format("\\x{:02x}", byte);
        else
            out += c;
    }
    if (address.size() > 200) out += "...";
    return out;
}
} // namespace

std::string_view toString(WebAddressFault fault) {
    switch (fault) {
    case WebAddressFault::None: return "fine";
    case WebAddressFault::Empty: return "the address is empty";
    case WebAddressFault::TooLong: return "the address is too long";
    case WebAddressFault::ControlCharacter: return "the address holds a control character";
    case WebAddressFault::Space: return "the address holds a space";
    case WebAddressFault::BadScheme: return "only https, http and market addresses are opened";
    case WebAddressFault::NoTarget: return "the address names nothing after its scheme";
    }
    return "?";
}

// The first fault found is the one reported. Length is tested before the scan, and characters
// before the scheme, so an ftp address containing a space reports Space, not BadScheme.
WebAddressFault checkWebAddress(std::string_view address) {
    if (address.empty()) return WebAddressFault::Empty;
    if (address.size() > kMaxWebAddressLength) return WebAddressFault::TooLong;
    for (char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return WebAddressFault::ControlCharacter;
        if (c == ' ') return WebAddressFault::Space;
    }
    static constexpr std::array<std::string_view, 3> kPrefixes{"https://", "http://", "market://"};
    for (std::string_view prefix : kPrefixes)
        if (startsWithNoCase(address, prefix))
            return address.size() > prefix.size() ? WebAddressFault::None : WebAddressFault::NoTarget;
    return WebAddressFault::BadScheme;
}

std::string desktopStoreAddress(std::string_view address) {
    constexpr std::string_view kMarket = "market://";
    if (!startsWithNoCase(address, kMarket)) return std::string(address);
    const std::string_view rest = address.substr(kMarket.size());
    // Searches sit directly under the store path, while other targets go under apps:
    // "details?id=x" becomes "apps/details?id=x", and "search?q=x" stays as it is.
    if (rest.starts_with("search")) return "https://play.google.com/store/" + std::string(rest);
    return "https://play.google.com/store/apps/" + std::string(rest);
}

bool WebOpener::open(std::string_view address) {
    const WebAddressFault fault = checkWebAddress(address);
    if (fault != WebAddressFault::None) {
        logWarning("web ({}): refused to open '{}': {}", name(), printable(address), toString(fault));
        refused(address, fault);
        return false;
    }
    // Implementations of launch() see only addresses that passed the check, in their original
    // form; any conversion is theirs to do.
    return launch(std::string(address));
}

DesktopWebOpener::DesktopWebOpener(DesktopWebOpenerDesc desc) : m_desc(std::move(desc)) {
    if (m_desc.program.empty()) {
        logWarning("web: no helper program given; using xdg-open");
        m_desc.program = "xdg-open";
    }
}

// Collects helpers that have already finished but does not wait for the others, so closing the
// game is not held up by a slow one.
DesktopWebOpener::~DesktopWebOpener() { update(); }

bool DesktopWebOpener::launch(const std::string& address) {
    // An argument vector and no shell: nothing in the address is ever interpreted.
    std::string program = m_desc.program;
    std::string argument = desktopStoreAddress(address);
    // The argument vector needs writable char pointers, hence the local string copies, which must
    // outlive the spawn call.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // Finds the program through PATH and returns the error number itself instead of setting errno.
    // Zero means that the helper was started, not that the page opened; that is learned from its
    // exit status later.
    const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        logError("web: cannot start '{}' to open '{}': {}", program, address, std::strerror(error));
        return false;
    }
    logInfo("web: opening '{}' with {}", address, program);
    // The pid must be kept, since a finished child stays a zombie until it is waited for.
    m_children.push_back({.pid = child, .address = address});
    return true;
}

// Judges a collected status and logs failures. update() ignores the answer, while waitForHelpers()
// counts the successes.
bool DesktopWebOpener::reaped(const Helper& helper, int status) const {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (WIFEXITED(status))
        logWarning("web: {} could not open '{}' (exit status {})", m_desc.program, helper.address, WEXITSTATUS(status));
    else
        logWarning("web: {} ended abnormally while opening '{}'", m_desc.program, helper.address);
    return false;
}

void DesktopWebOpener::update() {
    std::erase_if(m_children, [this](const Helper& helper) {
        int status = 0;
        // With WNOHANG this returns 0 at once for a helper still running, which then stays in the
        // list for the next frame.
        const pid_t done = waitpid(helper.pid, &status, WNOHANG);
        if (done == helper.pid) {
            reaped(helper, status);
            return true;
        }
        return done < 0 && errno == ECHILD; // already reaped elsewhere
    });
}

int DesktopWebOpener::waitForHelpers() {
    int succeeded = 0;
    for (const Helper& helper : m_children) {
        int status = 0;
        pid_t done = 0;
        // A signal can interrupt the blocking wait. Without the retry that helper would go
        // uncounted and be dropped by the clear below while perhaps still running.
        do {
            done = waitpid(helper.pid, &status, 0);
        } while (done < 0 && errno == EINTR);
        if (done == helper.pid && reaped(helper, status)) ++succeeded;
    }
    m_children.clear();
    return succeeded;
}

} // namespace engine

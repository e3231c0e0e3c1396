#pragma once
// Opening a web address in the system's browser or store app.
//
// Only https, http and market addresses are accepted ("https://...", "http://...",
// "market://details?id=..."; schemes compare without case). Anything else is refused with a log
// line naming the fault: another scheme (file:, javascript:, a bare path, an option-like "-x"),
// an empty target, control characters or spaces anywhere, or more than kMaxWebAddressLength bytes.
// The check is the same for every implementation.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr size_t kMaxWebAddressLength = 4096;

enum class WebAddressFault { None, Empty, TooLong, ControlCharacter, Space, BadScheme, NoTarget };
std::string_view toString(WebAddressFault fault);
WebAddressFault checkWebAddress(std::string_view address);

// The desktop has no store app: a store link becomes the store's web page.
//   market://details?id=P   -> https://play.google.com/store/apps/details?id=P
//   market://search?q=pub:M -> https://play.google.com/store/search?q=pub:M
//   market://dev?id=D       -> https://play.google.com/store/apps/dev?id=D
// Any other market:// path goes to https://play.google.com/store/apps/ with the same path and
// query; an address that is not a store link comes back unchanged.
std::string desktopStoreAddress(std::string_view address);

class WebOpener {
public:
    WebOpener() = default;
    WebOpener(const WebOpener&) = delete;
    WebOpener& operator=(const WebOpener&) = delete;
    virtual ~WebOpener() = default;
    virtual std::string_view name() const = 0;
    // Checks `address` and hands it on. False when it was refused (logged) or could not be started
    // (logged); true once the opener has been started (the page itself opens on its own time).
    bool open(std::string_view address);
    // Once per frame (the Services subsystem calls it): housekeeping such as reaping finished helpers.
    virtual void update() {}

protected:
    // `address` has passed checkWebAddress.
    virtual bool launch(const std::string& address) = 0;
    // Told of each refusal, after it was logged.
    virtual void refused(std::string_view /*address*/, WebAddressFault) {}
};

struct DesktopWebOpenerDesc {
    // The helper program, looked up on PATH, started as `program address` with no shell between:
    // the address is one argument, never parsed by anything but the helper.
    std::string program = "xdg-open";
};

// Starts the helper with posix_spawnp and an argument vector, after turning store links into the
// store's web pages (desktopStoreAddress). Finished helpers are reaped in
// update() (and at destruction, without waiting); a helper that cannot be started, or that ends
// with a failure status (no handler for the address, say), is logged.
class DesktopWebOpener final : public WebOpener {
public:
    explicit DesktopWebOpener(DesktopWebOpenerDesc desc = {});
    ~DesktopWebOpener() override;
    std::string_view name() const override { return "desktop"; }
    void update() override;

    // Helpers started and not yet reaped.
    int runningHelpers() const { return static_cast<int>(m_children.size()); }
    // Blocks until every started helper has exited, and returns how many exited with status 0.
    // For shutdown and tests; the game loop uses update().
    int waitForHelpers();

protected:
    bool launch(const std::string& address) override;

private:
    DesktopWebOpenerDesc m_desc;
    struct Helper {
        int pid = 0;
        std::string address{};
    };
    bool reaped(const Helper& helper, int status) const; // logs a failure status
    std::vector<Helper> m_children;
};

} // namespace engine

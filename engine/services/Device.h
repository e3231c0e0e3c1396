#pragma once
// The device: asking the app to quit, and whether a network can be reached.
#include <string_view>

namespace engine {

// A request to end the app. The main loop asks isQuitRequested() after each frame and ends
// cleanly; game code never ends the process itself.
class QuitService {
public:
    QuitService() = default;
    QuitService(const QuitService&) = delete;
    QuitService& operator=(const QuitService&) = delete;
    virtual ~QuitService() = default;
    virtual void requestQuit() = 0;
    virtual bool isQuitRequested() const = 0;
};

// Holds the request for the main loop; also counts requests, so tests can use it as it is.
class LocalQuit final : public QuitService {
public:
    void requestQuit() override;
    bool isQuitRequested() const override { return m_requests > 0; }
    int requestCount() const { return m_requests; }
    // The main loop cancels a request it chose not to honour (or a test starts over).
    void clear() { m_requests = 0; }

private:
    int m_requests = 0;
};

enum class NetworkReachability {
    NotReachable,
    ViaCarrierData,  // a mobile data connection
    ViaLocalNetwork, // wired or wireless local network
};
std::string_view toString(NetworkReachability reachability);
// "The device reports a network": anything but NotReachable.
constexpr bool isReachable(NetworkReachability r) { return r != NetworkReachability::NotReachable; }

// Whether a network could be reached. A cheap question of the device, never a request: a
// reachable network does not mean a server answers.
class NetworkService {
public:
    NetworkService() = default;
    NetworkService(const NetworkService&) = delete;
    NetworkService& operator=(const NetworkService&) = delete;
    virtual ~NetworkService() = default;
    virtual std::string_view name() const = 0;
    virtual NetworkReachability reachability() const = 0;
};

// Asks the OS for its interfaces: ViaLocalNetwork when one that is not loopback is up, running
// and has an IPv4 or IPv6 address; NotReachable otherwise (and when the OS cannot be asked,
// logged once). Desktops have no carrier data.
class LocalNetwork final : public NetworkService {
public:
    std::string_view name() const override { return "local"; }
    NetworkReachability reachability() const override;

private:
    mutable bool m_warned = false;
};

// A settable answer, for tests and for a "play offline" switch.
class FakeNetwork final : public NetworkService {
public:
    explicit FakeNetwork(NetworkReachability r = NetworkReachability::ViaLocalNetwork) : m_reachability(r) {}
    std::string_view name() const override { return "fake"; }
    NetworkReachability reachability() const override {
        ++m_questions;
        return m_reachability;
    }
    void setReachability(NetworkReachability r) { m_reachability = r; }
    int questionCount() const { return m_questions; }

private:
    NetworkReachability m_reachability;
    mutable int m_questions = 0;
};

} // namespace engine

#pragma once
// The request object of the ad service's configuration fetch: one GET, whose outcome goes to a
// receiver component in this order of checks: a transfer error is a failure with its text; a
// reply that holds "site-info" (a hosting page instead of the configuration file) is the failure
// "No Ad File Found"; anything else is the success with the reply text. The receiver runs the
// waiting routine, so the wait ends with the receiver's object.
//
// One object serves one request: the receiver makes a new one for the next fetch.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/services/Ads.h"

namespace engine {
class WebRequest;
}

namespace game {

// Where the configuration comes from: the shipped copy, the global address or the alternative one.
enum class XML { Local = 0, Global = 1, AGlobal = 2 };

// Receives the outcome of a NetworkHandler request, on the game thread. A base only: scenes place
// a receiver that derives from it (AdServiceSetup).
class NetworkDelegate : public engine::Behaviour {
public:
    virtual void NetworkCallFailure(std::string message) = 0;
    virtual void NetworkCallSuccess(std::string data) = 0;

protected:
    NetworkDelegate() = default;
};

class NetworkHandler {
public:
    // `settings`: the ad service's source and its two server addresses.
    NetworkHandler(NetworkDelegate& receiver, XML source, engine::CrossPromotionConfig settings);

    std::string url;
    std::string package; // not used by the request
    engine::Ref<NetworkDelegate> networkDelegate;

    // Global takes the global address, AGlobal the alternative one; Local leaves url as it is.
    void seturl();
    // Setting the package starts the request when the device reports a network; otherwise it
    // writes "Internet Not Available..." to the log and sends nothing.
    void setPackage(std::string value);
    void SendRequest();

    bool isSent() const { return m_request != nullptr; }

private:
    XML m_source;
    engine::CrossPromotionConfig m_settings;
    std::shared_ptr<engine::WebRequest> m_request;
};

} // namespace game

#include "game/ads/NetworkHandler.h"

#include "engine/core/Log.h"
#include "engine/net/Web.h"
#include "engine/services/Services.h"

namespace game {

namespace {
// Holds only what it needs by value, so it outlives the request object; it ends with the receiver.
engine::Routine WaitForRequest(engine::Ref<NetworkDelegate> receiver, std::shared_ptr<engine::WebRequest> request,
                               std::string url) {
    // The condition holds a plain pointer (the frame keeps the request): this compiler destroys a
    // co_await operand's captures twice, which would drop a shared owner once too often.
    const engine::WebRequest* pending = request.get();
    co_await engine::until([pending] { return pending->isDone(); });
    NetworkDelegate* r = receiver.get();
    if (!r) co_return;
    engine::AdService& ads = r->engine().subsystem<engine::Services>().ads();
    const engine::WebResult& result = request->result();
    if (!request->ok()) {
        ads.debugLog("WWW Error: " + result.errorText);
        r->NetworkCallFailure(result.errorText);
    } else if (result.body.find("site-info") != std::string::npos) {
        ads.debugLog("URL is: " + url);
        r->NetworkCallFailure("No Ad File Found");
    } else {
        ads.debugLog("WWW Ok!: " + result.body);
        r->NetworkCallSuccess(result.body);
    }
}
} // namespace

NetworkHandler::NetworkHandler(NetworkDelegate& receiver, XML source, engine::CrossPromotionConfig settings)
    : networkDelegate(receiver), m_source(source), m_settings(std::move(settings)) {}

void NetworkHandler::seturl() {
    if (m_source == XML::Global) url = m_settings.globalAddress;
    else if (m_source == XML::AGlobal) url = m_settings.alternativeAddress;
}

void NetworkHandler::setPackage(std::string value) {
    package = std::move(value);
    NetworkDelegate* receiver = networkDelegate.get();
    if (!receiver) return;
    auto& services = receiver->engine().subsystem<engine::Services>();
    if (engine::isReachable(services.network().reachability())) SendRequest();
    else engine::logInfo("Internet Not Available...");
}

void NetworkHandler::SendRequest() {
    NetworkDelegate* receiver = networkDelegate.get();
    if (!receiver) return;
    if (m_request) {
        engine::logWarning("ads: a configuration request object serves one request; {} was not sent again", url);
        return;
    }
    m_request = receiver->engine().subsystem<engine::WebClient>().get(url);
    receiver->engine().subsystem<engine::Services>().ads().debugLog("URL is: " + url);
    receiver->startRoutine(WaitForRequest(networkDelegate, m_request, url), "WaitForRequest");
    // The receiver hears this request's outcome once; nothing else is delivered through this object.
    networkDelegate.reset();
}

} // namespace game

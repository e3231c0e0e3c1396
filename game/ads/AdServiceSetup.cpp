/*
 * Starts one configuration fetch and applies its answer to the running house-ads service. start()
 * hands this object to a NetworkHandler as its delegate, and the answer comes back through one of
 * the two NetworkCall methods. Both record the result in m_outcome, and only a text that parses
 * reaches the service.
 */
#include "game/ads/AdServiceSetup.h"

#include "engine/core/Log.h"
#include "engine/services/AdConfig.h"
#include "engine/services/HouseAds.h"
#include "engine/services/Services.h"

namespace game {

void AdServiceSetup::start() {
    if (!gameObject().transform().parent()) engine().keepAcrossLoads(gameObject());
    // A Local source needs no server: no handler is made and the outcome stays empty.
    if (Source == XML::Local) return;
    m_handler = std::make_unique<NetworkHandler>(*this, Source, Settings);
    m_handler->seturl();
    m_handler->setPackage(AppPackage);
    if (!m_handler->isSent()) m_outcome = "not sent";
}

void AdServiceSetup::NetworkCallFailure(std::string message) {
    engine::logWarning("ads: configuration not fetched ({}); the shipped copy stays", message);
    m_outcome = std::move(message);
}

void AdServiceSetup::NetworkCallSuccess(std::string data) {
    engine::AdConfigResult parsed = engine::parseAdConfig(data);
    if (!parsed.config) {
        engine::logWarning("ads: the fetched configuration is not usable ({}); the shipped copy stays", parsed.error);
        m_outcome = parsed.error;
        return;
    }
    auto* house = dynamic_cast<engine::HouseAds*>(&engine().subsystem<engine::Services>().ads());
    // With another ad service there is nothing to apply the file to, yet the fetch still counts as
    // done.
    if (!house) {
        m_outcome = "fetched";
        return;
    }
    // The server settings are the shipped copy's: a fetched file does not move the server.
    parsed.config->server = house->configuration().server;
    house->applyConfiguration(std::move(*parsed.config));
    m_outcome = "fetched";
}

} // namespace game

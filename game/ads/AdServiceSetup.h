#pragma once
// The game's side of the ad service's configuration: at start it fetches the configuration from
// the server the shipped copy names (Global or AGlobal) through a NetworkHandler, and on success
// hands it to the house-ads service; on any failure (no network, an error, a hosting page, a bad
// file) the shipped copy, already in use, stays. It moves its object across scene loads, so the
// fetch outlives the start scene.
#include <memory>
#include <string>

#include "engine/services/Ads.h"
#include "game/ads/NetworkHandler.h"

namespace game {

class AdServiceSetup : public NetworkDelegate {
public:
    XML Source = XML::Local;
    engine::CrossPromotionConfig Settings{}; // the two server addresses
    std::string AppPackage{};

    void NetworkCallFailure(std::string message) override;
    void NetworkCallSuccess(std::string data) override;

    // The outcome so far, for tests and logs: "", "fetched", or the failure.
    const std::string& outcome() const { return m_outcome; }

protected:
    void start() override;

private:
    std::unique_ptr<NetworkHandler> m_handler;
    std::string m_outcome;
};

} // namespace game

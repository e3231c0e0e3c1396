// Ad placements in the scenes, and the house-ads set-up.
//
//   1. the shipped configuration and the house apps' icons
//   2. start scene and loading screens
//   3. menu
//   4. hunt
#include "content/scenes/AdPlacements.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "content/LevelTable.h"
#include "content/scenes/HuntUi.h"
#include "content/scenes/Widgets.h"
#include "engine/core/Log.h"
#include "engine/services/HouseAds.h"
#include "engine/services/Services.h"
#include "game/ads/AdRewards.h"
#include "game/ads/AdServiceSetup.h"
#include "game/ads/BulletsForVideo.h"
#include "game/ads/DelayEnableAds.h"
#include "game/ads/MiniADdIcon_script.h"
#include "game/ads/MoreGames.h"
#include "game/ads/MyReward.h"
#include "game/ads/PanelAdsGP.h"
#include "game/ads/RateUS.h"
#include "game/ads/deactivebanner.h"
#include "game/hunt/OutOfBullets.h"
#include "game/hunt/gameHandler.h"
#include "game/menus/GameMainMenu.h"

namespace content {

using engine::anchoredAt;

// ---- 1. the shipped configuration and the house apps' icons ---------------------------------------

std::optional<engine::AdConfig> shippedAdConfig() {
    const auto path = dataFolder() / "house_ads.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::logError("house ads: {} could not be read; no house ads are shown", path.string());
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    engine::AdConfigResult parsed = engine::parseAdConfig(text.str());
    if (!parsed.config) {
        engine::logError("house ads: {}: {}; no house ads are shown", path.string(), parsed.error);
        return std::nullopt;
    }
    return std::move(parsed.config);
}

engine::DecodedImage houseIcon(const engine::HouseCreative& creative, int size) {
    auto channel = [](uint32_t rgb, int shift) { return float((rgb >> shift) & 0xff) / 255.0f; };
    const float back[3] = {channel(creative.colors[0], 16), channel(creative.colors[0], 8), channel(creative.colors[0], 0)};
    const float accent[3] = {channel(creative.colors[1], 16), channel(creative.colors[1], 8),
                             channel(creative.colors[1], 0)};
    // A little variety per app, from its name.
    uint32_t hash = 2166136261u;
    for (char c : creative.packageName) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    const float waves = 1.5f + float(hash % 3);
    const float sunX = 0.35f + 0.3f * float((hash >> 8) % 100) / 100.0f;

    engine::DecodedImage image{.width = size, .height = size, .rgba = {}};
    image.rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    const float s = float(size), radius = s * 0.2f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / s, v = (float(y) + 0.5f) / s;
            // Rounded tile: distance outside the inner rectangle against the corner radius.
            const float dx = std::max(std::abs(float(x) + 0.5f - s / 2) - (s / 2 - radius), 0.0f);
            const float dy = std::max(std::abs(float(y) + 0.5f - s / 2) - (s / 2 - radius), 0.0f);
            const float alpha = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            float c[3];
            for (int k = 0; k < 3; ++k) c[k] = back[k] * (1.15f - 0.35f * v); // lighter at the top
            const float sun = std::hypot(u - sunX, v - 0.38f);
            const float ground = 0.68f + 0.06f * std::sin(u * 6.283f * waves);
            const float mixSun = std::clamp((0.17f - sun) * s * 0.5f, 0.0f, 1.0f);
            const float mixGround = std::clamp((v - ground) * s * 0.5f, 0.0f, 1.0f);
            for (int k = 0; k < 3; ++k) {
                c[k] = c[k] + (accent[k] - c[k]) * mixSun;
                c[k] = c[k] + (accent[k] * 0.75f - c[k]) * mixGround;
            }
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
            p[3] = static_cast<uint8_t>(alpha * 255.0f + 0.5f);
        }
    return image;
}

void setUpHouseAds(engine::Engine& engine) {
    auto& services = engine.subsystem<engine::Services>();
    game::installAdRewards(engine);
    auto config = shippedAdConfig();
    if (!config) return;
    // The house's own apps ship their pictures: put them where a download would have, unless a
    // picture is already there (files in the cache are never replaced).
    if (!engine.dataFolder().empty()) {
        engine::IconCache cache(engine.dataFolder());
        for (const engine::HouseCreative& creative : config->creatives)
            if (!cache.contains(creative.packageName))
                cache.store(creative.packageName, engine::encodePng(houseIcon(creative)));
    }
    if (auto* house = dynamic_cast<engine::HouseAds*>(&services.ads())) house->applyConfiguration(std::move(*config));
}

// ---- 2. start scene and loading screens -----------------------------------------------------------

void placeStartAds(engine::Scene& scene, GameObject& loadingScreen) {
    if (auto* delay = loadingScreen.getComponent<game::DelayEnableAds>()) delay->setEnabled(false);
    auto config = shippedAdConfig();
    if (!config) return;
    GameObject& fetch = scene.createObject("AdService");
    auto& setup = fetch.addComponent<game::AdServiceSetup>();
    switch (config->server.source) {
    case engine::CrossPromotionSource::Local: setup.Source = game::XML::Local; break;
    case engine::CrossPromotionSource::Global: setup.Source = game::XML::Global; break;
    case engine::CrossPromotionSource::AlternativeGlobal: setup.Source = game::XML::AGlobal; break;
    }
    setup.Settings = config->server;
    setup.AppPackage = config->appPackage;
}

void placeLoadingAds(engine::Scene& scene, GameObject& loadingScreen) {
    // A load that takes a while shows the banner (and an interstitial when one is due).
    GameObject& ad = scene.createObject("LoadingAd", &loadingScreen.transform());
    ad.addComponent<game::PanelAdsGP>().BigBannerPostion = game::BannerPostion::TopRight;
    ad.setActive(false);
    auto& delay = loadingScreen.addComponent<game::DelayEnableAds>();
    delay.Delay = 1.5f;
    delay.OnOBJ = ad;
}

// ---- 3. menu ----------------------------------------------------------------------------------------

void placeMenuAds(engine::Scene& scene, game::GameMainMenu& menu) {
    GameObject* main = menu.MainMenuPanle.get();
    if (!main) return;
    // The free-coins button loads a video whenever the main panel opens; its click (the menu's
    // WatchVideo) shows it, or the toast when there is no network.
    for (int i = 0; i < main->transform().childCount(); ++i) {
        GameObject& button = main->transform().child(i)->gameObject();
        if (button.name() == "FreeCoins") button.addComponent<game::MyReward>();
    }
    // No banner over the menu's own panels.
    main->addComponent<game::deactivebanner>();

    // The cross-promotion icon at the left edge (clear of the showcase's arrows in the lower
    // corners), with the next picture beside it and a close button.
    Transform* m = &main->transform();
    GameObject& icon = widget(scene, m, "CrossPromotionIcon", anchoredAt({0, 0.5f}, {0, -20}, {112, 112}));
    icon.addComponent<engine::Image>(engine::ImageDesc{.color = {1, 1, 1, 1}});
    auto& script = icon.addComponent<game::MiniADdIcon_script>();
    script.switchadicon = true;
    icon.addComponent<engine::Button>().onClick.add(callOp(script, "OnMiniaddicon"));
    GameObject& next = widget(scene, &icon.transform(), "NextIcon", anchoredAt({0, 0.5f}, {112, 0}, {112, 112}));
    // Not drawn until the next app's picture has arrived: an empty image is a white square.
    next.addComponent<engine::Image>(engine::ImageDesc{.color = {1, 1, 1, 1}, .raycastTarget = false}).setEnabled(false);
    button(scene, &icon.transform(), "CrossPromotionClose", anchoredAt({1, 0}, {14, -14}, {36, 36}), "x",
           callOp(script, "OnCrossbtn"), palette::kButtonDark, 22);

    // Rate and more games on the exit panel, straight to the ad service's pages.
    if (GameObject* exit = menu.ExitPanel.get()) {
        Transform* e = &exit->transform();
        engine::Button& rate = button(scene, e, "RateUsStore", anchoredAt({0.5f, 0.8f}, {-150, 0}, {240, 70}), "RATE US",
                                      nullptr, palette::kButtonDark, 24);
        rate.gameObject().addComponent<game::RateUS>();
        engine::Button& more = button(scene, e, "MoreGamesStore", anchoredAt({0.5f, 0.8f}, {150, 0}, {240, 70}),
                                      "MORE GAMES", nullptr, palette::kButtonDark, 24);
        more.gameObject().addComponent<game::MoreGames>();
    }
}

// ---- 4. hunt ----------------------------------------------------------------------------------------

void placeHuntAds(engine::Scene& scene, game::gameHandler& controller, const HuntUi& ui) {
    if (GameObject* p = controller.LevelComplete.get())
        p->addComponent<game::PanelAdsGP>().BigBannerPostion = game::BannerPostion::TopRight;
    if (GameObject* p = controller.LevelFail.get()) p->addComponent<game::PanelAdsGP>();
    if (GameObject* p = controller.PausePanel.get())
        p->addComponent<game::PanelAdsGP>().BigBannerPostion = game::BannerPostion::TopRight;
    // Play and its resumption after a pause or the extra bullets: no banner covers the hunt.
    if (GameObject* hud = controller.AfterObj.get()) hud->addComponent<game::deactivebanner>();
    if (engine::Slider* zoom = ui.zoomSlider.get()) zoom->gameObject().addComponent<game::deactivebanner>();

    controller.gameObject().addComponent<game::OutOfBullets>();

    // The extra-bullets offer: a video for five more bullets, or give up.
    GameObject* offer = controller.GetMoreBullets.get();
    GameObject* take = ui.extraBulletsButton.get();
    if (!offer || !take) return;
    offer->addComponent<game::MyReward>();
    auto& bullets = offer->addComponent<game::BulletsForVideo>();
    if (auto* b = take->getComponent<engine::Button>()) {
        b->onClick.clear();
        b->onClick.add(callOp(bullets, "WatchForBullets"));
    }
    if (auto* caption = take->getComponentInChildren<engine::Label>(true)) caption->setText("WATCH VIDEO: +5");
    // On the offer's card when it has one: the question, the hint under it, the two choices side
    // by side at the bottom.
    Transform* card = offer->transform().find("Card");
    Transform* onto = card ? card : &offer->transform();
    if (card) {
        if (Transform* question = card->find("Text"))
            if (auto* r = question->gameObject().getComponent<engine::UiRect>()) r->setAnchoredPosition({0, -56});
        if (auto* r = take->getComponent<engine::UiRect>()) r->setDesc(anchoredAt({0.5f, 1}, {-110, -36}, {340, 88}));
    }
    label(scene, onto, "VideoHint", anchoredAt({0.5f, 0.5f}, {0, card ? 22.0f : 10.0f}, {card ? 820.0f : 900.0f, 44}),
          "Watch a short video to get 5 more bullets", card ? 24 : 28, palette::kText);
    button(scene, onto, "Decline", card ? anchoredAt({0.5f, 1}, {200, -36}, {240, 88}) : anchoredAt({0.5f, 1}, {0, -30}, {240, 64}),
           "NO THANKS", callOp(bullets, "Decline"), palette::kButtonDark, 24);
}

} // namespace content

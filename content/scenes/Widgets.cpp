/*
 * Picks readable caption colours and builds the loading screen's widget tree. captionOn weighs two
 * contrast ratios taken from luminance, and the button builder uses it to colour its caption.
 * loadingScreen makes one hidden panel, puts the progress and tip components on it, then fills
 * their fields with the bar, read-out, dots and tip label it creates. The components therefore
 * find their widgets already in place when the panel is shown.
 */
#include "content/scenes/Widgets.h"

#include <cmath>

#include "content/scenes/AdPlacements.h"

#include "content/StoryTable.h"
#include "game/loading/LoadingManager.h"
#include "game/story/textLoader.h"

namespace content {

float luminance(Color c) {
    // Undoes the sRGB curve, which has a straight stretch near black. Alpha plays no part in the
    // result.
    const auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

Color captionOn(Color c) {
    // Whichever of the two has the better contrast against the button.
    const float l = luminance(c);
    // Each ratio assumes its caption is the lighter or the darker side, so a wrong pairing drops
    // below 1 and loses. For kButton, l is about 0.38: light text scores about 2.2 and ink about
    // 7.0, so ink wins.
    const float onDark = (luminance(palette::kText) + 0.05f) / (l + 0.05f);
    const float onLight = (l + 0.05f) / (luminance(palette::kInk) + 0.05f);
    return onLight > onDark ? palette::kInk : palette::kText;
}

GameObject& loadingScreen(Scene& scene, Transform* root) {
    GameObject& loading = panel(scene, root, "LoadingScreen", {0.02f, 0.03f, 0.02f, 1});
    auto& manager = loading.addComponent<game::LoadingManager>();
    Transform* l = &loading.transform();
    // The hunting ground at golden hour, kept at its shape, with dark bars on other window shapes.
    image(scene, l, "Art", engine::fillParent(), {1, 1, 1, 1}, "loading-art").setAspect(16.0f / 9.0f);
    // A dark band at the foot carries the bar, the percentage and the tip.
    image(scene, l, "Band", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .sizeDelta = {0, 210}},
          {0.118f, 0.165f, 0.133f, 0.88f});
    label(scene, l, "Title", engine::anchoredAt({0.5f, 1}, {0, -160}, {800, 56}), "LOADING", 48, palette::kText);
    // The bar: 60% of the window's width.
    GameObject& track = image(scene, l, "LoadingTrack",
                              {.anchorMin = {0.2f, 1}, .anchorMax = {0.8f, 1}, .pivot = {0.5f, 0.5f},
                               .anchoredPosition = {0, -98}, .sizeDelta = {8, 30}},
                              {0, 0, 0, 0.6f}, "button")
                            .gameObject();
    (void)track;
    // Shares the track's anchors and centre but is 8 units smaller both ways, which leaves a
    // 4-unit rim of track all round.
    GameObject& bar = widget(scene, l, "LoadingBar",
                             {.anchorMin = {0.2f, 1}, .anchorMax = {0.8f, 1}, .pivot = {0.5f, 0.5f},
                              .anchoredPosition = {0, -98}, .sizeDelta = {0, 22}});
    // Not interactable, so the bar shows progress but can't be dragged.
    manager.loadingBar = bar.addComponent<engine::Slider>(engine::SliderDesc{
        .interactable = false, .backgroundColor = {0.2f, 0.27f, 0.22f, 1}, .fillColor = palette::kButton, .showHandle = false});
    manager.loadingText = label(scene, l, "Percent", engine::anchoredAt({0.8f, 1}, {0, -130}, {200, 32}), "0 %", 26,
                                palette::kText, engine::TextAlign::Right);
    // Dots sit at 10, 40 and 70 units from the bar's left end and are stored in that order, all
    // switched off.
    for (int i = 0; i < 3; ++i) {
        GameObject& dot = image(scene, l, "LoadingImage" + std::to_string(i),
                                engine::anchoredAt({0.2f, 1}, {10.0f + 30.0f * i, -130}, {18, 18}), palette::kGold, "dot")
                              .gameObject();
        dot.setActive(false);
        manager.loadingImages.push_back(dot);
    }
    placeLoadingAds(scene, loading);
    // A tip under the bar, drawn when the screen first comes up.
    auto& tip = loading.addComponent<game::textLoader>();
    tip.textLr = loadingTips();
    // Starts empty; the negative width leaves a 40-unit margin at each side of the window.
    tip.LoadingText = label(scene, l, "Tip",
                             {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 0.5f}, .anchoredPosition = {0, -60},
                              .sizeDelta = {-80, 40}},
                             "", 24, palette::kMuted);
    loading.setActive(false);
    return loading;
}

} // namespace content

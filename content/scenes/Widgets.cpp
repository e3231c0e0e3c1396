#include "content/scenes/Widgets.h"

#include "content/scenes/AdPlacements.h"

#include "content/StoryTable.h"
#include "game/loading/LoadingManager.h"
#include "game/story/textLoader.h"

namespace content {

GameObject& loadingScreen(Scene& scene, Transform* root) {
    GameObject& loading = panel(scene, root, "LoadingScreen", {0.02f, 0.03f, 0.02f, 1});
    auto& manager = loading.addComponent<game::LoadingManager>();
    label(scene, &loading.transform(), "Title", engine::anchoredAt({0.5f, 0.4f}, {0, 0}, {800, 70}), "LOADING", 52);
    GameObject& bar = widget(scene, &loading.transform(), "LoadingBar", engine::anchoredAt({0.5f, 1}, {0, -120}, {800, 30}));
    manager.loadingBar = bar.addComponent<engine::Slider>(engine::SliderDesc{.interactable = false, .showHandle = false});
    manager.loadingText =
        label(scene, &loading.transform(), "Percent", engine::anchoredAt({0.5f, 1}, {0, -70}, {300, 40}), "0 %", 30);
    for (int i = 0; i < 3; ++i) {
        GameObject& dot = image(scene, &loading.transform(), "LoadingImage" + std::to_string(i),
                                engine::anchoredAt({0.5f, 1}, {-60.0f + 60.0f * i, -190}, {30, 30}), palette::kGold, "dot")
                              .gameObject();
        dot.setActive(false);
        manager.loadingImages.push_back(dot);
    }
    placeLoadingAds(scene, loading);
    // A tip under the bar, drawn when the screen first comes up.
    auto& tip = loading.addComponent<game::textLoader>();
    tip.textLr = loadingTips();
    tip.LoadingText = label(scene, &loading.transform(), "Tip", engine::anchoredAt({0.5f, 1}, {0, -30}, {1000, 40}), "", 24,
                            {0.66f, 0.69f, 0.65f, 1});
    loading.setActive(false);
    return loading;
}

} // namespace content

#include "content/scenes/HuntHud.h"

#include "content/scenes/Widgets.h"
#include "game/hunt/gameHandler.h"
#include "game/util/UiHIderShow.h"
#include "game/util/ffSelf.h"
#include "game/util/offSelf.h"

namespace content {

using engine::anchoredAt;

void addHuntHudExtras(Scene& scene, const HuntUi& ui, game::gameHandler& controller) {
    GameObject* play = controller.AfterObj.get();
    engine::Slider* zoom = ui.zoomSlider.get();
    if (!play || !zoom) return;
    Transform* root = &play->transform();

    // The clear view: the fire button, bullets, pause and the tall zoom slider give way to a slim
    // zoom strip that drives the same zoom.
    GameObject& slimObject = widget(scene, root, "SlimZoom", anchoredAt({0, 0.5f}, {40, 0}, {24, 300}));
    auto& slim = slimObject.addComponent<engine::Slider>(engine::SliderDesc{
        .minValue = zoom->minValue(), .maxValue = zoom->maxValue(), .value = zoom->value(), .direction = engine::SliderDirection::BottomToTop,
        .backgroundColor = {0.1f, 0.1f, 0.1f, 0.45f}, .fillColor = {1, 1, 1, 0.6f}});
    slim.onValueChanged.add([main = ui.zoomSlider](float v) {
        if (engine::Slider* s = main.get()) s->setValue(v);
    });
    slimObject.setActive(false);
    auto& hider = play->addComponent<game::UiHIderShow>();
    for (const char* name : {"BulletBaseContainer", "PauseButton", "TotalBullets", "RemainingBullets", "ZoomPlate"})
        if (Transform* t = root->find(name)) hider.Ui.push_back(t->gameObject());
    hider.Ui.push_back(zoom->gameObject());
    hider.Slider = slimObject;
    button(scene, root, "HideControls", anchoredAt({0, 0.5f}, {100, -200}, {120, 48}), "HIDE",
           [h = engine::Ref<game::UiHIderShow>(hider), main = ui.zoomSlider, s = engine::Ref<engine::Slider>(slim)] {
               // The strip starts where the tall slider stands.
               if (s && main) s->setValueWithoutNotify(main->value());
               if (h) h->HIdeShowUI();
           },
           palette::kButtonDark, 20);

    // How to aim, for the first seconds of play.
    // On a plate of its own, so it reads over snow and sky; the plate goes with it.
    // It lies between the zoom slider at the left and the fire button at the right, at any width.
    GameObject& hintPlate = widget(scene, root, "AimHintPlate",
                                   {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .anchoredPosition = {-60, -30},
                                    .sizeDelta = {-360, 44}});
    hintPlate.addComponent<engine::Image>(
        engine::ImageDesc{.color = {0.118f, 0.165f, 0.133f, 0.78f}, .sprite = "button", .raycastTarget = false, .slice = 18});
    hintPlate.addComponent<game::offSelf>().destroyTimer = 6;
    GameObject& hint = label(scene, &hintPlate.transform(), "AimHint", engine::fillParent(),
                             "Drag to aim  -  slide up to zoom  -  FIRE when the crosshair turns red", 20)
                           .gameObject();
    hint.addComponent<game::offSelf>().destroyTimer = 6;

    // The alert is news for a moment, not for the rest of the hunt.
    if (GameObject* alerted = controller.Alerted.get()) alerted->addComponent<game::ffSelf>().offtime = 3;
}

} // namespace content

/*
 * Builds the controls page in one pass: a button on the settings panel that opens it, a column of
 * stepped settings, a column of key bindings, and a way back. The widgets hold no state of their
 * own; presses go to one PlayerSettingsMenu component, which gets the value and key labels in row
 * order. Callbacks hold Refs and look the target up at each press.
 */
#include "content/scenes/PlayerSettingsPanel.h"

#include "game/menus/PlayButtonPressSound.h"
#include "game/menus/PlayerSettingsMenu.h"
#include "game/util/Scene.h"

namespace content {

using engine::anchoredAt;
using engine::Ref;

void buildPlayerSettings(Scene& scene, Transform* root, GameObject& settingsPanel) {
    GameObject& panelObject = panel(scene, root, "PlayerSettingsPanel", {0.05f, 0.07f, 0.06f, 1});
    Transform* p = &panelObject.transform();
    // The menu lives on the panel's parent (always active), so the saved choices apply at start.
    auto& menu = root->gameObject().addComponent<game::PlayerSettingsMenu>();
    Ref<game::PlayerSettingsMenu> menuRef(menu);

    button(scene, &settingsPanel.transform(), "ControlsButton", anchoredAt({0.5f, 0.5f}, {0, -170}, {300, 70}), "CONTROLS",
           [panelRef = Ref<GameObject>(panelObject)] { game::show(panelRef); }, palette::kButtonDark, 26)
        .gameObject()
        .addComponent<game::PlayButtonPressSound>();

    label(scene, p, "Title", anchoredAt({0.5f, 0}, {0, 100}, {800, 50}), "CONTROLS AND DISPLAY", 36, palette::kGold);
    // Two columns of rows 38 units apart: the settings on the left, the keys on the right, together
    // within 920 units so that they fit the narrowest window.
    constexpr float kTop = 156, kPitch = 38, kRow = 34;
    // The position here is the setting's index, the same number handed to StepDown and StepUp, so
    // reordering names alone would mislabel the rows. Too few names would leave null pointers,
    // which the label text can't be built from.
    const char* rows[game::kSettingRows] = {"LOOK SENSITIVITY", "SCOPED SENSITIVITY", "INVERT Y", "FIELD OF VIEW",
                                            "CROSSHAIR", "SCOPE", "WINDOW", "FRAME RATE", "MASTER VOLUME",
                                            "EFFECTS VOLUME", "MUSIC VOLUME"};
    for (int r = 0; r < game::kSettingRows; ++r) {
        const float y = kTop + kPitch * r;
        const std::string n = std::to_string(r);
        label(scene, p, "Setting" + n, anchoredAt({0.5f, 0}, {-330, y}, {240, kRow}), rows[r], 20, palette::kText,
              engine::TextAlign::Right);
        button(scene, p, "Step" + n + "Down", anchoredAt({0.5f, 0}, {-175, y}, {56, kRow}), "<",
               [menuRef, r] { if (auto* m = menuRef.get()) m->StepDown(r); }, palette::kButtonDark, 24);
        // Pushed once per pass, so Values[r] is the label of setting r; its text starts empty.
        menu.Values.push_back(label(scene, p, "Value" + n, anchoredAt({0.5f, 0}, {-90, y}, {110, kRow}), "", 22));
        button(scene, p, "Step" + n + "Up", anchoredAt({0.5f, 0}, {-5, y}, {56, kRow}), ">",
               [menuRef, r] { if (auto* m = menuRef.get()) m->StepUp(r); }, palette::kButtonDark, 24);
    }
    for (int a = 0; a < game::kPlayerActionCount; ++a) {
        // Same pitch as the settings, so both columns line up: row 3 is at 156 + 38 * 3 = 270 in
        // each.
        const float y = kTop + kPitch * a;
        label(scene, p, "Action" + std::to_string(a), anchoredAt({0.5f, 0}, {210, y}, {200, kRow}),
              std::string(game::actionLabel(static_cast<game::PlayerAction>(a))), 20, palette::kText, engine::TextAlign::Right);
        engine::Button& b = button(scene, p, "Rebind" + std::to_string(a), anchoredAt({0.5f, 0}, {390, y}, {140, kRow}), "",
                                   [menuRef, a] { if (auto* m = menuRef.get()) m->Rebind(a); }, palette::kButtonDark, 20);
        // Takes the button's first child as its caption, so anything inserted before it, such as
        // an icon, would put the wrong entry in Keys.
        menu.Keys.push_back(b.gameObject().child(0)->gameObject().getComponent<engine::Label>());
    }
    menu.KeysMessage = label(scene, p, "KeysHint", anchoredAt({0.5f, 0}, {300, kTop + kPitch * game::kPlayerActionCount}, {320, 30}),
                             std::string(game::PlayerSettingsMenu::kKeysHint), 18, {0.66f, 0.69f, 0.65f, 1});
    menu.Panel = panelObject;
    // dressMenu finds this button and "ControlsButton" by name to retitle the header; renaming
    // either silently drops that.
    button(scene, p, "PlayerSettingsBack", anchoredAt({0.5f, 1}, {0, -30}, {240, 64}), "BACK",
           [panelRef = Ref<GameObject>(panelObject)] { game::hide(panelRef); }, palette::kButton);
}

} // namespace content

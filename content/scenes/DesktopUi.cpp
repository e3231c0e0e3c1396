/*
 * Wires keyboard-style navigation into scenes: a focus ring on its own canvas, and BackButton
 * components on existing buttons. The menu and lodge functions pass tables of object paths to
 * addBackWays, which resolves them through findPath. Call them after the named objects are
 * created, since a path that isn't found throws.
 */
#include "content/scenes/DesktopUi.h"

#include <fmt/format.h>
#include <stdexcept>

#include "engine/ui/BackButton.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"

namespace content {

void addFocusRing(engine::Scene& scene) {
    engine::GameObject& ring = scene.createObject("FocusRing");
    // The high sort order ranks the ring above canvases with lower ones.
    ring.addComponent<engine::Canvas>(engine::CanvasDesc{.scaleMode = engine::CanvasScaleMode::ScaleWithHeight, .sortOrder = 1000});
    ring.addComponent<engine::FocusNavigator>();
}

namespace {
// The scene is still being built, so nothing counts as active yet: look by path from the roots.
engine::GameObject* findPath(engine::Scene& scene, const std::string& path) {
    // "MenuCanvas/ExitPanel/Card/No" splits into the root "MenuCanvas" and the rest,
    // "ExitPanel/Card/No". Without a slash, the whole path is the root's name.
    const std::string root = path.substr(0, path.find('/'));
    for (engine::GameObject* o : scene.allObjects()) {
        if (o->transform().parent() || o->name() != root) continue;
        if (root.size() == path.size()) return o;
        // A root lacking the child doesn't end the search, as another root may share its name.
        if (engine::Transform* t = o->transform().find(path.substr(root.size() + 1))) return &t->gameObject();
    }
    return nullptr;
}
} // namespace

void addBackWays(engine::Scene& scene, const std::vector<BackWay>& ways) {
    for (const BackWay& way : ways) {
        engine::GameObject* button = findPath(scene, way.button);
        // A renamed or moved button stops the scene's set-up here with its path in the message;
        // ways handled earlier keep their BackButton.
        if (!button || !button->getComponent<engine::Button>())
            throw std::runtime_error(fmt::format("scene \"{}\": no button \"{}\" to go back with", scene.name(), way.button));
        auto& back = button->addComponent<engine::BackButton>();
        // With no panel named, back.panel keeps its default.
        if (way.panel.empty()) continue;
        engine::GameObject* panel = findPath(scene, way.panel);
        if (!panel) throw std::runtime_error(fmt::format("scene \"{}\": no panel \"{}\" for \"{}\"", scene.name(), way.panel, way.button));
        back.panel = *panel;
    }
}

void addMenuBackWays(engine::Scene& scene) {
    // The two Header buttons lie outside the panels they belong to, so their entries name the
    // panel as well.
    addBackWays(scene, {
                           {"MenuCanvas/Header/GunSelectBack", "MenuCanvas/GunSelectionPanel"},
                           {"MenuCanvas/Header/LevelSelectBack", "MenuCanvas/LevelSelectionPanel"},
                           {"MenuCanvas/SettingPanel/Back"},
                           {"MenuCanvas/QualityDialog/Card/Close"},
                           {"MenuCanvas/PlayerSettingsPanel/PlayerSettingsBack"},
                           {"MenuCanvas/GaragePanel/Back"},
                           {"MenuCanvas/RateUsPanel/Card/Later"},
                           {"MenuCanvas/ExitPanel/Card/No"},
                       });
}

void addLodgeBackWays(engine::Scene& scene) {
    addBackWays(scene, {
                           {"LodgeCanvas/Back"},
                           {"LodgeCanvas/Store/CloseStore"},
                           {"LodgeCanvas/Rounds/LockedDialogue/Ok"},
                           {"LodgeCanvas/HuntBoard/CloseBoard"},
                       });
}

} // namespace content

// The hunter as others see him: the picked hunter's figure, on its own layer, and the behaviour
// that keeps it where the rifleman stands and widens the kill shots (game/hunt/HunterFigure).
#include "content/scenes/HuntHunter.h"

#include "content/art/Hunters.h"
#include "engine/scene/Scene.h"
#include "game/driving/SelectCharStyled.h"
#include "game/hunt/HunterFigure.h"

namespace content {

using engine::GameObject;
using engine::Scene;

namespace {

constexpr int kFigureLayer = 11;

int figureLayer() {
    if (engine::layerName(kFigureLayer) != "HunterFigure") engine::setLayerName(kFigureLayer, "HunterFigure");
    return kFigureLayer;
}

} // namespace

void buildHuntHunter(Scene& scene, GameObject& player) {
    GameObject& figure = art::buildHunter(scene, game::SelectCharStyled::currentChar);
    figure.setName("HunterFigure");
    figure.setLayerRecursively(figureLayer());
    figure.setActive(false);
    auto& follow = scene.createObject("HunterFigureFollow").addComponent<game::HunterFigure>();
    follow.player = player;
    follow.figure = figure;
    follow.figureLayer = figureLayer();
}

} // namespace content

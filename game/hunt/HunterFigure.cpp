#include "game/hunt/HunterFigure.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "game/util/Scene.h"

namespace game {

using engine::GameObject;
using engine::Transform;
using engine::Vec3;

void HunterFigure::start() {
    // The rifleman's own cameras never draw his body.
    if (player && figureLayer >= 0)
        for (engine::Camera* c : player->getComponentsInChildren<engine::Camera>(true))
            c->setCullingMask(c->cullingMask() & ~(1u << figureLayer));
}

void HunterFigure::lateUpdate() {
    GameObject* p = player.get();
    const bool shown = p && p->activeInHierarchy();
    setShown(figure, shown);
    if (shown && figure) {
        const float yaw = p->transform().eulerAngles().y;
        figure->transform().setPositionAndRotation(p->transform().position() - Vec3(0, kEyeHeight, 0),
                                                   engine::quatFromEulerDegrees({0, yaw, 0}));
    }
    widenKillShot();
}

void HunterFigure::widenKillShot() {
    // The kill cameras ride on the animals, one each, all off but the one showing a kill: ask the
    // cameras that draw (a few) rather than every animal's.
    engine::Camera* shot = nullptr;
    for (engine::Camera* c : engine().subsystem<engine::RenderWorld>().camerasByDepth())
        if (c->gameObject().name() == "KillCam") shot = c;
    if (!shot) {
        m_shot.reset();
        return;
    }
    if (m_shot.get() != shot) {
        m_shot = *shot;
        m_since = 0;
        m_widened = false;
    }
    m_since += engine().clock().deltaTime();
    if (m_widened || m_since < kCloseShot || !figure) return;
    m_widened = true;
    // Over the hunter's shoulder toward the animal: both in the picture.
    const Transform* animal = shot->transform().parent();
    const Vec3 target = animal ? animal->position() : shot->transform().position();
    const Vec3 hunter = figure->transform().position();
    Vec3 toward = target - hunter;
    toward.y = 0;
    if (glm::length(toward) < 1e-3f) return;
    toward = glm::normalize(toward);
    const Vec3 side{toward.z, 0, -toward.x};
    shot->transform().setPosition(hunter - toward * 4.5f - side * 2.2f + Vec3(0, 2.4f, 0));
    shot->transform().lookAt((hunter + target) * 0.5f + Vec3(0, 1.0f, 0));
}

} // namespace game

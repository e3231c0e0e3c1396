// The hunter as others see him: the picked hunter's figure stands where the rifleman is (out of
// his own cameras' sight), and the kill camera, once it has shown the fallen animal, pulls back to
// a wide shot over the hunter's shoulder.
#include "content/scenes/HuntHunter.h"

#include <cmath>

#include "content/art/Hunters.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "game/driving/SelectCharStyled.h"
#include "game/util/Scene.h"

namespace content {

using engine::GameObject;
using engine::Ref;
using engine::Scene;
using engine::Transform;
using engine::Vec3;

namespace {

constexpr int kFigureLayer = 11;
constexpr float kEyeHeight = 1.6f;  // the rifleman's eye above his feet
constexpr float kCloseShot = 1.5f;  // seconds of game time on the animal before the wide shot

int figureLayer() {
    if (engine::layerName(kFigureLayer) != "HunterFigure") engine::setLayerName(kFigureLayer, "HunterFigure");
    return kFigureLayer;
}

// Keeps the figure under the rifleman's eye, turned with his heading, and widens kill shots.
class HunterFigure : public engine::Behaviour {
public:
    Ref<GameObject> player; // the rifleman rig
    Ref<GameObject> figure;

protected:
    void start() override {
        // The rifleman's own cameras never draw his body.
        if (player)
            for (engine::Camera* c : player->getComponentsInChildren<engine::Camera>(true))
                c->setCullingMask(c->cullingMask() & ~(1u << figureLayer()));
    }

    void lateUpdate() override {
        GameObject* p = player.get();
        const bool shown = p && p->activeInHierarchy();
        game::setShown(figure, shown);
        if (shown && figure) {
            const float yaw = p->transform().eulerAngles().y;
            figure->transform().setPositionAndRotation(p->transform().position() - Vec3(0, kEyeHeight, 0),
                                                       engine::quatFromEulerDegrees({0, yaw, 0}));
        }
        widenKillShot();
    }

private:
    void widenKillShot() {
        // The kill cameras ride on the animals; spawned animals bring more, so look again now and then.
        m_refresh -= engine().clock().unscaledDeltaTime();
        if (m_refresh <= 0) {
            m_refresh = 1;
            m_killCams.clear();
            for (engine::Camera* c : engine().findObjectsOfType<engine::Camera>(true))
                if (c->gameObject().name() == "KillCam") m_killCams.emplace_back(*c);
        }
        engine::Camera* shot = nullptr;
        for (const Ref<engine::Camera>& c : m_killCams)
            if (c && c->isActiveAndEnabled()) shot = c.get();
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

    std::vector<Ref<engine::Camera>> m_killCams;
    float m_refresh = 0;
    Ref<engine::Camera> m_shot;
    float m_since = 0;
    bool m_widened = false;
};

} // namespace

void buildHuntHunter(Scene& scene, GameObject& player) {
    GameObject& figure = art::buildHunter(scene, game::SelectCharStyled::currentChar);
    figure.setName("HunterFigure");
    figure.setLayerRecursively(figureLayer());
    figure.setActive(false);
    auto& follow = scene.createObject("HunterFigureFollow").addComponent<HunterFigure>();
    follow.player = player;
    follow.figure = figure;
}

} // namespace content

/*
 * Runs a chain of timer calls: start schedules the first SendBird, and each call schedules the
 * next before it builds a bird. The bird then runs on its own components, with move flying it and
 * destroyAfter ending it.
 */
#include "game/util/SkyLife.h"

#include "engine/core/Engine.h"
#include "game/util/destroyAfter.h"
#include "game/util/move.h"
#include "game/util/playsound.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

SkyLife::SkyLife() { registerOp("SendBird", [this] { sendBird(); }); }

void SkyLife::start() { invoke("SendBird", firstAfter); }

void SkyLife::sendBird() {
    // Scheduled ahead of the camera checks, so a call that finds no view still keeps the chain
    // going.
    invoke("SendBird", engine().random().range(minGap, maxGap));
    GameObject* view = engine().findWithTag("MainCamera");
    if (!view) view = engine().find("OverviewCamera");
    if (!view) return;
    engine::Random& random = engine().random();
    const float heading = random.range(0.0f, 360.0f);
    const Vec3 centre = view->transform().position();
    GameObject& bird = gameObject().scene().createObject("Bird", &transform());
    // The heading must be set before the position, which is worked out from the bird's forward().
    bird.transform().setEulerAngles({0, heading, 0});
    // It starts 120 m behind the view's centre along its heading and crosses over it.
    bird.transform().setPosition(centre - bird.transform().forward() * 120.0f + Vec3(random.range(-30.0f, 30.0f), random.range(28.0f, 45.0f), 0));
    bird.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = birdMesh, .material = birdMaterial, .castShadows = false});
    // Even at 9 m/s a bird covers 234 m in its 26 s, well past the view 120 m ahead.
    bird.addComponent<move>().speed = random.range(9.0f, 14.0f);
    bird.addComponent<destroyAfter>().destroyTime = kLifetime;
    bird.addComponent<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.6f, .spatialBlend = 0.6f});
    bird.addComponent<playsound>().Adu = calls;
}

} // namespace game

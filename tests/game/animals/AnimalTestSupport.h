#pragma once
// Fixture for the animal components: an engine with a memory preference store, the process-wide
// flags cleared, frames of a fixed 0.02 s (one physics step each), and builders for the pieces an
// animal scene needs (hit zones, a kill camera, a flat navigation ground, animators whose triggers
// a test can read back).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/markers/Markers.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "game/animals/DeerDeathAndAnimHandler.h"
#include "game/animals/Patrol.h"
#include "game/animals/Patrol1.h"
#include "game/hunt/gameHandler.h"
#include "game/shooting/PlayerShooting.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "support/LogCapture.h"

namespace animals_test {

using namespace engine;

constexpr float kFrame = 0.02f; // one fixed step per frame

// The rifle's shot-zone flags, each with the kill counter it raises.
struct ShotZone {
    const char* what;
    bool& flag;
    int game::GameManager::*counter;
};
inline std::array<ShotZone, 5> shotZones() {
    using game::PlayerShooting;
    return {{
        {"head", PlayerShooting::HeadSHOT, &game::GameManager::TotalDeerToKillByHeadShot},
        {"body", PlayerShooting::bodyShot, &game::GameManager::DeerDied},
        {"heart", PlayerShooting::heartShot, &game::GameManager::HeartShotDied},
        {"lungs", PlayerShooting::lungShot, &game::GameManager::LungShotDied},
        {"brain", PlayerShooting::brainShot, &game::GameManager::BrainShotDied},
    }};
}

// A flat square of walkable ground, `half` metres each way from the origin, at height 0.
class FlatGround final : public Component, public NavGeometrySource {
public:
    explicit FlatGround(float half) : m_half(half) {}
    void collectNavGeometry(TriangleMesh& out) const override {
        const uint32_t base = static_cast<uint32_t>(out.vertices.size());
        out.vertices.push_back({-m_half, 0, -m_half});
        out.vertices.push_back({m_half, 0, -m_half});
        out.vertices.push_back({m_half, 0, m_half});
        out.vertices.push_back({-m_half, 0, m_half});
        // Counter-clockwise seen from above (+y).
        for (uint32_t i : {0u, 3u, 2u, 0u, 2u, 1u})
            out.indices.push_back(base + i);
    }
    NavArea navArea() const override { return NavArea::Walkable; }

private:
    float m_half;
};

// The trigger names the animals use, as parameters of one controller with a single empty state.
inline std::shared_ptr<AnimatorController> triggerController() {
    auto controller = AnimatorController::create("animal");
    for (const char* name : {"Idle", "Walk", "Run", "Dead", "Attack", "Die"})
        controller->addTrigger(name);
    controller->addState(AnimatorStateDesc{.name = "Still"});
    return controller;
}

// True when `name` was set since the last look; clears it so the next look sees only new sets.
inline bool takeTrigger(Animator& animator, const char* name) {
    const bool set = animator.getBool(name);
    animator.resetTrigger(name);
    return set;
}

// A looping clip that moves nothing, so the animals' objects stay where their code puts them.
inline ClipPtr stillClip(const char* name, float length = 1) {
    return AnimationClip::create(
        AnimationClipDesc{.name = name, .length = length, .wrapMode = WrapMode::Loop});
}

class AnimalTest : public ::testing::Test {
protected:
    AnimalTest() : m_prefs(makeMemoryPrefStore()), engine(EngineDesc{.prefs = m_prefs.get()}) {
        game::resetProcess();
        setLayerName(8, "PossibleTarget");
    }
    ~AnimalTest() override { game::resetProcess(); }


    Scene& scene() { return engine.activeScene(); }
    GameObject& make(std::string name, Vec3 position = Vec3{0}, Transform* parent = nullptr) {
        GameObject& o = scene().createObject(std::move(name), parent);
        o.transform().setPosition(position);
        return o;
    }
    void frames(int count) { engine.run(count, kFrame); }
    // Steps whole frames covering `seconds` of game time at time scale 1.
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

    // A hit-zone child of `animal` on the "PossibleTarget" layer.
    GameObject& zone(GameObject& animal, const char* name, const char* tag, Vec3 local) {
        GameObject& z = make(name, Vec3{0}, &animal.transform());
        z.transform().setLocalPosition(local);
        z.setTag(tag);
        z.setLayer(layerFromName("PossibleTarget"));
        return z;
    }

    // The level controller, only as far as the animals reach it: its player rig PlayerCom1. The
    // controller sits on an inactive object, so none of its own level logic runs.
    GameObject& playerRig() {
        GameObject& holder = make("Scripts");
        holder.setActive(false);
        auto& controller = holder.addComponent<game::gameHandler>();
        GameObject& rig = make("PlayerCom1");
        controller.PlayerCom1 = &rig;
        game::gameHandler::_instancee = &controller;
        return rig;
    }

    // A kill-camera child: an inactive object with a camera.
    GameObject& killCamera(GameObject& animal, const char* name = "KillCam") {
        GameObject& cam = make(name, Vec3{0}, &animal.transform());
        cam.addComponent<Camera>();
        cam.setActive(false);
        return cam;
    }

    // Every hit of a ray along +z from `origin` on the hit-zone layer.
    std::vector<RaycastHit> shoot(Vec3 origin) {
        return engine.subsystem<PhysicsWorld>().raycastAll(origin, kForward, 1000,
                                                           layerMask({"PossibleTarget"}));
    }

    // The navigation mesh of the active scene, from its FlatGround.
    void bakeNavigation() {
        auto& nav = engine.subsystem<NavMeshWorld>();
        nav.configure(NavWorldDesc{.useCache = false});
        NavBuildReport report = nav.build(scene());
        ASSERT_TRUE(report.hasMesh());
    }

    game::GameManager& gm() { return game::GameManager::Instance(); }

    std::unique_ptr<PrefStore> m_prefs;
    Engine engine;
};

} // namespace animals_test

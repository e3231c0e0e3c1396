/*
 * Scores a shooting gallery: the constructor publishes the shot under an operation name, the shot
 * adds to the hit count, and update rewrites the score text from that count each frame.
 */
#include "game/shooting/LodgeGallery.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "game/animals/DieIDle.h"
#include "game/menus/SoundManager.h"
#include "game/util/CameraEx.h"
#include "game/util/Scene.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

LodgeGallery::LodgeGallery() { registerOp("Fire", [this] { fire(); }); }

// Each visibility result adds 0 or 1. A target without a mesh renderer adds nothing, and without a
// camera the count is 0.
int LodgeGallery::targetsInView() const {
    int n = 0;
    if (const engine::Camera* c = camera.get())
        for (GameObject* t : engine().findAllWithTag("Opponent"))
            if (auto* r = t->getComponentInChildren<engine::MeshRenderer>()) n += CameraEx::IsObjectVisible(*c, *r);
    return n;
}

void LodgeGallery::update() {
    if (engine::Label* l = score.get()) l->setText(fmt::format("HITS {}   IN VIEW {}", hits, targetsInView()));
}

void LodgeGallery::fire() {
    SoundManager::instance().Shoot();
    engine::Camera* c = camera.get();
    GameObject* r = reticle.get();
    if (!c || !r) return;
    const Vec3 from = c->transform().position();
    const Vec3 dir = glm::normalize(r->transform().position() - from);
    engine::RaycastHit hit;
    if (engine().subsystem<engine::PhysicsWorld>().raycast(from, dir, kReach, engine::kAllLayers, hit) && hit.collider) {
        GameObject& target = hit.collider->gameObject();
        for (engine::Behaviour* b : target.getComponents<engine::Behaviour>())
            if (b->hasOp("DeerDeath")) {
                // The return ends the search, so one shot counts once even if several behaviours
                // offer the operation, and the DieIDle check below is not reached.
                b->call("DeerDeath");
                ++hits;
                return;
            }
        // One that is already Dead is not counted again; the shot falls through and shows
        // `missed`.
        if (auto* dino = target.getComponent<DieIDle>(); dino && !dino->Dead) {
            dino->Dead = true;
            ++hits;
            return;
        }
    }
    show(missed);
}

} // namespace game

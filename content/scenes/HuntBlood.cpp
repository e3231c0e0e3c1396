/*
 * Assembles the object in one pass: the burst, an optional child of droplets, and a BloodMarks
 * holding the stain and pool meshes and their material, with destroyAfter set last.
 */
#include "content/scenes/HuntBlood.h"

#include "content/art/Effects.h"
#include "engine/render/RenderWorld.h"
#include "game/animals/BloodMarks.h"
#include "game/util/destroyAfter.h"

namespace content {

engine::GameObject& buildBlood(engine::Scene& scene, engine::Transform* parent) {
    const int quality = scene.engine().subsystem<engine::RenderWorld>().qualityLevel();
    engine::GameObject& blood = scene.createObject("Blood", parent);
    // BloodMarks plays the bursts once it has found the wound.
    engine::ParticleSystemDesc burst = art::bloodEffect(quality);
    burst.playOnAwake = false;
    blood.addComponent<engine::ParticleSystem>(burst);
    // Quality 0 does without the droplets. Otherwise they are a child of the blood object, so they
    // go when it does, and they too wait to be played.
    if (quality > 0) {
        engine::ParticleSystemDesc drops = art::bloodDropletsEffect(quality);
        drops.playOnAwake = false;
        scene.createObject("Droplets", &blood.transform()).addComponent<engine::ParticleSystem>(drops);
    }
    auto& marks = blood.addComponent<game::BloodMarks>();
    marks.stainMesh = art::bloodStainMesh();
    marks.poolMesh = art::bloodPoolMesh();
    marks.material = art::bloodMaterial();
    blood.addComponent<game::destroyAfter>().destroyTime = 3;
    return blood;
}

} // namespace content

#pragma once
// Where a bullet went in: a dark stain on the hide that rides with the part of the animal it hit
// (so it falls with the body), and a pool on the ground below the wound that spreads over a
// moment and stays. Sits on the blood burst's object, which is placed under the animal at the
// hit point; the marks outlive the burst. It moves that object out to the hide and turns it to
// face outwards, then plays the particle systems on it and its children (made not to play on
// their own), so the burst sprays from the wound.
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/render/Mesh.h"

namespace game {

class BloodMarks : public engine::Behaviour {
public:
    engine::MeshPtr stainMesh;     // the wound: about 1 m across before scaling, lying in its XZ plane
    engine::MeshPtr poolMesh;      // the pool: the same
    engine::MaterialPtr material;  // shared by both
    float stainSize = 0.16f;       // metres across. [Limit: 0.01..2]
    float poolSize = 0.7f;         // metres across once spread. [Limit: 0.05..5]
    float spreadSeconds = 1.2f;    // game seconds the pool takes to spread. [Limit: > 0]

    // What was made (empty before the first frame, or when there was nowhere to put it).
    engine::GameObject* stain() const { return m_stain.get(); }
    engine::GameObject* pool() const { return m_pool.get(); }

protected:
    void start() override;
    void update() override;

private:
    void placeStain();
    void placePool();
    engine::Ref<engine::GameObject> m_stain;
    engine::Ref<engine::GameObject> m_pool;
    float m_age = 0;
};

} // namespace game

// Ray casts through a hunting ground: 1,000 animals of 6 colliders each (boxes, spheres, capsules)
// on the "PossibleTarget" layer, spread over 300 x 300 m of terrain, and rays of 200 m.
// Goal: an all-hits ray in at most 10 us.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Terrain.h"

using namespace engine;

namespace {

constexpr int kAnimals = 1000;
constexpr float kField = 300;
constexpr float kRayLength = 200;
constexpr int kTargetLayer = 8;

// The constructor normalizes each direction, so the length given to a cast is a distance in
// metres.
struct Ray {
    Vec3 origin;
    Vec3 direction;
};

// Builds the terrain, the animals and two sets of 512 rays once, for the benchmarks to share. Both
// variants draw the same random numbers in the same order, so they differ only in the rigid
// bodies; a draw made for one variant alone would shift everything after it.
class HuntingGround {
public:
    // kinematicRoots: each animal's root carries a kinematic Rigidbody, so that its six colliders
    // are one body's shape and move as one.
    explicit HuntingGround(bool kinematicRoots) {
        setLayerName(kTargetLayer, "PossibleTarget");
        // The mask is looked up by name, so the layer has to be named first.
        mask = layerMask({"PossibleTarget"});
        Scene& scene = engine.activeScene();
        // The terrain is 400 m wide, 50 m beyond the field on each side. Its 129 samples a side
        // make 128 cells of 3.125 m, and the heights are filled row by row with x running fastest.
        TerrainDesc desc{.size = Vec2(kField + 100), .resolution = 129, .heights = {}};
        for (int z = 0; z < 129; ++z)
            for (int x = 0; x < 129; ++x) desc.heights.push_back(2 * std::sin(x * 0.15f) + 1.5f * std::cos(z * 0.2f));
        Terrain& terrain = createTerrain(scene, desc);
        // Centres the terrain on the field, from -200 to 200 in x and z. It is moved before the
        // animals are placed because their heights come from sampleHeight at world positions.
        terrain.transform().setPosition(Vec3(-(kField + 100) / 2, -4, -(kField + 100) / 2));

        std::mt19937_64 random(1234);
        std::uniform_real_distribution<float> across(-kField / 2, kField / 2), yaw(0, 360);
        for (int i = 0; i < kAnimals; ++i) {
            GameObject& animal = scene.createObject("Deer");
            const Vec3 at(across(random), 0, across(random));
            animal.transform().setPosition(Vec3(at.x, terrain.sampleHeight(at), at.z));
            animal.transform().setEulerAngles(Vec3(0, yaw(random), 0));
            Transform* root = &animal.transform();
            // Parts are children of the root, so the offsets below are in the animal's own space
            // and turn with its yaw.
            auto part = [&](const char* name, Vec3 local) -> GameObject& {
                GameObject& o = scene.createObject(name, root);
                o.transform().setLocalPosition(local);
                return o;
            };
            part("Target", Vec3(0, 1, 0)).addComponent<BoxCollider>(BoxColliderDesc{.size = Vec3(0.6f, 0.7f, 1.6f)});
            part("Head", Vec3(0, 1.6f, 1.0f)).addComponent<BoxCollider>(BoxColliderDesc{.size = Vec3(0.3f)});
            // The heart lies wholly inside the "Target" box: its height runs from 0.85 to 1.15 and
            // the box's from 0.65 to 1.35. A ray through the heart therefore crosses both
            // colliders, which gives the all-hits casts several hits on one animal.
            part("Heart", Vec3(0, 1.0f, 0.4f)).addComponent<SphereCollider>(SphereColliderDesc{.radius = 0.15f});
            part("Lungs", Vec3(0, 1.1f, 0.1f)).addComponent<SphereCollider>(SphereColliderDesc{.radius = 0.25f});
            part("Brain", Vec3(0, 1.65f, 1.05f)).addComponent<SphereCollider>(SphereColliderDesc{.radius = 0.08f});
            part("Neck", Vec3(0, 1.35f, 0.75f))
                .addComponent<CapsuleCollider>(
                    CapsuleColliderDesc{.radius = 0.12f, .height = 0.7f, .direction = Axis::Z});
            if (kinematicRoots) animal.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true});
            // Comes after the parts are made, since it can only reach children that exist; a part
            // added later would be missed by the mask.
            animal.setLayerRecursively(kTargetLayer);
            animals.push_back(&animal);
        }
        // Layer 0 is outside the mask, so the masked casts count animal colliders only, while
        // casts on all layers can also hit the ground.
        terrain.gameObject().setLayer(0);

        // Rays from random places at about shoulder height, in random level-ish directions, and
        // shots aimed at random animals from 50 m.
        std::uniform_real_distribution<float> angle(0, 2 * glm::pi<float>()), pitch(-0.05f, 0.05f);
        for (int i = 0; i < 512; ++i) {
            const float a = angle(random);
            const Vec3 origin(across(random), 0, across(random));
            rays.push_back({Vec3(origin.x, terrain.sampleHeight(origin) + 1.1f, origin.z),
                            glm::normalize(Vec3(std::cos(a), pitch(random), std::sin(a)))});
            // 7919 shares no factor with 1000, so the 512 shots aim at 512 different animals: shot
            // 1 at animal 919, shot 2 at animal 838.
            const GameObject& target = *animals[static_cast<size_t>(i * 7919) % animals.size()];
            // One metre above the root is the centre of the "Target" box. The shot starts 50 m
            // away on the level and 1 m higher (0.02 * 50), so it points slightly down.
            const Vec3 aim = target.transform().position() + Vec3(0, 1, 0);
            const Vec3 from = aim + Vec3(std::cos(a), 0.02f, std::sin(a)) * 50.0f;
            shots.push_back({from, glm::normalize(aim - from)});
        }
        physics = &engine.subsystem<PhysicsWorld>();
        engine.step(Clock::kFixedStep); // everything placed, one step run
    }

    // Declared first and so destroyed last: the pointers below refer to objects that live in this
    // engine.
    Engine engine;
    PhysicsWorld* physics = nullptr;
    uint32_t mask = 0;
    std::vector<GameObject*> animals;
    std::vector<Ray> rays;
    std::vector<Ray> shots;
};

// Each ground is built on the first call that asks for it, before that benchmark's timed loop, and
// then kept. Benchmarks share it, so animals stay where the last one left them.
HuntingGround& ground(bool kinematicRoots = false) {
    static HuntingGround plain(false);
    if (!kinematicRoots) return plain;
    static HuntingGround bodies(true);
    return bodies;
}

// The library divides the total by the iterations: 3,000 hits in 1,000 iterations show as 3.
void reportHits(benchmark::State& state, size_t hits) {
    state.counters["hits/ray"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}

// The first argument picks aimed shots or random rays, the second the ground with or without rigid
// bodies.
void BM_RaycastAll(benchmark::State& state) {
    HuntingGround& g = ground(state.range(1) != 0);
    const std::vector<Ray>& rays = state.range(0) ? g.shots : g.rays;
    std::vector<RaycastHit> hits;
    // One buffer serves all the casts, so up to 64 hits need no allocation in the timed loop.
    hits.reserve(64);
    size_t i = 0, total = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        total += g.physics->raycastAll(r.origin, r.direction, kRayLength, g.mask, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    reportHits(state, total);
}
BENCHMARK(BM_RaycastAll)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->ArgNames({"aimed", "bodies"});

// Uses the overload that returns a new vector, so its cost can be set against BM_RaycastAll with
// arguments 1 and 0, which casts the same shots into a reused buffer.
void BM_RaycastAllReturningAVector(benchmark::State& state) {
    HuntingGround& g = ground();
    size_t i = 0, total = 0;
    for (auto _ : state) {
        const Ray& r = g.shots[i++ % g.shots.size()];
        std::vector<RaycastHit> hits = g.physics->raycastAll(r.origin, r.direction, kRayLength, g.mask);
        total += hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    reportHits(state, total);
}
BENCHMARK(BM_RaycastAllReturningAVector);

void BM_RaycastNearest(benchmark::State& state) {
    HuntingGround& g = ground();
    size_t i = 0, total = 0;
    RaycastHit hit;
    for (auto _ : state) {
        const Ray& r = g.rays[i++ % g.rays.size()];
        // A cast adds at most one, so hits/ray is here the share of rays that hit anything, ground
        // included.
        total += g.physics->raycast(r.origin, r.direction, 10000, kAllLayers, hit);
        benchmark::DoNotOptimize(hit);
    }
    reportHits(state, total);
}
BENCHMARK(BM_RaycastNearest);

// A ray right after game code moved one animal: the world looks at every collider's transform.
void BM_RaycastAllAfterAMove(benchmark::State& state) {
    HuntingGround& g = ground();
    std::vector<RaycastHit> hits;
    hits.reserve(64);
    size_t i = 0, total = 0;
    for (auto _ : state) {
        // The animal and the shot share one counter but wrap at 1,000 and 512: iteration 512 moves
        // animal 512 and casts shot 0.
        Transform& t = g.animals[i % g.animals.size()]->transform();
        t.setPosition(t.position() + Vec3(0.001f, 0, 0));
        const Ray& r = g.shots[i++ % g.shots.size()];
        total += g.physics->raycastAll(r.origin, r.direction, kRayLength, g.mask, hits);
    }
    reportHits(state, total);
}
BENCHMARK(BM_RaycastAllAfterAMove);

// One frame with one fixed step over the resting ground (nothing moves).
void BM_FixedStepAtRest(benchmark::State& state) {
    HuntingGround& g = ground();
    for (auto _ : state) g.engine.step(Clock::kFixedStep);
}
BENCHMARK(BM_FixedStepAtRest);

// A frame of the hunt: every animal walks (as its navigation agent would move it), one fixed step
// runs, and the rifle casts its aiming ray and a shot.
void BM_FrameWithEveryAnimalWalking(benchmark::State& state) {
    HuntingGround& g = ground(state.range(0) != 0);
    std::vector<RaycastHit> hits;
    hits.reserve(64);
    size_t i = 0, total = 0;
    float sign = 1;
    for (auto _ : state) {
        // Flipping the sign makes the x part of the walk step back and forth by 0.02 m.
        sign = -sign;
        for (GameObject* a : g.animals) {
            Transform& t = a->transform();
            t.setPosition(t.position() + Vec3(0.02f * sign, 0, 0.01f));
        }
        g.engine.step(Clock::kFixedStep);
        const Ray& r = g.shots[i++ % g.shots.size()];
        // The aiming ray's result is not counted, so hits/ray covers the all-hits cast alone, as
        // in the other all-hits benchmarks.
        RaycastHit hit;
        g.physics->raycast(r.origin, r.direction, 10000, kAllLayers, hit);
        total += g.physics->raycastAll(r.origin, r.direction, kRayLength, g.mask, hits);
    }
    reportHits(state, total);
}
BENCHMARK(BM_FrameWithEveryAnimalWalking)->Arg(0)->Arg(1)->ArgNames({"bodies"});

} // namespace

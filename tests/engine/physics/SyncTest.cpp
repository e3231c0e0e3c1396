// What a sync visits: only colliders and bodies whose transforms moved, nothing when nothing did,
// no objects of the world's own, and animated scales resized in place.
#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

class SyncTest : public PhysicsTest {
protected:
    // An animal: a kinematic body at the root with a box of its own, and a zone on a part.
    struct Animal {
        GameObject* root;
        GameObject* part;
        GameObject* zone;
    };
    Animal animal(std::string name, Vec3 at) {
        GameObject& root = object(name, at);
        root.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true, .useGravity = false});
        root.addComponent<BoxCollider>(BoxColliderDesc{.center = {0, 0.25f, 0}, .size = {1, 0.5f, 2}}); // below the zone
        GameObject& part = object(name + "Body", {0, 1, 0}, &root.transform());
        GameObject& zone = box(name + "Zone", {0, 0, 0.5f}, Vec3(0.4f), &part.transform());
        return {&root, &part, &zone};
    }
    PhysicsWorld::SyncCounts counts() const { return engine.findSubsystem<PhysicsWorld>()->syncCounts(); }
};

TEST_F(SyncTest, NothingMovedMeansNothingVisitedAndTheWorldMakesNoObjects) {
    std::vector<Animal> herd;
    for (int i = 0; i < 20; ++i) herd.push_back(animal("A" + std::to_string(i), {float(i) * 5, 0, 20}));
    const size_t objects = scene().allObjects().size();
    frames(3);
    EXPECT_EQ(scene().allObjects().size(), objects);
    EXPECT_EQ(engine.persistentScene().allObjects().size(), 0u);

    const PhysicsWorld::SyncCounts before = counts();
    RaycastHit hit;
    for (int i = 0; i < 5; ++i) physics().raycast(Vec3(0, 1, 0), kForward, 100, kAllLayers, hit);
    frames(5);
    const PhysicsWorld::SyncCounts after = counts();
    EXPECT_EQ(after.syncs, before.syncs);
    EXPECT_EQ(after.collidersVisited, before.collidersVisited);
    EXPECT_EQ(after.bodiesVisited, before.bodiesVisited);
}

TEST_F(SyncTest, ASyncVisitsOnlyWhatMovedAndARayStillSeesItAtOnce) {
    std::vector<Animal> herd;
    for (int i = 0; i < 20; ++i) herd.push_back(animal("A" + std::to_string(i), {5 + float(i) * 5, 0, 20}));
    frames(2);
    const PhysicsWorld::SyncCounts before = counts();
    // One animal walks onto the ray's line; another turns its part.
    herd[7].root->transform().setPosition({0, 0, 20});
    herd[3].part->transform().setLocalEulerAngles({0, 30, 0});
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(0, 1, 0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object, herd[7].zone);
    EXPECT_NEAR(hit.distance, 20 + 0.5f - 0.2f, 1e-3f);
    const PhysicsWorld::SyncCounts after = counts();
    EXPECT_EQ(after.bodiesVisited - before.bodiesVisited, 1u);
    EXPECT_EQ(after.collidersVisited - before.collidersVisited, 3u); // the walker's two, the turned zone
    EXPECT_EQ(after.compoundsRebuilt, before.compoundsRebuilt);

    // The zone follows its part at once.
    herd[7].part->transform().setLocalPosition({0, 3, 1});
    ASSERT_TRUE(physics().raycast(Vec3(0, 3, 0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object, herd[7].zone);
    EXPECT_NEAR(hit.distance, 21 + 0.5f - 0.2f, 1e-3f);
}

// Zones moved only by animation wait until a ray reaches their body (it then meets them where the
// parts are drawn), or for a few steps; the rest of the herd is not visited by that ray.
TEST_F(SyncTest, AnimatedZonesWaitUntilARayReachesTheirBody) {
    std::vector<Animal> herd;
    for (int i = 0; i < 20; ++i) herd.push_back(animal("A" + std::to_string(i), {5 + float(i) * 5, 0, 20}));
    frames(2);
    const PhysicsWorld::SyncCounts before = counts();
    auto pose = [&](int frame) {
        Transform::setAnimationWrites(true);
        for (Animal& a : herd) a.part->transform().setLocalPosition({0, 1 + 0.3f * std::sin(0.7f * float(frame)), 0});
        Transform::setAnimationWrites(false);
    };
    for (int frame = 0; frame < 3; ++frame) {
        pose(frame);
        frames(1);
    }
    pose(3);
    const PhysicsWorld::SyncCounts posed = counts();
    EXPECT_GE(posed.collidersDeferred - before.collidersDeferred, 20u);
    EXPECT_LE(posed.collidersVisited - before.collidersVisited, 20u) << "the zones were not synced at every step";

    // A shot along the ray through one animal's zone meets it where its part is now.
    Animal& target = herd[7];
    const Vec3 zoneAt = target.zone->transform().position();
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(zoneAt.x, zoneAt.y, 0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object, target.zone);
    EXPECT_NEAR(hit.distance, zoneAt.z - 0.2f, 1e-3f);
    EXPECT_LE(counts().collidersVisited - posed.collidersVisited, 2u) << "only the body the ray reached";

    // Left alone, the waiting zones are synced within a few steps: then a ray has nothing to sync.
    frames(12);
    const uint64_t settled = counts().collidersVisited;
    ASSERT_TRUE(physics().raycast(Vec3(herd[12].zone->transform().position().x, zoneAt.y, 0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object, herd[12].zone);
    EXPECT_EQ(counts().collidersVisited, settled);
}

// A breathing chest: the part's scale moves a little every frame. The zone's box follows the
// scale exactly without its body's compound being built anew; a large change rebuilds it.
TEST_F(SyncTest, AnAnimatedScaleResizesTheZoneInPlace) {
    Animal a = animal("Deer", {0, 0, 20});
    frames(2);
    const uint64_t rebuilt = counts().compoundsRebuilt;
    RaycastHit hit;
    for (int i = 0; i < 30; ++i) {
        const float s = 1.0f + 0.08f * std::sin(float(i) * 0.4f);
        a.part->transform().setLocalScale(Vec3(s));
        frames(1);
        // The zone's front face: centre 0.5 s ahead of the part, half size 0.2 s.
        ASSERT_TRUE(physics().raycast(Vec3(0.05f, 1, 0), kForward, 100, kAllLayers, hit));
        ASSERT_EQ(hit.object, a.zone) << i;
        EXPECT_NEAR(hit.distance, 20 + (0.5f - 0.2f) * s, 1e-4f) << i;
        // Just beside the box at this scale: missed by the zone.
        std::vector<RaycastHit> hits = physics().raycastAll(Vec3(0.2f * s + 0.01f, 1, 0), kForward, 100, kAllLayers);
        for (const RaycastHit& h : hits) EXPECT_NE(h.object, a.zone) << i;
    }
    EXPECT_EQ(counts().compoundsRebuilt, rebuilt);

    a.part->transform().setLocalScale(Vec3(2));
    ASSERT_TRUE(physics().raycast(Vec3(0.05f, 1, 0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object, a.zone);
    EXPECT_NEAR(hit.distance, 20 + (0.5f - 0.2f) * 2, 1e-4f);
    EXPECT_EQ(counts().compoundsRebuilt, rebuilt + 1);
}

} // namespace
} // namespace physics_test

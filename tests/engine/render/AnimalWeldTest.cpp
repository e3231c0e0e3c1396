// The animals hold together: at every pose of every clip each part is welded to the part it hangs
// from (the joint lies inside both meshes, so no gap or floating piece shows, even up close in the
// kill camera), and the death pose lies on the ground instead of standing or floating.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "content/art/Art.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"

namespace {
using namespace engine;

const art::Species kAllSpecies[] = {art::Species::Deer, art::Species::Bison, art::Species::Raptor, art::Species::Rex,
                                    art::Species::Triceratops};

// How many times the closed shells of a mesh wind around a point (the sum of the solid angles of
// its triangles over 4 pi): about 1 inside one shell, 2 inside two overlapping ones, 0 outside.
float windingNumber(const Mesh& mesh, Vec3 p) {
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    double sum = 0;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const glm::dvec3 a = glm::dvec3(v[idx[t]].position - p), b = glm::dvec3(v[idx[t + 1]].position - p),
                         c = glm::dvec3(v[idx[t + 2]].position - p);
        const double la = glm::length(a), lb = glm::length(b), lc = glm::length(c);
        const double num = glm::dot(a, glm::cross(b, c));
        const double den = la * lb * lc + glm::dot(a, b) * lc + glm::dot(a, c) * lb + glm::dot(b, c) * la;
        sum += 2 * std::atan2(num, den);
    }
    return static_cast<float>(std::abs(sum) / (4 * std::numbers::pi));
}

bool inside(const Transform& part, Vec3 world) {
    const MeshRenderer* r = part.gameObject().getComponent<MeshRenderer>();
    return r && r->mesh() && windingNumber(*r->mesh(), part.inverseTransformPoint(world)) > 0.5f;
}

struct Joint {
    const char* part;
    const char* parent;
};
const Joint kJoints[] = {{"Body/Neck", "Body"},   {"Body/Neck/Head", "Body/Neck"}, {"Body/LegFL", "Body"},
                         {"Body/LegFR", "Body"},  {"Body/LegBL", "Body"},          {"Body/LegBR", "Body"},
                         {"Body/Tail", "Body"}};

TEST(AnimalWeld, TheWindingNumberTellsInsideFromOutside) {
    MeshBuilder b(true);
    b.capsule(0.5f, 2, 8).sphere(0.5f, 4, 6, place({0, 0.8f, 0}));
    const MeshPtr m = b.build("probe");
    EXPECT_NEAR(windingNumber(*m, {0, -0.5f, 0}), 1, 0.01f);
    EXPECT_NEAR(windingNumber(*m, {0, 0.8f, 0}), 2, 0.01f);
    EXPECT_NEAR(windingNumber(*m, {2, 0, 0}), 0, 0.01f);
}

TEST(AnimalWeld, EveryJointIsInsideBothPartsAtEveryPoseOfEveryClip) {
    for (art::Species s : kAllSpecies) {
        Engine engine;
        GameObject& model = art::buildAnimal(engine.activeScene(), s);
        std::vector<ClipPtr> clips;
        for (const auto& c : art::animalClips(s)) clips.push_back(c);
        Animation& anim = model.addComponent<Animation>(AnimationDesc{.clips = clips, .playAutomatically = false});
        // One line per species, clip and joint that comes apart, at its first pose.
        std::set<std::string> faults;
        for (const ClipPtr& clip : clips) {
            ASSERT_TRUE(anim.play(clip->name()));
            const int samples = 12;
            const float step = std::min(clip->length(), 4.0f) / samples;
            for (int i = 0; i <= samples; ++i) {
                for (const Joint& j : kJoints) {
                    Transform* part = model.transform().find(j.part);
                    Transform* parent = model.transform().find(j.parent);
                    ASSERT_TRUE(part && parent);
                    const Vec3 joint = part->position();
                    const std::string where = std::string(art::speciesName(s)) + " " + clip->name() + ": " + j.part;
                    if (!inside(*parent, joint)) faults.insert(where + " comes off " + j.parent);
                    if (!inside(*part, joint)) faults.insert(where + " has no flesh at its joint");
                }
                engine.run(std::max(1, int(std::round(step * 60))), 1 / 60.0f);
            }
        }
        for (const std::string& f : faults) ADD_FAILURE() << f;
    }
}

// The pieces of the head, body and legs are shapes that overlap into one silhouette: no part is
// made of boxes (the blocky joints the kill camera showed).
TEST(AnimalWeld, NoPartIsBuiltOfBoxes) {
    for (art::Species s : kAllSpecies) {
        Engine engine;
        GameObject& model = art::buildAnimal(engine.activeScene(), s);
        for (MeshRenderer* r : model.getComponentsInChildren<MeshRenderer>()) {
            const Mesh& m = *r->mesh();
            // A box's faces all face straight along the part's axes; a few flat caps are fine.
            int axisAligned = 0;
            for (const MeshVertex& v : m.vertices()) {
                const Vec3 n = glm::abs(v.normal);
                if (std::max({n.x, n.y, n.z}) > 0.9999f && n.x + n.y + n.z < 1.0001f) ++axisAligned;
            }
            EXPECT_LT(float(axisAligned), 0.25f * float(m.vertexCount())) << art::speciesName(s) << " " << m.name();
        }
    }
}

TEST(AnimalWeld, EachSpeciesIsOneSilhouetteOfThreeHundredToFifteenHundredTriangles) {
    for (art::Species s : kAllSpecies) {
        Engine engine;
        GameObject& model = art::buildAnimal(engine.activeScene(), s);
        int triangles = 0;
        for (MeshRenderer* r : model.getComponentsInChildren<MeshRenderer>()) triangles += r->mesh()->triangleCount();
        EXPECT_GE(triangles, 300) << art::speciesName(s);
        EXPECT_LE(triangles, 1500) << art::speciesName(s);
    }
}

// Bounds of everything the model draws, in world space.
Bounds drawnBounds(GameObject& model) {
    Bounds all = model.transform().find("Body")->gameObject().getComponent<MeshRenderer>()->worldBounds();
    for (MeshRenderer* r : model.getComponentsInChildren<MeshRenderer>()) all.encapsulate(r->worldBounds());
    return all;
}

TEST(AnimalWeld, TheDeathPoseLiesOnItsSideOnTheGround) {
    for (art::Species s : kAllSpecies) {
        Engine engine;
        GameObject& model = art::buildAnimal(engine.activeScene(), s);
        const Bounds standing = drawnBounds(model);
        const ClipPtr death = art::animalClip(s, "Death");
        ASSERT_NE(death, nullptr);
        Animation& anim = model.addComponent<Animation>(AnimationDesc{.clips = {death}, .playAutomatically = false});
        ASSERT_TRUE(anim.play("Death"));
        engine.run(150, 1 / 60.0f);
        const Bounds lying = drawnBounds(model);
        const art::AnimalSize size = art::animalSize(s);
        // Lower than it stood, and the body rests on the ground rather than hanging over it.
        EXPECT_LT(lying.max().y, 0.75f * standing.max().y) << art::speciesName(s);
        const Bounds body = model.transform().find("Body")->gameObject().getComponent<MeshRenderer>()->worldBounds();
        EXPECT_NEAR(body.min().y, 0, 0.08f * size.bodyY + 0.03f) << art::speciesName(s);
        // Nothing sinks far into the ground.
        EXPECT_GT(lying.min().y, -0.12f * size.bodyY) << art::speciesName(s);
        // The torso turned onto its side: its up axis now lies near the ground plane.
        EXPECT_LT(std::abs(model.transform().find("Body")->up().y), 0.2f) << art::speciesName(s);
    }
}

// The lowest point of the model as drawn (its vertices, not its parts' boxes, which a turn inflates).
float lowestPoint(GameObject& model) {
    float lowest = std::numeric_limits<float>::max();
    for (MeshRenderer* r : model.getComponentsInChildren<MeshRenderer>()) {
        const Mat4 m = r->transform().localToWorldMatrix();
        for (const MeshVertex& v : r->mesh()->vertices()) lowest = std::min(lowest, (m * Vec4(v.position, 1)).y);
    }
    return lowest;
}

// Through the whole fall, not only once it lies still: as the body rolls over its legs, no hoof,
// foot or flank goes into the ground (they dipped 7 cm mid-roll while the body came down).
TEST(AnimalWeld, NothingGoesIntoTheGroundDuringTheDeathRoll) {
    for (art::Species s : kAllSpecies) {
        Engine engine;
        GameObject& model = art::buildAnimal(engine.activeScene(), s);
        const float standingFloor = lowestPoint(model);
        Animation& anim = model.addComponent<Animation>(AnimationDesc{.clips = {art::animalClip(s, "Death")}, .playAutomatically = false});
        ASSERT_TRUE(anim.play("Death"));
        float lowest = 0;
        int worstFrame = 0;
        for (int frame = 1; frame <= 90; ++frame) {
            engine.step(1 / 60.0f);
            const float y = lowestPoint(model);
            if (y < lowest) {
                lowest = y;
                worstFrame = frame;
            }
        }
        EXPECT_GT(lowest, -0.02f) << art::speciesName(s) << " at frame " << worstFrame << " (standing, the lowest point is at "
                                  << standingFloor << ")";
    }
}

TEST(AnimalWeld, TheHuntsClipsComeFromTheArtWithItsPrefix) {
    Engine engine;
    GameObject& animal = engine.activeScene().createObject("Deer0");
    art::buildAnimal(engine.activeScene(), art::Species::Deer, &animal.transform());
    const ClipPtr death = art::animalClip(art::Species::Deer, "Death", "Model/");
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(art::animalClip(art::Species::Deer, "Nothing"), nullptr);
    Animation& anim = animal.addComponent<Animation>(AnimationDesc{.clips = {death}, .playAutomatically = false});
    ASSERT_TRUE(anim.play("Death"));
    engine.run(150, 1 / 60.0f);
    EXPECT_LT(std::abs(animal.transform().find("Model/Body")->up().y), 0.2f);
}

} // namespace

// Animal models: one shape recipe per species, built into shared part meshes.
#include "content/art/Animals.h"

#include "content/art/Modelling.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>


namespace art {

namespace {

// Everything a model is built from: the part meshes and where the joints sit.
struct Recipe {
    // Its bodyY is the height of the body's origin above the ground. Leg lengths, clip timing and
    // hit zones are derived from it, so a change reaches far beyond the model's stance.
    AnimalSize size;
    Vec4 coat, belly, dark;
    // These joints are the pivots the clips turn about. Both buildAnimal and lowestPoint read
    // them, which keeps the death clip's ground contact in step with the visible model.
    Vec3 neckJoint;   // in Body space
    Vec3 headJoint;   // in Neck space
    Vec3 frontHip;    // in Body space, x of the left leg (mirrored for the right)
    Vec3 backHip;
    Vec3 tailJoint;
    // Each mesh has its joint as origin. One leg mesh serves both the left and the right side, so
    // it must not be shaped for one side.
    MeshPtr body, neck, head, frontLeg, backLeg, tail;
};

// A ball of flesh round a part's joint (its origin): sunk into the parent part, it fills the seam
// however far the part swings, so the body reads as one piece.
void jointBall(MeshBuilder& b, float radius, Vec4 colour, Vec3 squash = Vec3(1), Vec3 at = Vec3(0)) {
    b.sphere(radius, 4, 8, place(at, {}, squash), colour);
}

// A leg hanging from its joint down to the ground `length` metres below.
MeshPtr leg(const char* name, float length, float thigh, float shin, Vec4 coat, Vec4 hoof, float bend) {
    MeshBuilder b(true);
    jointBall(b, thigh * 1.15f, coat);
    const float hoofHeight = 0.08f;
    // Half the length goes to the thigh, 0.08 to the hoof and the rest to the shin: a 0.9 m leg
    // gives 0.45, 0.08 and 0.37. The length must exceed 0.16 or nothing is left for the shin.
    const float upper = length * 0.5f, lower = length - upper - hoofHeight;
    // The extra thigh radius lengthens the capsule at both ends, so it runs into the body above
    // and past the knee below. The bend turns this piece alone; the shin stays upright.
    b.capsule(thigh, upper + thigh, 7, place({0, -upper * 0.5f, 0}, {bend, 0, 0}), coat);
    // Raising the centre by half the added radius puts all of the extra length at the knee. The
    // lower end stays at the top of the hoof instead of sinking through it.
    b.capsule(shin, lower + shin, 6, place({0, -upper - lower * 0.5f + shin * 0.5f, 0}), coat);
    // The centre lies half a hoof above -length, which puts the sole exactly on the ground when
    // the leg hangs straight.
    b.cylinder(shin * 1.25f, shin * 1.1f, hoofHeight, 6, place({0, -length + hoofHeight * 0.5f, 0.02f}), hoof);
    return b.build(name);
}

// The axes hold for the other recipes too: y is up and z points forward, so the head has a
// positive z and the tail a negative one. Positions are in metres from the part's own joint.
Recipe deer() {
    Recipe r;
    r.size = {1.7f, 1.25f, 0.95f, false, false};
    r.coat = {0.56f, 0.37f, 0.21f, 1};
    r.belly = {0.88f, 0.82f, 0.70f, 1};
    r.dark = {0.18f, 0.14f, 0.11f, 1};
    r.neckJoint = {0, 0.15f, 0.55f};
    r.headJoint = {0, 0.55f, 0.12f};
    r.frontHip = {0.16f, -0.05f, 0.45f};
    r.backHip = {0.15f, -0.02f, -0.45f};
    r.tailJoint = {0, 0.12f, -0.66f};
    MeshBuilder body(true);
    // A capsule stands upright by itself, so the 90 degree turn about x lays the torso along z.
    body.capsule(0.26f, 1.45f, 10, place({0, 0, 0}, {90, 0, 0}, {1, 1.05f, 1}), r.coat);
    // The pale ball is mostly buried in the torso. Its underside is at -0.13 - 0.22 * 0.6 =
    // -0.262, just below the torso's 0.26 radius, so it shows along the belly.
    body.sphere(0.22f, 5, 8, place({0, -0.13f, 0.05f}, {}, {1, 0.6f, 2.4f}), r.belly);
    r.body = body.build("Deer body");
    MeshBuilder neck(true);
    jointBall(neck, 0.13f, r.coat);
    jointBall(neck, 0.1f, r.coat, {1, 1, 1}, r.headJoint); // the throat, where the head turns
    neck.capsule(0.11f, 0.75f, 8, place({0, 0.28f, 0.1f}, {-25, 0, 0}), r.coat);
    neck.sphere(0.12f, 4, 6, place({0, 0.12f, 0.13f}, {}, {0.9f, 1.2f, 0.8f}), r.belly);
    r.neck = neck.build("Deer neck");
    MeshBuilder head(true);
    jointBall(head, 0.09f, r.coat);
    head.capsule(0.1f, 0.42f, 8, place({0, 0.02f, 0.12f}, {80, 0, 0}), r.coat);
    head.sphere(0.055f, 4, 6, place({0, -0.02f, 0.34f}), r.dark); // nose
    // The factor s mirrors a shape by flipping both its x offset and its roll about z. Flipping
    // just one of them would make the two sides lean the same way.
    for (float s : {-1.0f, 1.0f}) {
        head.cone(0.05f, 0.18f, 5, place({s * 0.09f, 0.12f, 0.0f}, {0, 0, s * -50}, {1, 1, 0.5f}), r.coat); // ears
        // Antlers: a beam with three tines.
        const Vec4 bone{0.85f, 0.78f, 0.62f, 1};
        head.cylinder(0.025f, 0.015f, 0.45f, 5, place({s * 0.1f, 0.28f, 0.02f}, {-15, 0, s * -25}), bone);
        head.cylinder(0.016f, 0.008f, 0.22f, 4, place({s * 0.17f, 0.38f, 0.1f}, {40, 0, s * -10}), bone);
        head.cylinder(0.016f, 0.008f, 0.2f, 4, place({s * 0.22f, 0.46f, 0.0f}, {10, 0, s * -40}), bone);
        head.cylinder(0.014f, 0.006f, 0.18f, 4, place({s * 0.15f, 0.5f, -0.04f}, {-20, 0, s * 15}), bone);
    }
    r.head = head.build("Deer head");
    // The hip's height above the ground is bodyY plus the hip's own offset, and that is the leg's
    // length. Moving a hip up or down therefore keeps the hooves on the ground.
    r.frontLeg = leg("Deer front leg", r.size.bodyY + r.frontHip.y, 0.07f, 0.035f, r.coat, r.dark, 5);
    r.backLeg = leg("Deer back leg", r.size.bodyY + r.backHip.y, 0.1f, 0.035f, r.coat, r.dark, -12);
    MeshBuilder tail(true);
    jointBall(tail, 0.05f, r.belly);
    tail.cone(0.07f, 0.2f, 6, place({0, -0.08f, -0.03f}, {-150, 0, 0}), r.belly);
    r.tail = tail.build("Deer tail");
    return r;
}

Recipe bison() {
    Recipe r;
    r.size = {2.8f, 1.75f, 1.05f, false, false};
    r.coat = {0.33f, 0.22f, 0.14f, 1};
    r.belly = {0.24f, 0.16f, 0.10f, 1};
    r.dark = {0.10f, 0.08f, 0.07f, 1};
    r.neckJoint = {0, 0.2f, 0.95f};
    r.headJoint = {0, 0.0f, 0.35f};
    r.frontHip = {0.28f, -0.15f, 0.7f};
    r.backHip = {0.26f, -0.1f, -0.75f};
    r.tailJoint = {0, 0.25f, -1.05f};
    MeshBuilder body(true);
    body.capsule(0.5f, 2.2f, 10, place({0, 0, -0.05f}, {90, 0, 0}, {1, 1.05f, 1}), r.coat);
    body.sphere(0.62f, 6, 9, place({0, 0.22f, 0.55f}, {}, {1, 1.05f, 1.1f}), r.belly); // the hump and shag
    r.body = body.build("Bison body");
    MeshBuilder neck(true);
    // This ball's centre is 0.15 from the joint and its radius 0.42, so it already covers the
    // joint and needs no separate jointBall.
    neck.sphere(0.42f, 5, 8, place({0, 0, 0.15f}, {}, {1, 1.1f, 1}), r.belly);
    r.neck = neck.build("Bison neck");
    MeshBuilder head(true);
    head.sphere(0.3f, 5, 8, place({0, -0.15f, 0.18f}, {}, {0.9f, 1.1f, 1.2f}), r.belly);
    head.capsule(0.17f, 0.45f, 7, place({0, -0.35f, 0.35f}, {30, 0, 0}), r.coat);
    const Vec4 horn{0.85f, 0.82f, 0.72f, 1};
    for (float s : {-1.0f, 1.0f}) {
        // The horn has two pieces. This one leans 70 degrees outward and its outer end comes to
        // about x 0.45, y 0.07, where the cone below takes over and turns upward. Move one and the
        // other must follow.
        head.cylinder(0.06f, 0.03f, 0.28f, 5, place({s * 0.32f, 0.02f, 0.12f}, {0, 0, s * -70}), horn);
        head.cone(0.035f, 0.18f, 5, place({s * 0.45f, 0.15f, 0.12f}, {0, 0, s * 10}), horn);
    }
    r.head = head.build("Bison head");
    r.frontLeg = leg("Bison front leg", r.size.bodyY + r.frontHip.y, 0.15f, 0.08f, r.belly, r.dark, 3);
    r.backLeg = leg("Bison back leg", r.size.bodyY + r.backHip.y, 0.17f, 0.08f, r.coat, r.dark, -8);
    MeshBuilder tail(true);
    jointBall(tail, 0.07f, r.coat);
    tail.cylinder(0.04f, 0.03f, 0.6f, 5, place({0, -0.3f, -0.05f}, {10, 0, 0}), r.coat);
    tail.sphere(0.08f, 3, 5, place({0, -0.62f, -0.07f}), r.dark);
    r.tail = tail.build("Bison tail");
    return r;
}

// Two-legged dinosaurs: a level torso balanced by a long tail, big back legs, small arms.
Recipe theropod(bool big) {
    // Offsets and radii are written for the raptor and multiplied by 3 for the big species. The
    // entries of size and the colours are chosen separately, so editing one of those for one
    // animal leaves the other alone.
    const float k = big ? 3.0f : 1.0f;
    Recipe r;
    r.size = {big ? 11.0f : 3.2f, big ? 4.2f : 1.4f, big ? 3.1f : 1.05f, true, true};
    r.coat = big ? Vec4{0.36f, 0.30f, 0.22f, 1} : Vec4{0.36f, 0.48f, 0.22f, 1};
    r.belly = big ? Vec4{0.62f, 0.55f, 0.42f, 1} : Vec4{0.78f, 0.74f, 0.50f, 1};
    r.dark = big ? Vec4{0.2f, 0.15f, 0.12f, 1} : Vec4{0.16f, 0.22f, 0.10f, 1};
    r.neckJoint = Vec3(0, 0.12f, 0.4f) * k;
    r.headJoint = Vec3(0, 0.32f, 0.18f) * k;
    r.frontHip = Vec3(0.14f, -0.12f, 0.38f) * k;
    r.backHip = Vec3(0.2f, -0.05f, -0.15f) * k;
    r.tailJoint = Vec3(0, 0.05f, -0.45f) * k;
    const std::string n = big ? "Rex " : "Raptor ";
    MeshBuilder body(true);
    body.capsule(0.28f * k, 1.15f * k, 10, place({0, 0, 0}, {88, 0, 0}), r.coat);
    body.sphere(0.22f * k, 5, 8, place(Vec3(0, -0.12f, 0.1f) * k, {}, {1, 0.6f, 2.2f}), r.belly);
    // Stripes across the back: flat lenses of the darker hide lying in the skin.
    for (int i = 0; i < 4; ++i)
        body.sphere(0.2f * k, 3, 7, place(Vec3(0, 0.2f, 0.3f - 0.2f * float(i)) * k, {}, {1.25f, 0.4f, 0.3f}), r.dark);
    r.body = body.build(n + "body");
    MeshBuilder neck(true);
    jointBall(neck, 0.15f * k, r.coat);
    jointBall(neck, 0.12f * k, r.coat, {1, 1, 1}, r.headJoint);
    neck.capsule(0.13f * k, 0.6f * k, 8, place(Vec3(0, 0.16f, 0.08f) * k, {-40, 0, 0}), r.coat);
    r.neck = neck.build(n + "neck");
    MeshBuilder head(true);
    // A rounded skull tapering into a long snout, a slimmer lower jaw under it, teeth along both.
    head.sphere(0.16f * k, 4, 8, place(Vec3(0, 0.04f, 0.02f) * k, {}, {0.85f, 0.8f, 1.0f}), r.coat);
    head.cylinder(0.12f * k, 0.07f * k, 0.42f * k, 7, place(Vec3(0, 0.03f, 0.26f) * k, {88, 0, 0}, {1, 1, 0.8f}), r.coat);
    head.sphere(0.075f * k, 3, 6, place(Vec3(0, 0.02f, 0.47f) * k, {}, {1, 0.8f, 1}), r.coat); // the snout's tip
    head.cylinder(0.09f * k, 0.05f * k, 0.4f * k, 6, place(Vec3(0, -0.07f, 0.22f) * k, {96, 0, 0}, {0.9f, 1, 0.45f}), r.belly);
    const Vec4 tooth{0.95f, 0.93f, 0.85f, 1};
    // Each side gets four teeth, at z 0.14, 0.22, 0.30 and 0.38 before scaling. The 180 degree
    // turn points the cones down from the upper jaw.
    for (float s : {-1.0f, 1.0f}) {
        for (int i = 0; i < 4; ++i)
            head.cone(0.014f * k, 0.05f * k, 4, place(Vec3(s * 0.065f, -0.03f, 0.14f + 0.08f * float(i)) * k, {180, 0, 0}), tooth);
        head.sphere(0.03f * k, 3, 5, place(Vec3(s * 0.11f, 0.1f, 0.06f) * k), {0.9f, 0.7f, 0.1f, 1}); // eyes
    }
    r.head = head.build(n + "head");
    MeshBuilder arm(true);
    jointBall(arm, 0.055f * k, r.coat);
    arm.capsule(0.04f * k, 0.32f * k, 6, place(Vec3(0, -0.14f, 0.04f) * k, {-30, 0, 0}), r.coat);
    arm.cone(0.03f * k, 0.1f * k, 4, place(Vec3(0, -0.3f, 0.13f) * k, {120, 0, 0}), r.dark);
    r.frontLeg = arm.build(n + "arm");
    MeshBuilder hind(true);
    const float hip = r.size.bodyY + r.backHip.y; // the joint's height above the feet
    jointBall(hind, 0.17f * k, r.coat);
    hind.capsule(0.14f * k, 0.55f * k, 8, place(Vec3(0, -0.22f, 0.06f) * k, {-20, 0, 0}), r.coat); // thigh
    hind.capsule(0.06f * k, 0.5f * k, 6, place(Vec3(0, -0.6f, 0.02f) * k, {25, 0, 0}), r.coat);    // shin
    // This piece and the foot are placed upward from the ground at -hip, while thigh and shin are
    // placed downward from the joint. A change to bodyY or to the hip's height shifts the two
    // pairs against each other, so check that the shin still meets this piece.
    hind.capsule(0.045f * k, 0.32f * k, 6, place({0, -hip + 0.18f * k, -0.06f * k}, {-15, 0, 0}), r.coat);
    // The foot: a flat, long pad with the toes forward.
    hind.sphere(0.15f * k, 3, 7, place({0, -hip + 0.05f * k, 0.06f * k}, {}, {0.45f, 0.33f, 1.0f}), r.dark);
    r.backLeg = hind.build(n + "leg");
    MeshBuilder tail(true);
    // The turn of -92 degrees points the cone backward with a slight droop. Centred 0.72 behind
    // the joint and 1.5 long, it reaches a little in front of the joint, which buries its wide end
    // in the torso.
    tail.cone(0.22f * k, 1.5f * k, 8, place(Vec3(0, -0.02f, -0.72f) * k, {-92, 0, 0}), r.coat);
    r.tail = tail.build(n + "tail");
    return r;
}

Recipe triceratops() {
    Recipe r;
    r.size = {6.5f, 2.7f, 1.6f, false, false};
    r.coat = {0.42f, 0.45f, 0.34f, 1};
    r.belly = {0.62f, 0.60f, 0.48f, 1};
    r.dark = {0.25f, 0.24f, 0.20f, 1};
    r.neckJoint = {0, 0.0f, 1.5f};
    r.headJoint = {0, 0.0f, 0.3f};
    r.frontHip = {0.55f, -0.35f, 1.1f};
    r.backHip = {0.6f, -0.25f, -1.0f};
    r.tailJoint = {0, 0.1f, -1.6f};
    MeshBuilder body(true);
    body.capsule(0.95f, 3.6f, 10, place({0, 0, 0}, {90, 0, 0}, {1.05f, 1, 1}), r.coat);
    body.sphere(0.8f, 5, 8, place({0, -0.4f, 0.2f}, {}, {1, 0.6f, 2}), r.belly);
    r.body = body.build("Triceratops body");
    MeshBuilder neck(true);
    neck.sphere(0.6f, 5, 8, place({0, -0.05f, 0.2f}), r.coat);
    r.neck = neck.build("Triceratops neck");
    MeshBuilder head(true);
    const Vec4 horn{0.9f, 0.86f, 0.74f, 1};
    jointBall(head, 0.45f, r.coat);
    head.sphere(0.6f, 5, 8, place({0, -0.15f, 0.45f}, {15, 0, 0}, {0.68f, 0.6f, 1.0f}), r.coat);
    // A thin disc tilted back by 60 degrees; being wider than the skull, it stands out round it.
    head.cylinder(1.0f, 1.05f, 0.12f, 10, place({0, 0.45f, 0.0f}, {-60, 0, 0}), {0.62f, 0.42f, 0.30f, 1}); // frill
    head.cone(0.12f, 0.25f, 5, place({0, 0.0f, 1.05f}, {60, 0, 0}), horn); // nose horn
    for (float s : {-1.0f, 1.0f}) head.cone(0.1f, 0.9f, 6, place({s * 0.28f, 0.35f, 0.75f}, {62, 0, 0}), horn);
    head.cone(0.18f, 0.3f, 4, place({0, -0.35f, 1.05f}, {110, 0, 0}), r.dark); // beak
    r.head = head.build("Triceratops head");
    r.frontLeg = leg("Triceratops front leg", r.size.bodyY + r.frontHip.y, 0.28f, 0.22f, r.coat, r.dark, 0);
    r.backLeg = leg("Triceratops back leg", r.size.bodyY + r.backHip.y, 0.34f, 0.24f, r.coat, r.dark, -5);
    MeshBuilder tail(true);
    tail.cone(0.55f, 2.2f, 8, place({0, -0.15f, -1.0f}, {-100, 0, 0}), r.coat);
    r.tail = tail.build("Triceratops tail");
    return r;
}

// Builds a species on its first request and keeps it for the rest of the run, so animals of one
// species share their meshes and callers may hold the reference. The enum's value is the array
// index. A new species needs a case here, since its slot would otherwise stay null and be
// dereferenced at the end.
const Recipe& recipe(Species s) {
    static std::array<std::unique_ptr<Recipe>, kSpeciesCount> cache;
    auto& slot = cache[static_cast<size_t>(s)];
    if (!slot) {
        switch (s) {
        case Species::Deer: slot = std::make_unique<Recipe>(deer()); break;
        case Species::Bison: slot = std::make_unique<Recipe>(bison()); break;
        case Species::Raptor: slot = std::make_unique<Recipe>(theropod(false)); break;
        case Species::Rex: slot = std::make_unique<Recipe>(theropod(true)); break;
        case Species::Triceratops: slot = std::make_unique<Recipe>(triceratops()); break;
        }
    }
    return *slot;
}

// Places a part at its joint in the parent's space. The object's name becomes a step in the paths
// used by the clips and hit zones, so it is more than a label.
engine::GameObject& part(engine::Scene& scene, engine::Transform& parent, const char* name, Vec3 at, const MeshPtr& mesh) {
    engine::GameObject& o = scene.createObject(name, &parent);
    o.transform().setLocalPosition(at);
    o.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = mesh, .material = material(Look::Solid)});
    return o;
}

} // namespace

std::string_view speciesName(Species s) {
    switch (s) {
    case Species::Deer: return "Deer";
    case Species::Bison: return "Bison";
    case Species::Raptor: return "Raptor";
    case Species::Rex: return "Rex";
    case Species::Triceratops: return "Triceratops";
    }
    return "";
}

// The first call for a species builds its whole recipe, meshes included, even though just the
// measurements are wanted.
AnimalSize animalSize(Species s) { return recipe(s).size; }
Vec4 coatColour(Species s) { return recipe(s).coat; }

// The model's origin is on the ground below the body. Head hangs from Neck and Neck from Body, so
// turning one carries the parts after it; legs and tail hang from Body. These names must match the
// paths in animalParts and hitZones.
engine::GameObject& buildAnimal(engine::Scene& scene, Species species, engine::Transform* parent) {
    const Recipe& r = recipe(species);
    engine::GameObject& model = scene.createObject("Model", parent);
    engine::GameObject& body = part(scene, model.transform(), "Body", {0, r.size.bodyY, 0}, r.body);
    engine::GameObject& neck = part(scene, body.transform(), "Neck", r.neckJoint, r.neck);
    part(scene, neck.transform(), "Head", r.headJoint, r.head);
    // Left legs take the negated x and right legs the recipe's own x; height and forward position
    // are the same for both.
    const Vec3 mirror(-1, 1, 1);
    part(scene, body.transform(), "LegFL", r.frontHip * mirror, r.frontLeg);
    part(scene, body.transform(), "LegFR", r.frontHip, r.frontLeg);
    part(scene, body.transform(), "LegBL", r.backHip * mirror, r.backLeg);
    part(scene, body.transform(), "LegBR", r.backHip, r.backLeg);
    part(scene, body.transform(), "Tail", r.tailJoint, r.tail);
    return model;
}

// The prefix is put in front as it stands, so it must bring its own slash: "Model/" gives
// "Model/Body/Neck/Head". The tail has no entry and simply follows the body.
engine::QuadrupedParts animalParts(const std::string& prefix) {
    return {.body = prefix + "Body", .neck = prefix + "Body/Neck", .head = prefix + "Body/Neck/Head",
            .legFL = prefix + "Body/LegFL", .legFR = prefix + "Body/LegFR", .legBL = prefix + "Body/LegBL",
            .legBR = prefix + "Body/LegBR"};
}

namespace {

// The number of steps, so there is one more sample than this: both the start and the end of the
// clip are included.
constexpr int kDeathSamples = 36;

// The lowest point of the animal posed by `clip` at clip time `time`, metres above the ground,
// with the body's own drop left out: the height by which the body must come down (or, while the
// legs still stand, go up) so the animal rests on the ground without going into it.
float lowestPoint(const Recipe& r, const engine::AnimationClip& clip, const engine::QuadrupedParts& p, float time) {
    // Gives a part's matrix relative to its parent: first the move to the joint, then the turn
    // about it. Clip positions are offsets added to the rest position. For the body, moves is
    // false, because its offset is the very thing being worked out.
    auto pose = [&](const std::string& path, Vec3 rest, bool moves) {
        const engine::PartPose at = clip.sample(path, time);
        engine::Mat4 m = glm::translate(engine::Mat4(1), rest + (moves && at.position ? *at.position : Vec3(0)));
        if (at.rotation) m = m * glm::mat4_cast(*at.rotation);
        return m;
    };
    float lowest = std::numeric_limits<float>::max();
    auto visit = [&](const MeshPtr& mesh, const engine::Mat4& m) {
        if (!mesh) return;
        // Every vertex is tested rather than the corners of a bounding box, since a turned box
        // would reach lower than the mesh and leave the animal floating.
        for (const engine::MeshVertex& v : mesh->vertices()) lowest = std::min(lowest, (m * Vec4(v.position, 1)).y);
    };
    // From here the matrices repeat the hierarchy of buildAnimal. A part added, moved or given
    // another parent there needs the same change here, or the fallen animal will sink or hover.
    const engine::Mat4 body = pose(p.body, {0, r.size.bodyY, 0}, false);
    const engine::Mat4 neck = body * pose(p.neck, r.neckJoint, true);
    const Vec3 mirror(-1, 1, 1);
    visit(r.body, body);
    visit(r.neck, neck);
    visit(r.head, neck * pose(p.head, r.headJoint, true));
    visit(r.frontLeg, body * pose(p.legFL, r.frontHip * mirror, true));
    visit(r.frontLeg, body * pose(p.legFR, r.frontHip, true));
    visit(r.backLeg, body * pose(p.legBL, r.backHip * mirror, true));
    visit(r.backLeg, body * pose(p.legBR, r.backHip, true));
    // The tail is not one of the clip's parts, so it gets its rest offset and no sampled pose.
    visit(r.tail, body * glm::translate(engine::Mat4(1), r.tailJoint));
    return lowest;
}

// The body's drop through the death clip, sampled finely enough that nothing dips between two
// samples: as the legs buckle and the body rolls onto its flank, the lowest point of the animal
// stays on the ground. Worked out once per species.
const std::vector<float>& deathDrop(Species species, const engine::AnimationClip& clip, const engine::QuadrupedParts& p) {
    // The species alone is the key. That works because the prefix changes the path names and not
    // the motion; a death clip that varied in some other way would need a wider key.
    static std::array<std::vector<float>, kSpeciesCount> cache;
    std::vector<float>& drop = cache[static_cast<size_t>(species)];
    if (drop.empty()) {
        const Recipe& r = recipe(species);
        // The bound is inclusive, so the last sample falls on the clip's end. Sample 18 of 36 is
        // taken at half its length.
        for (int i = 0; i <= kDeathSamples; ++i)
            drop.push_back(lowestPoint(r, clip, p, clip.length() * float(i) / kDeathSamples));
    }
    return drop;
}

// Cycle times grow with the square root of bodyY: at a height of 1 a walk cycle takes 1 second and
// a run cycle 0.5, at a height of 4 they take 2 and 1. Heights under 0.3 count as 0.3, which keeps
// tiny animals from twitching.
std::vector<std::shared_ptr<engine::AnimationClip>> makeAnimalClips(Species species, const std::string& prefix) {
    const Recipe& r = recipe(species);
    const AnimalSize s = r.size;
    const engine::QuadrupedParts p = animalParts(prefix);
    // Bigger animals stride slower.
    const float pace = std::sqrt(std::max(s.bodyY, 0.3f));
    const engine::Gait run = s.biped ? engine::Gait::Trot : engine::Gait::Gallop;
    // The front of these bounds limits the attack's lunge to half the distance from neck joint to
    // chest. With the chest at z 0.7 and the joint at 0.4 that is 0.15; it is also held between 0
    // and a quarter of bodyY.
    const engine::Bounds& torso = r.body->bounds();
    // Lying on its side the torso rests on its flank. The body's drop follows the pose through
    // the whole fall: a drop made straight from standing to lying pushed the standing legs into
    // the ground before the roll lifted them.
    auto death = engine::makeDeathClip({.name = "Death", .parts = p, .rollPart = p.body, .legFoldDegrees = 20,
                                        .neckDropDegrees = s.biped ? 20.0f : 35.0f});
    const std::vector<float>& drop = deathDrop(species, *death, p);
    // Key times use the same formula as the samples, so each offset lands on the pose it was
    // measured for. A lowest point at 0.3 lowers the body by 0.3; one at -0.1, below the ground,
    // raises it by 0.1.
    for (size_t i = 0; i < drop.size(); ++i)
        death->positionKey(p.body, death->length() * float(i) / kDeathSamples, Vec3(0, -drop[i], 0));
    // The neck strikes forward no further than the chest reaches, so it never leaves the body.
    const float lunge = std::clamp(0.5f * (torso.max().z - r.neckJoint.z), 0.0f, 0.25f * s.bodyY);
    return {
        engine::makeIdleClip({.name = "Idle", .parts = p}),
        engine::makeEatClip({.name = "Eat", .parts = p, .neckDownDegrees = s.biped ? 35.0f : 60.0f}),
        engine::makeGaitClip({.name = "Walk", .parts = p, .gait = s.biped ? engine::Gait::Trot : engine::Gait::Walk,
                              .cycleSeconds = 1.0f * pace, .swingDegrees = 20}),
        engine::makeGaitClip({.name = "Run", .parts = p, .gait = run, .cycleSeconds = 0.5f * pace, .swingDegrees = 35,
                              .bobHeight = 0.06f * s.bodyY, .pitchDegrees = 4}),
        death,
        engine::makeAttackClip({.name = "Attack", .parts = p, .lunge = lunge}),
    };
}

} // namespace

// Each call makes new clip objects; what is kept between calls is the recipe and the measured
// drop.
std::vector<std::shared_ptr<engine::AnimationClip>> animalClips(Species species, const std::string& prefix) {
    return makeAnimalClips(species, prefix);
}

// Makes the species' full set and picks one by its exact name, case included; an unknown name
// gives null. For several clips, one call to animalClips does less work.
std::shared_ptr<engine::AnimationClip> animalClip(Species species, std::string_view name, const std::string& prefix) {
    for (const auto& clip : animalClips(species, prefix))
        if (clip->name() == name) return clip;
    return nullptr;
}

std::vector<HitZone> hitZones(Species species) {
    const Recipe& r = recipe(species);
    const float k = r.size.bodyY; // zones scale with the animal
    const Vec3 bodySize = r.size.biped ? Vec3(0.5f, 0.5f, 1.1f) * k : Vec3(0.5f, 0.5f, 1.4f) * k;
    // Already in metres, so it is not multiplied by k below. For the deer's 0.45 the heart is
    // centred at z 0.405 and the lungs at 0.27, both a little behind the front legs.
    const float front = r.frontHip.z;
    // The paths are relative to the model object, so each zone moves with its part through the
    // clips. Brain lies inside Head, so one shot can meet both, and the user of this list has to
    // decide which counts.
    return {
        {"Target", "Body", {0, 0, 0}, bodySize},
        {"Heart", "Body", {0, -0.12f * k, front * 0.9f}, Vec3(0.16f) * k},
        {"Lungs", "Body", {0, 0.05f * k, front * 0.6f}, Vec3(0.24f, 0.2f, 0.24f) * k},
        {"Head", "Body/Neck/Head", {0, 0, 0.12f * k}, Vec3(0.3f) * k},
        {"Brain", "Body/Neck/Head", {0, 0.05f * k, 0.06f * k}, Vec3(0.1f) * k},
    };
}

} // namespace art

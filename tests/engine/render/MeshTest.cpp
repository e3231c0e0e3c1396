/*
 * Builds meshes and materials on the CPU and checks their data directly, without a window or a GL
 * context. The shape tests feed MeshBuilder output through expectFacesOutward(), which relies on
 * the same winding rule as the heightfield and append tests: cross(c - a, b - a) points out of the
 * front. The mesh tests cover what happens when raw vertices and indices are edited and
 * markChanged() is called. The material tests cover tint properties and the split between a shared
 * material and a renderer's own copy.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Render.h"
#include "support/LogCapture.h"

namespace {
using namespace engine;

// Every face of a convex shape must face away from its centre (counter-clockwise seen from
// outside), or back-face culling would show the inside.
void expectFacesOutward(const Mesh& mesh, Vec3 centre, const char* what) {
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    // An empty mesh would pass the loop without a single check. In a helper, ASSERT leaves only
    // the helper, so the calling test goes on.
    ASSERT_FALSE(idx.empty()) << what;
    int inward = 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
        const Vec3 a = v[idx[t]].position, b = v[idx[t + 1]].position, c = v[idx[t + 2]].position;
        // The operands are in this order because of the winding: a = (0, 0, 0), b = (1, 0, 0), c =
        // (0, 0, 1) gives (0, 1, 0), a face that looks up. Swapping them would turn the result of
        // each check round.
        const Vec3 front = glm::cross(c - a, b - a);
        // The length is twice the triangle's area. A triangle collapsed to a line or point has no
        // direction and is not drawn, so it is skipped.
        if (glm::length(front) < 1e-9f) continue;
        // Compares the front with the direction from the centre to the triangle's middle, which is
        // a valid test only for convex shapes.
        if (glm::dot(front, (a + b + c) / 3.0f - centre) <= 0) ++inward;
        // The stored normals agree with the winding.
        if (glm::dot(v[idx[t]].normal, front) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0) << what;
}

// `centre` is a point inside the solid for the facing test and need not be the middle of the
// bounds: the cone uses y = -0.5, nearer its wide base, while its bounds are centred on 0.
// `bounds` lists the centre and then half the size.
struct ShapeCase {
    const char* name;
    std::function<void(MeshBuilder&)> add;
    Vec3 centre;
    Bounds bounds;
};

TEST(MeshShapes, ConvexShapesFaceOutwardWithTheirBounds) {
    const ShapeCase cases[] = {
        {"box", [](MeshBuilder& b) { b.box({2, 4, 6}); }, {0, 0, 0}, {{0, 0, 0}, {1, 2, 3}}},
        {"moved box", [](MeshBuilder& b) { b.box({1, 1, 1}, place({5, 0, 0})); }, {5, 0, 0}, {{5, 0, 0}, {0.5f, 0.5f, 0.5f}}},
        {"mirrored box", [](MeshBuilder& b) { b.box({1, 1, 1}, place({0, 0, 0}, {}, {-1, 1, 1})); }, {0, 0, 0}, {{0, 0, 0}, {0.5f, 0.5f, 0.5f}}},
        {"cylinder", [](MeshBuilder& b) { b.cylinder(1, 1, 2, 16); }, {0, 0, 0}, {{0, 0, 0}, {1, 1, 1}}},
        {"cone", [](MeshBuilder& b) { b.cone(1, 2, 16); }, {0, -0.5f, 0}, {{0, 0, 0}, {1, 1, 1}}},
        {"sphere", [](MeshBuilder& b) { b.sphere(2, 8, 12); }, {0, 0, 0}, {{0, 0, 0}, {2, 2, 2}}},
        {"capsule", [](MeshBuilder& b) { b.capsule(0.5f, 3, 12); }, {0, 0, 0}, {{0, 0, 0}, {0.5f, 1.5f, 0.5f}}},
        {"lying capsule", [](MeshBuilder& b) { b.capsule(0.5f, 3, 12, place({}, {0, 0, 90})); }, {0, 0, 0}, {{0, 0, 0}, {1.5f, 0.5f, 0.5f}}},
    };
    for (const ShapeCase& c : cases) {
        // Both modes are run because the builder treats vertices and normals differently for flat
        // shading, and the stored normals are part of the check.
        for (bool flat : {false, true}) {
            MeshBuilder builder(flat);
            c.add(builder);
            MeshPtr mesh = builder.build(c.name);
            expectFacesOutward(*mesh, c.centre, c.name);
            // The length of the difference covers all three axes with one comparison.
            EXPECT_NEAR(glm::length(mesh->bounds().center - c.bounds.center), 0, 1e-4) << c.name;
            EXPECT_NEAR(glm::length(mesh->bounds().extents - c.bounds.extents), 0, 1e-4) << c.name;
        }
    }
}

TEST(MeshShapes, BoxHasTwelveTrianglesAndColours) {
    MeshBuilder b;
    b.box({1, 1, 1}, Mat4(1), {1, 0, 0, 1});
    MeshPtr m = b.build("red box");
    EXPECT_EQ(m->triangleCount(), 12);
    for (const MeshVertex& v : m->vertices()) EXPECT_EQ(v.color, Vec4(1, 0, 0, 1));
}

TEST(MeshShapes, HeightfieldWindsUpwardsWithSlopeNormals) {
    HeightfieldDesc d;
    // Four columns by three rows give 12 vertices and 3 * 2 cells of two triangles. With a spacing
    // of 2 the field is 6 by 4, and the origin centres it on zero.
    d.columns = 4;
    d.rows = 3;
    d.spacing = {2, 2};
    d.origin = {-3, 0, -2};
    // A slope rising along +X: 1 m per 2 m.
    for (int r = 0; r < d.rows; ++r)
        for (int c = 0; c < d.columns; ++c) d.heights.push_back(float(c));
    // The limit of 1.5 lies between the heights of the second and third columns, so v[0] at height
    // 0 is green and v[3] at height 3 is white.
    d.paint = [](Vec3 p, Vec3) { return p.y > 1.5f ? Vec4(1, 1, 1, 1) : Vec4(0, 0.5f, 0, 1); };
    MeshPtr m = makeHeightfieldMesh(d);
    EXPECT_EQ(m->vertexCount(), 12);
    EXPECT_EQ(m->triangleCount(), 3 * 2 * 2);
    const auto& v = m->vertices();
    const auto& idx = m->indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
        const Vec3 front = glm::cross(v[idx[t + 2]].position - v[idx[t]].position, v[idx[t + 1]].position - v[idx[t]].position);
        EXPECT_GT(front.y, 0) << "triangle " << t / 3 << " faces down";
    }
    // The normal leans back against the slope: (-0.5, 1, 0) normalised.
    EXPECT_NEAR(v[5].normal.x, -0.5f / std::sqrt(1.25f), 1e-5);
    // Vertex 5 is row 1, column 1, with neighbours on all sides. The square root is the length of
    // (-0.5, 1, 0).
    EXPECT_NEAR(v[5].normal.y, 1.0f / std::sqrt(1.25f), 1e-5);
    EXPECT_EQ(v[0].color, Vec4(0, 0.5f, 0, 1));
    EXPECT_EQ(v[3].color, Vec4(1, 1, 1, 1));
    EXPECT_EQ(m->bounds().min(), Vec3(-3, 0, -2));
    EXPECT_EQ(m->bounds().max(), Vec3(3, 3, 2));
}

TEST(MeshShapes, ABadHeightfieldGivesAnEmptyMeshAndOneError) {
    testing_support::LogCapture log;
    HeightfieldDesc d;
    d.columns = 4;
    d.rows = 4;
    // A grid of 4 by 4 needs 16 heights; 10 are too few.
    d.heights.assign(10, 0.0f);
    MeshPtr m = makeHeightfieldMesh(d, "Broken");
    EXPECT_TRUE(m->isEmpty());
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains("Broken"));
}

TEST(Mesh, BadIndicesAreReportedAndEmptied) {
    testing_support::LogCapture log;
    Mesh m("Torn");
    m.vertices().resize(3);
    // With three vertices the highest valid index is 2.
    m.indices() = {0, 1, 7};
    // Direct edits are not watched; the check and the emptying happen in this call.
    m.markChanged();
    EXPECT_TRUE(m.isEmpty());
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains("Torn"));
    // The vertices were emptied above, so these indices are out of range as well as too few for a
    // triangle. One call still adds just one error.
    m.indices() = {0, 1};
    m.markChanged();
    EXPECT_EQ(log.errorCount(), 2);
}

TEST(Mesh, AppendTransformsAndKeepsRevisionsMoving) {
    MeshBuilder b;
    b.box({1, 1, 1});
    MeshPtr box = b.build("box");
    Mesh combined("combined");
    const uint64_t before = combined.revision();
    combined.append(*box, place({10, 0, 0}), {0.5f, 0.5f, 0.5f, 1});
    // Scaling by -1 on one axis reverses the winding, so append() has to turn the triangles back
    // or the copy would show its inside.
    combined.append(*box, place({-10, 0, 0}, {}, {-1, 1, 1}));
    EXPECT_GT(combined.revision(), before);
    EXPECT_EQ(combined.triangleCount(), 24);
    // The copies are centred at 10 and -10 and reach half a unit further, so the bounds run from
    // -10.5 to 10.5.
    EXPECT_NEAR(combined.bounds().extents.x, 10.5f, 1e-5);
    EXPECT_EQ(combined.vertices()[0].color, Vec4(0.5f, 0.5f, 0.5f, 1));
    // The mirrored copy still faces outwards.
    for (size_t t = 36; t < combined.indices().size(); t += 3) {
        // The loop starts at index 36 because the first box took 12 triangles of three indices.
        const auto& v = combined.vertices();
        const auto& i = combined.indices();
        const Vec3 a = v[i[t]].position, bb = v[i[t + 1]].position, c = v[i[t + 2]].position;
        EXPECT_GT(glm::dot(glm::cross(c - a, bb - a), (a + bb + c) / 3.0f - Vec3(-10, 0, 0)), 0);
    }
    EXPECT_NE(box->id(), combined.id());
}

TEST(Material, TintMultipliesColourAndMissingPropertiesWarnOnce) {
    testing_support::LogCapture log;
    Material m({.name = "BrakeLight", .shader = ShaderKind::Transparent, .color = {1, 0, 0, 1}});
    EXPECT_FALSE(m.hasProperty("_TintColor"));
    EXPECT_EQ(m.finalColor(), (Color{1, 0, 0, 1}));
    // A missing property reads as a default Color, and the second read adds no further warning.
    EXPECT_EQ(m.getColor("_TintColor"), Color{});
    EXPECT_EQ(m.getColor("_TintColor"), Color{});
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("BrakeLight"));
    m.setColor("_TintColor", {1, 1, 1, 0.5f});
    EXPECT_TRUE(m.hasProperty("_TintColor"));
    EXPECT_EQ(m.getColor("_TintColor"), (Color{1, 1, 1, 0.5f}));
    // The product is taken channel by channel: alpha 1 * 0.5 gives 0.5, and red stays 1.
    EXPECT_EQ(m.finalColor(), (Color{1, 0, 0, 0.5f}));
    auto copy = m.clone();
    // The copy has the same properties but an id of its own, so the two can be told apart.
    EXPECT_NE(copy->id(), m.id());
    EXPECT_EQ(copy->finalColor(), m.finalColor());
}

TEST(Material, ARenderersOwnMaterialLeavesTheSharedOneAlone) {
    Engine engine;
    auto shared = std::make_shared<Material>(MaterialDesc{.name = "Lamp", .color = {1, 1, 1, 1}});
    GameObject& a = engine.activeScene().createObject("A");
    GameObject& b = engine.activeScene().createObject("B");
    auto& ra = a.addComponent<MeshRenderer>(MeshRendererDesc{.material = shared});
    auto& rb = b.addComponent<MeshRenderer>(MeshRendererDesc{.material = shared});
    // The first call to material() swaps the shared material for a private copy, which is why
    // reading through sharedMaterial() and editing through material() are kept apart.
    ra.material().setColor("_TintColor", {1, 0, 0, 1});
    EXPECT_NE(ra.sharedMaterial(), shared);
    EXPECT_EQ(rb.sharedMaterial(), shared);
    EXPECT_FALSE(shared->hasProperty("_TintColor"));
    // The copy is made once: the second call edits the same copy.
    Material* first = &ra.material();
    EXPECT_EQ(&ra.material(), first);
    EXPECT_EQ(ra.material().getColor("_TintColor"), (Color{1, 0, 0, 1}));
}

} // namespace

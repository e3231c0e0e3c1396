#pragma once
// Test ground for navigation: a heightfield grid that offers itself as walkable geometry, and a
// fixture with an engine on a temporary data folder, stepping fixed frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "support/LogCapture.h"

namespace nav_test {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

using HeightFunction = std::function<float(float x, float z)>;

inline float flat(float, float) { return 0.0f; }

// A square grid of `cells` x `cells` quads of `spacing` metres from `origin` (x and z), with the
// height of each vertex from `height`. Wound counter-clockwise seen from above, unless `flipped`.
class TestGround final : public Component, public NavGeometrySource {
public:
    TestGround(int cells, float spacing, HeightFunction height = flat, Vec3 origin = Vec3{0}, bool flipped = false)
        : m_cells(cells), m_spacing(spacing), m_height(std::move(height)), m_origin(origin), m_flipped(flipped) {}

    float heightAt(float x, float z) const { return m_origin.y + m_height(x, z); }

    void collectNavGeometry(TriangleMesh& out) const override {
        const uint32_t base = static_cast<uint32_t>(out.vertices.size());
        const int n = m_cells + 1;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const float x = m_origin.x + static_cast<float>(i) * m_spacing;
                const float z = m_origin.z + static_cast<float>(j) * m_spacing;
                out.vertices.push_back({x, heightAt(x, z), z});
            }
        auto at = [&](int i, int j) { return base + static_cast<uint32_t>(j * n + i); };
        for (int j = 0; j < m_cells; ++j)
            for (int i = 0; i < m_cells; ++i) {
                const uint32_t a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
                const uint32_t tris[6] = {a, c, b, b, c, d};
                for (int k = 0; k < 6; k += 3) {
                    out.indices.push_back(tris[k]);
                    out.indices.push_back(m_flipped ? tris[k + 2] : tris[k + 1]);
                    out.indices.push_back(m_flipped ? tris[k + 1] : tris[k + 2]);
                }
            }
    }
    NavArea navArea() const override { return NavArea::Walkable; }

private:
    int m_cells;
    float m_spacing;
    HeightFunction m_height;
    Vec3 m_origin;
    bool m_flipped;
};

// Hands out a fixed mesh, for broken-input cases.
class RawSource final : public Component, public NavGeometrySource {
public:
    RawSource(TriangleMesh mesh, NavArea area) : m_mesh(std::move(mesh)), m_area(area) {}
    void collectNavGeometry(TriangleMesh& out) const override {
        out.vertices.insert(out.vertices.end(), m_mesh.vertices.begin(), m_mesh.vertices.end());
        out.indices.insert(out.indices.end(), m_mesh.indices.begin(), m_mesh.indices.end());
    }
    NavArea navArea() const override { return m_area; }

private:
    TriangleMesh m_mesh;
    NavArea m_area;
};

inline std::filesystem::path makeTempFolder() {
    static std::atomic<int> counter{0};
    auto folder = std::filesystem::temp_directory_path() /
                  ("ws-nav-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline float horizontalDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class NavFixture : public ::testing::Test {
protected:
    NavFixture() : folder(makeTempFolder()) { engine = std::make_unique<Engine>(EngineDesc{.dataFolder = folder}); }
    ~NavFixture() override {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    Scene& scene() { return engine->activeScene(); }
    NavMeshWorld& nav() { return engine->subsystem<NavMeshWorld>(); }

    TestGround& addGround(int cells, float spacing, HeightFunction height = flat, Vec3 origin = Vec3{0},
                          bool flipped = false) {
        GameObject& o = scene().createObject("Terrain");
        return o.addComponent<TestGround>(cells, spacing, std::move(height), origin, flipped);
    }
    GameObject& addBox(std::string name, Vec3 center, Vec3 size) {
        GameObject& o = scene().createObject(std::move(name));
        o.transform().setPosition(center);
        o.addComponent<NavBoxObstacle>(size);
        return o;
    }
    NavMeshAgent& addAgent(std::string name, Vec3 position, NavMeshAgentDesc desc = {}) {
        GameObject& o = scene().createObject(std::move(name));
        o.transform().setPosition(position);
        return o.addComponent<NavMeshAgent>(desc);
    }
    NavBuildReport build(const NavBakeSettings& settings = {}) { return nav().build(scene(), settings); }

    void frames(int n) { engine->run(n, kFrame); }
    // Steps frames until `done` holds; false when it never did within `maxFrames`.
    bool runUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine->step(kFrame);
        }
        return done();
    }

    std::filesystem::path folder;
    testing_support::LogCapture log;
    std::unique_ptr<Engine> engine;
};

} // namespace nav_test

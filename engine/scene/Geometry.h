#pragma once
// Geometry that engine parts share without knowing each other: a component that offers walkable
// ground or a static obstacle to the navigation mesh implements NavGeometrySource.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct TriangleMesh {
    std::vector<Vec3> vertices;   // world space
    std::vector<uint32_t> indices; // three per triangle, counter-clockwise seen from above
};

enum class NavArea { Walkable, Obstacle };

class NavGeometrySource {
public:
    virtual ~NavGeometrySource() = default;
    // Appends this source's world-space triangles to `out`.
    virtual void collectNavGeometry(TriangleMesh& out) const = 0;
    virtual NavArea navArea() const = 0;
};

} // namespace engine

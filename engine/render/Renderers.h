#pragma once
// What draws: mesh renderers (one mesh on one object), mesh instances (one mesh many times under
// one object, for vegetation and rocks) and the outline highlight.
//
// Renderers with the same mesh and material are drawn together in one instanced draw by the GPU
// renderer, so sharing meshes and materials between copies keeps the draw calls down.
#include <algorithm>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Bounds.h"
#include "engine/render/Mesh.h"

namespace engine {

class RenderWorld;

// What a renderer is to the picture, for the quality levels (RenderWorld's QualityLevel):
// Essential is always drawn; Plants are thinned on low quality; NearGround (grass cards, pebbles
// about the player) and Effect (extra particles) are left out where the level says so.
enum class RenderDetail { Essential, Plants, NearGround, Effect };

struct MeshRendererDesc {
    MeshPtr mesh{};
    MaterialPtr material{};
    bool castShadows = true;
    bool receiveShadows = true;
};

// Draws a mesh with the object's transform. A renderer without a mesh or material draws nothing
// and logs one warning naming its object.
class MeshRenderer final : public Component {
public:
    explicit MeshRenderer(MeshRendererDesc desc = {});

    const MeshPtr& mesh() const { return m_mesh; }
    void setMesh(MeshPtr mesh) { m_mesh = std::move(mesh); }
    const MaterialPtr& sharedMaterial() const { return m_material; }
    void setSharedMaterial(MaterialPtr material);
    // This renderer's own material: a copy of the shared one made on the first call, so that
    // changing it (a brake light's "_TintColor") changes only this renderer. Without a shared
    // material it starts from a default one.
    Material& material();
    bool castShadows() const { return m_castShadows; }
    void setCastShadows(bool on) { m_castShadows = on; }
    bool receiveShadows() const { return m_receiveShadows; }
    void setReceiveShadows(bool on) { m_receiveShadows = on; }

    // The mesh's bounds in world space; a point at the object's position without a mesh.
    Bounds worldBounds() const;
    // Drawn by at least one camera in the last rendered frame.
    bool isVisible() const;

    // Engine internals: the frame number of the last frame a camera drew it.
    void markVisible(uint64_t frame) { m_lastVisibleFrame = frame; }
    bool reportMissing() const; // true the first time it is called on a renderer that lacks a mesh or material

protected:
    void onEnable() override;
    void onDisable() override;

private:
    MeshPtr m_mesh;
    MaterialPtr m_material;
    bool m_ownMaterial = false;
    bool m_castShadows;
    bool m_receiveShadows;
    uint64_t m_lastVisibleFrame = 0;
    mutable bool m_reported = false;
    RenderWorld* m_world = nullptr;
};

struct MeshInstancesDesc {
    MeshPtr mesh{};
    MaterialPtr material{};
    std::vector<Mat4> instances{}; // placements relative to the object
    bool castShadows = true;
    // Instances further than this from the camera are not drawn (metres; 0: the quality level's
    // draw distance).
    float cullDistance = 0;
    RenderDetail detail = RenderDetail::Essential;
};

// One mesh drawn many times under one object: trees, grass, rocks. Each instance is culled on its
// own against the view and the draw distance.
class MeshInstances final : public Component {
public:
    explicit MeshInstances(MeshInstancesDesc desc = {});

    const MeshPtr& mesh() const { return m_mesh; }
    const MaterialPtr& material() const { return m_material; }
    void setMesh(MeshPtr mesh) { m_mesh = std::move(mesh); }
    void setMaterial(MaterialPtr material) { m_material = std::move(material); }
    const std::vector<Mat4>& instances() const { return m_instances; }
    void setInstances(std::vector<Mat4> instances) { m_instances = std::move(instances); }
    void addInstance(const Mat4& placement) { m_instances.push_back(placement); }
    int instanceCount() const { return static_cast<int>(m_instances.size()); }
    bool castShadows() const { return m_castShadows; }
    float cullDistance() const { return m_cullDistance; }
    RenderDetail detail() const { return m_detail; }
    void setCullDistance(float metres) { m_cullDistance = std::max(metres, 0.0f); }
    bool reportMissing() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    MeshPtr m_mesh;
    MaterialPtr m_material;
    std::vector<Mat4> m_instances;
    bool m_castShadows;
    float m_cullDistance;
    RenderDetail m_detail;
    mutable bool m_reported = false;
    RenderWorld* m_world = nullptr;
};

struct OutlineDesc {
    Color color{1.0f, 0.55f, 0.0f, 1.0f};
    float width = 3; // pixels at any distance. [Limit: 0..20]
};

// The outline highlight: while enabled, every mesh renderer of its object and of the object's
// descendants is drawn with a coloured rim.
class Outline final : public Component {
public:
    explicit Outline(OutlineDesc desc = {});
    Color color() const { return m_desc.color; }
    void setColor(Color c) { m_desc.color = c; }
    float width() const { return m_desc.width; }
    void setWidth(float pixels);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    OutlineDesc m_desc;
    RenderWorld* m_world = nullptr;
};

} // namespace engine

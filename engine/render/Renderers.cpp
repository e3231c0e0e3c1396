/*
 * Puts mesh renderers, instance sets and outlines on the render world's lists while they are
 * enabled. Enabling looks up the RenderWorld and adds the component; disabling removes it through
 * the pointer kept from then. The world stores plain pointers, so a component has to be disabled
 * before it is destroyed. Drawing happens elsewhere, from the mesh, material and settings held
 * here.
 */
#include "engine/render/Renderers.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderWorld.h"

namespace engine {

// ---- MeshRenderer ------------------------------------------------------------------------------

MeshRenderer::MeshRenderer(MeshRendererDesc desc)
    : m_mesh(std::move(desc.mesh)), m_material(std::move(desc.material)), m_castShadows(desc.castShadows),
      m_receiveShadows(desc.receiveShadows) {}

void MeshRenderer::onEnable() {
    m_world = &engine().subsystem<RenderWorld>();
    m_world->add(*this);
}

void MeshRenderer::onDisable() {
    if (m_world) m_world->remove(*this);
}

// Clearing the flag makes the next material() call clone the new material; otherwise that call
// would hand out the shared one for editing.
void MeshRenderer::setSharedMaterial(MaterialPtr material) {
    m_material = std::move(material);
    m_ownMaterial = false;
}

Material& MeshRenderer::material() {
    if (!m_ownMaterial) {
        // The clone replaces m_material, so sharedMaterial() returns this private copy from here
        // on.
        m_material = m_material ? m_material->clone() : std::make_shared<Material>(MaterialDesc{.name = "Default"});
        m_ownMaterial = true;
    }
    return *m_material;
}

Bounds MeshRenderer::worldBounds() const {
    const Mat4 m = transform().localToWorldMatrix();
    if (!m_mesh) return {Vec3(m[3]), Vec3(0)};
    return m_mesh->bounds().transformed(m);
}

bool MeshRenderer::isVisible() const {
    // Frame 0 means never drawn. Without that test, a new renderer would count as visible while
    // renderedFrames() is still 0.
    return m_world && m_lastVisibleFrame != 0 && m_lastVisibleFrame == m_world->renderedFrames();
}

bool MeshRenderer::reportMissing() const {
    if (m_reported) return false;
    m_reported = true;
    // With both missing, the mesh is the one named.
    logWarning("{}: MeshRenderer has no {}; it draws nothing", gameObject().path(), m_mesh ? "material" : "mesh");
    return true;
}

// ---- MeshInstances -----------------------------------------------------------------------------

MeshInstances::MeshInstances(MeshInstancesDesc desc)
    : m_mesh(std::move(desc.mesh)), m_material(std::move(desc.material)), m_instances(std::move(desc.instances)),
      m_castShadows(desc.castShadows), m_cullDistance(std::max(desc.cullDistance, 0.0f)),
      m_detail(desc.detail) {}

void MeshInstances::onEnable() {
    m_world = &engine().subsystem<RenderWorld>();
    m_world->add(*this);
}

void MeshInstances::onDisable() {
    if (m_world) m_world->remove(*this);
}

bool MeshInstances::reportMissing() const {
    if (m_reported) return false;
    m_reported = true;
    logWarning("{}: MeshInstances has no {}; it draws nothing", gameObject().path(), m_mesh ? "material" : "mesh");
    return true;
}

// ---- Outline -----------------------------------------------------------------------------------

Outline::Outline(OutlineDesc desc) : m_desc(desc) { setWidth(desc.width); }

// The constructor passes its width through here too, so 25 becomes 20 and -1 becomes 0.
void Outline::setWidth(float pixels) { m_desc.width = std::clamp(pixels, 0.0f, 20.0f); }

void Outline::onEnable() {
    m_world = &engine().subsystem<RenderWorld>();
    m_world->add(*this);
}

void Outline::onDisable() {
    if (m_world) m_world->remove(*this);
}

} // namespace engine

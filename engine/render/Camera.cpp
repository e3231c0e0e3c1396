/*
 * Keeps a camera's settings within usable limits and converts points between world, viewport and
 * window pixels. Enabling the component adds it to the RenderWorld, which also supplies the screen
 * size behind pixelRect() and aspect(). The screen conversions wrap the viewport ones, and the
 * rays are built from viewportToWorldPoint.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Camera::Camera(CameraDesc desc) : m_desc(desc) {
    // The setters run again over the copied description so that its values obey the same limits as
    // later changes.
    setFieldOfView(desc.fieldOfView);
    setClipPlanes(desc.nearClip, desc.farClip);
    setViewport(desc.viewport);
}

RenderWorld& Camera::world() const {
    // Looked up on first use and then kept; the constructor's setters never need it.
    if (!m_world) m_world = &engine().subsystem<RenderWorld>();
    return *m_world;
}

void Camera::onEnable() { world().add(*this); }
void Camera::onDisable() { world().remove(*this); }

void Camera::setFieldOfView(float degrees) {
    // std::clamp would let NaN through, so non-finite angles fall back to 60.
    m_desc.fieldOfView = std::isfinite(degrees) ? std::clamp(degrees, 1.0f, 179.0f) : 60.0f;
}

void Camera::setClipPlanes(float nearMetres, float farMetres) {
    // Written as negated comparisons so that a NaN near plane is caught too. Near 5 with far 2
    // becomes 5 .. 5.01; near 0 with far 100 becomes 0.01 .. 100.
    if (!(nearMetres > 0) || !(farMetres > nearMetres)) {
        const float fixedNear = nearMetres > 0 ? nearMetres : 0.01f;
        const float fixedFar = std::max(farMetres, fixedNear + 0.01f);
        logWarning("camera: clip planes {} .. {} m are out of order; using {} .. {} m", nearMetres, farMetres,
                   fixedNear, fixedFar);
        nearMetres = fixedNear;
        farMetres = fixedFar;
    }
    m_desc.nearClip = nearMetres;
    m_desc.farClip = farMetres;
}

void Camera::setViewport(ViewportRect r) {
    r.width = std::max(r.width, 0.0f);
    r.height = std::max(r.height, 0.0f);
    m_desc.viewport = r;
}

PixelRect Camera::pixelRect() const {
    const float w = float(world().screenWidth()), h = float(world().screenHeight());
    const ViewportRect& v = m_desc.viewport;
    // Edges are rounded, not widths, so neighbouring viewports meet without a gap: on 101 pixels,
    // halves split at 0.5 cover 0..51 and 51..101.
    const int x0 = int(std::lround(std::clamp(v.x, 0.0f, 1.0f) * w));
    const int x1 = int(std::lround(std::clamp(v.x + v.width, 0.0f, 1.0f) * w));
    // Viewport fractions count up from the bottom; window pixels count down from the top.
    const int top = int(std::lround((1 - std::clamp(v.y + v.height, 0.0f, 1.0f)) * h));
    const int bottom = int(std::lround((1 - std::clamp(v.y, 0.0f, 1.0f)) * h));
    return {x0, top, std::max(x1 - x0, 0), std::max(bottom - top, 0)};
}

float Camera::aspect() const {
    const PixelRect r = pixelRect();
    return r.width > 0 && r.height > 0 ? float(r.width) / float(r.height) : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    // Inverse of the camera's pose: move the world by minus the position, then undo the rotation,
    // for which the conjugate of a unit quaternion suffices.
    return glm::mat4_cast(glm::conjugate(glm::normalize(t.rotation()))) * glm::translate(Mat4(1), -t.position());
}

Mat4 Camera::projectionMatrix() const {
    // Left-handed: camera space looks along +Z, as our objects do.
    return glm::perspectiveLH_NO(glm::radians(m_desc.fieldOfView), aspect(), m_desc.nearClip, m_desc.farClip);
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    const Vec4 view = viewMatrix() * Vec4(world, 1);
    const Vec4 clip = projectionMatrix() * view;
    // Clip w equals the depth in front of the camera, so a point level with the camera can't be
    // divided and reports the viewport centre. Behind the camera w is negative and x and y come
    // out mirrored, so check z before using them.
    if (std::abs(clip.w) < 1e-9f) return {0.5f, 0.5f, view.z};
    const Vec3 ndc = Vec3(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
    const float tanHalf = std::tan(glm::radians(m_desc.fieldOfView) * 0.5f);
    // Undoes the projection from the field of view alone, so the clip planes have no effect. With
    // 60 degrees, aspect 1 and v = (1, 0.5, 10), the camera-space point is about (5.77, 0, 10).
    const Vec3 view((v.x * 2 - 1) * v.z * tanHalf * aspect(), (v.y * 2 - 1) * v.z * tanHalf, v.z);
    return Vec3(glm::inverse(viewMatrix()) * Vec4(view, 1));
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    const Vec3 v = worldToViewportPoint(world);
    const PixelRect r = pixelRect();
    return {r.x + v.x * r.width, r.y + (1 - v.y) * r.height, v.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    const PixelRect r = pixelRect();
    // An empty rectangle counts as one pixel in size to avoid dividing by zero.
    const float w = r.width > 0 ? float(r.width) : 1.0f, h = r.height > 0 ? float(r.height) : 1.0f;
    return viewportToWorldPoint({(screen.x - r.x) / w, 1 - (screen.y - r.y) / h, screen.z});
}

ViewRay Camera::viewportPointToRay(Vec2 v) const {
    const Vec3 origin = transform().position();
    // Any positive depth would give the same direction; 1 keeps clear of the camera's own
    // position, where it would have no length.
    const Vec3 through = viewportToWorldPoint({v.x, v.y, 1});
    return {origin, glm::normalize(through - origin)};
}

ViewRay Camera::screenPointToRay(Vec2 s) const {
    const PixelRect r = pixelRect();
    const float w = r.width > 0 ? float(r.width) : 1.0f, h = r.height > 0 ? float(r.height) : 1.0f;
    return viewportPointToRay({(s.x - r.x) / w, 1 - (s.y - r.y) / h});
}

Camera* Camera::main() {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    RenderWorld* w = e->findSubsystem<RenderWorld>();
    return w ? w->mainCamera() : nullptr;
}

} // namespace engine

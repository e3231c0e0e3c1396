#pragma once
// Cameras. Every enabled camera on an active object draws, in increasing depth, into its viewport
// rectangle; a later camera draws over an earlier one. The game switches views (main, zoom, bullet,
// kill, action) by enabling and disabling camera components.
//
// Camera space: the camera looks along its transform's forward (+Z), +X right and +Y up, as every
// object does. Viewport points are fractions 0..1 across the camera's viewport with the origin at
// the bottom left and y up (as viewport rectangles). Screen points are window pixels with the
// origin at the top left and y down, the same as touch positions and widget rectangles.
#include "engine/core/Object.h"
#include "engine/render/Bounds.h"

namespace engine {

class RenderWorld;

enum class CameraClear {
    Sky,        // the environment's sky gradient (or its fog colour where fog covers the sky)
    SolidColor, // the camera's background colour
    DepthOnly,  // keep the colour below, clear depth: draws over earlier cameras
};

// Part of the screen, in fractions of its width and height, origin at the bottom left.
struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
    bool operator==(const ViewportRect&) const = default;
};

// A rectangle in window pixels: (x, y) is its top-left corner, y down.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct CameraDesc {
    float fieldOfView = 60;      // vertical, degrees. [Limit: 1..179]
    float nearClip = 0.3f;       // metres. [Limit: > 0]
    float farClip = 1000;        // metres. [Limit: > nearClip]
    float depth = 0;             // draw order: lower first
    ViewportRect viewport{};     // clamped to the screen
    CameraClear clear = CameraClear::Sky;
    Color background{0.19f, 0.30f, 0.47f, 1};
    uint32_t cullingMask = kAllLayers; // layers this camera draws
};

class Camera final : public Component {
public:
    explicit Camera(CameraDesc desc = {});

    float fieldOfView() const { return m_desc.fieldOfView; }
    // Clamped to 1..179 degrees.
    void setFieldOfView(float degrees);
    float nearClip() const { return m_desc.nearClip; }
    float farClip() const { return m_desc.farClip; }
    // Out-of-order planes are fixed up (far at least near + 0.01) with a warning.
    void setClipPlanes(float nearMetres, float farMetres);
    float depth() const { return m_desc.depth; }
    void setDepth(float depth) { m_desc.depth = depth; }
    const ViewportRect& viewport() const { return m_desc.viewport; }
    void setViewport(ViewportRect rect);
    CameraClear clear() const { return m_desc.clear; }
    void setClear(CameraClear clear) { m_desc.clear = clear; }
    Color background() const { return m_desc.background; }
    void setBackground(Color c) { m_desc.background = c; }
    uint32_t cullingMask() const { return m_desc.cullingMask; }
    void setCullingMask(uint32_t mask) { m_desc.cullingMask = mask; }
    bool drawsLayer(int layer) const { return layer >= 0 && layer < 32 && ((m_desc.cullingMask >> layer) & 1u); }

    // Where this camera draws on the current screen (RenderWorld::screenSize()).
    PixelRect pixelRect() const;
    float aspect() const; // width / height of pixelRect(), 1 when empty

    Mat4 viewMatrix() const;       // world to camera space (scale ignored)
    Mat4 projectionMatrix() const; // camera space to clip space, depth -1..1
    Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }
    Frustum frustum() const { return Frustum::fromMatrix(viewProjection()); }

    // x, y: viewport fractions; z: metres in front of the camera (negative behind it).
    Vec3 worldToViewportPoint(Vec3 world) const;
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    // x, y: window pixels (top-left origin, y down); z: metres in front of the camera.
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 screenToWorldPoint(Vec3 screen) const;
    // From the camera's position through a viewport or screen point.
    ViewRay viewportPointToRay(Vec2 viewport) const;
    ViewRay screenPointToRay(Vec2 screen) const;

    // The first enabled camera tagged "MainCamera" in the current engine, or nullptr.
    static Camera* main();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    RenderWorld& world() const;
    CameraDesc m_desc;
    mutable RenderWorld* m_world = nullptr;
};

} // namespace engine

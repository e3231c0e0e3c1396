#pragma once
// Per-object markers for the HUD: an off-screen indicator (an arrow at the screen edge that points
// at an object the camera does not see) and a minimap marker (a blip on the minimap). Both only
// describe what to draw; a drawer in the HUD collects them each frame with the functions below.
//
//   deer.addComponent<engine::MinimapMarker>(engine::MarkerDesc{.color = {1, 0.5f, 0, 1}, .icon = "deer"});
//   deer.addComponent<engine::OffScreenIndicator>(engine::OffScreenIndicatorDesc{.look = {.icon = "arrow"}});
//   ...
//   for (const auto& blip : engine::collectMinimapBlips(engine, view)) draw(blip);
//
// Switching a marker off:
//   - OffScreenIndicator: disable the component (setEnabled(false)) or deactivate its object;
//   - MinimapMarker: the same, or setActive(false) on the marker itself, which keeps the component
//     enabled on its object but draws nothing (a killed animal keeps its marker, inactive).
// Game thread only. The collected lists hold copies and references; they stay valid for the frame
// (a Ref reads empty once its marker is destroyed).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

// How a marker looks. The drawer looks `icon` up among its sprites; an empty or unknown name draws
// its plain shape (a dot on the minimap, an arrow at the screen edge) in `color`.
struct MarkerDesc {
    Color color{1, 1, 1, 1};
    std::string icon{};
    float size = 1; // scale of the drawer's default size [Limit: 0.1..10]
};

// ---------------------------------------------------------------------------------------------
// Off-screen indicator

struct OffScreenIndicatorDesc {
    MarkerDesc look{};
    bool showOnScreen = false; // also draw the icon over the object while it is on screen
    float edgeMargin = 0.05f;  // viewport fractions kept free at the screen edge [Limit: 0..0.45]
};

class OffScreenIndicator final : public Component {
public:
    explicit OffScreenIndicator(OffScreenIndicatorDesc desc = {});

    const OffScreenIndicatorDesc& settings() const { return m_desc; }
    const MarkerDesc& look() const { return m_desc.look; }
    void setColor(Color c) { m_desc.look.color = c; }
    void setIcon(std::string icon) { m_desc.look.icon = std::move(icon); }
    bool showOnScreen() const { return m_desc.showOnScreen; }
    void setShowOnScreen(bool show) { m_desc.showOnScreen = show; }
    float edgeMargin() const { return m_desc.edgeMargin; }
    // Clamped to 0..0.45 (a value outside it logs a warning).
    void setEdgeMargin(float fraction);

    // Enabled on an object that is active in the hierarchy.
    bool isShown() const { return isActiveAndEnabled(); }

private:
    OffScreenIndicatorDesc m_desc;
};

// Where an indicator goes for a point of the camera's viewport.
struct IndicatorPlacement {
    bool onScreen = false;  // the object is in front of the camera and inside the viewport
    Vec2 position{0.5f};    // viewport fractions (origin bottom left): the object itself when on
                            // screen, else the point on the margin rectangle toward it
    float angleDegrees = 0; // where the arrow points: 0 right, 90 up (counter-clockwise); 0 on screen
};

// `viewport`: x, y viewport fractions, z metres in front of the camera (negative: behind), as
// Camera::worldToViewportPoint returns. A point behind the camera is mirrored, so the arrow points
// to the side the player must turn to; straight behind points down.
IndicatorPlacement placeIndicator(Vec3 viewport, float edgeMargin);

struct IndicatorView {
    Ref<OffScreenIndicator> indicator;
    IndicatorPlacement placement;
    MarkerDesc look;
};

// Every shown indicator of the active and persistent scenes, in creation order. `worldToViewport`
// is the drawing camera's projection (Camera::worldToViewportPoint). Indicators whose object is on
// screen are left out unless they ask for showOnScreen.
std::vector<IndicatorView> collectOffScreenIndicators(const Engine& engine,
                                                      const std::function<Vec3(Vec3)>& worldToViewport);

// ---------------------------------------------------------------------------------------------
// Minimap marker

struct MinimapMarkerDesc {
    MarkerDesc look{};
    bool rotateWithObject = false; // the icon turns with the object's heading
    bool clampToBorder = false;    // beyond the map's radius, drawn on its border instead of left out
};

class MinimapMarker final : public Component {
public:
    explicit MinimapMarker(MinimapMarkerDesc desc = {});

    const MinimapMarkerDesc& settings() const { return m_desc; }
    const MarkerDesc& look() const { return m_desc.look; }
    void setColor(Color c) { m_desc.look.color = c; }
    void setIcon(std::string icon) { m_desc.look.icon = std::move(icon); }
    bool rotateWithObject() const { return m_desc.rotateWithObject; }
    bool clampToBorder() const { return m_desc.clampToBorder; }
    void setClampToBorder(bool clamp) { m_desc.clampToBorder = clamp; }

    // The marker's own active flag (true at creation), apart from the component's enabled flag
    // and its object's activation.
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    // Active, enabled, on an object that is active in the hierarchy.
    bool isShown() const { return m_active && isActiveAndEnabled(); }

private:
    MinimapMarkerDesc m_desc;
    bool m_active = true;
};

// The part of the world the minimap shows: a disc of `radius` metres around `centre`, turned so
// that the direction `headingDegrees` (a yaw about the vertical: 0 looks along +Z, 90 along +X)
// points up on the map.
struct MinimapView {
    Vec3 centre{0};
    float headingDegrees = 0;
    float radius = 100; // [Limit: > 0]
};

struct MinimapBlip {
    Ref<MinimapMarker> marker;
    Vec2 position{0};          // map units: -1..1 across the disc, +y up
    float rotationDegrees = 0; // icon turn, counter-clockwise; 0 unless rotateWithObject
    bool onBorder = false;     // beyond the radius and clamped to the border
    MarkerDesc look;
};

// Where a world point lands on the map (may lie outside the unit disc).
Vec2 minimapPosition(const MinimapView& view, Vec3 world);

// Every shown marker of the active and persistent scenes within the view, in creation order;
// markers beyond the radius only when they clamp to the border. A non-positive radius logs one
// warning per call and yields nothing.
std::vector<MinimapBlip> collectMinimapBlips(const Engine& engine, const MinimapView& view);

} // namespace engine

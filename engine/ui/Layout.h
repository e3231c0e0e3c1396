#pragma once
// Widget layout: canvases (the roots of widget trees) and rectangles laid out on a reference
// resolution that scales with the window.
//
// Conventions
// - Screen positions are window pixels with the origin at the top-left corner and y pointing
//   down, the same as touch positions (engine/input/Input.h). Anchors and pivots use the same
//   orientation: (0, 0) is the top-left corner of the parent, (1, 1) its bottom-right corner, and
//   a positive anchored position moves a widget right and down.
// - Offsets and sizes (anchored position, size delta, font sizes) are in reference units: one
//   unit is scaleFactor() pixels of the canvas the widget lies on.
// - A rectangle: the anchors mark two points on the parent's rectangle; the widget's size is the
//   distance between them plus sizeDelta; its pivot point sits at the point the pivot picks
//   between the anchors, moved by anchoredPosition. Equal anchors give a fixed-size widget,
//   anchors 0 and 1 one that stretches with its parent (sizeDelta then grows or shrinks it).
// - An object under a canvas without a UiRect fills its parent's rectangle.
// - Rotation and scale of transforms do not affect widgets.
// - A canvas below another canvas is laid out and drawn as part of the outer one; its own scale
//   settings and sort order do not apply.
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

// A rectangle in screen pixels. Contains points with min <= p < min + size.
struct Rect {
    Vec2 min{0};
    Vec2 size{0};
    Vec2 max() const { return min + size; }
    Vec2 centre() const { return min + size * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
    bool operator==(const Rect&) const = default;
};

enum class CanvasScaleMode : uint8_t {
    ConstantPixelSize,   // one reference unit is `scaleFactor` pixels, whatever the window
    ScaleWithScreenSize, // the reference resolution is scaled to the window (see matchWidthOrHeight)
    FitScreenSize,       // the reference resolution is scaled to fit inside the window whatever its
                         // shape: scale = min(w / refW, h / refH), so a layout kept within the
                         // reference resolution stays on screen in any window
    ScaleWithHeight,     // the window's height decides: scale = h / refH, kept within scaleRange
                         // (in pixels of a 96 dpi display, so times Input::displayScale()), then
                         // lowered where needed so that a canvas of minimumSize reference units
                         // still fits the window. Layouts anchored to the edges and centre that
                         // fit minimumSize fit every window shape.
};

struct CanvasDesc {
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280, 720}; // reference units; both above 0
    // 0 scales by the width ratio, 1 by the height ratio, between them a logarithmic blend:
    // scale = (w / refW)^(1 - m) x (h / refH)^m. Range 0..1.
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1; // ConstantPixelSize only; above 0
    // ScaleWithHeight only: the smallest and largest scale on a 96 dpi display (0 < min <= max),
    // and the smallest canvas, in reference units, the layouts are made to fit (each above 0).
    Vec2 scaleRange{0.75f, 2.0f};
    Vec2 minimumSize{960, 720};
    int sortOrder = 0;     // canvases draw in increasing order; the higher one is on top
};

class Canvas final : public Component {
public:
    explicit Canvas(CanvasDesc desc = {});

    const CanvasDesc& desc() const { return m_desc; }
    int sortOrder() const { return m_desc.sortOrder; }
    void setSortOrder(int order) { m_desc.sortOrder = order; }
    void setMatchWidthOrHeight(float match);
    // Pixels per reference unit at the current window size (Input::screenSize()).
    float scaleFactor() const;
    // The canvas rectangle: the whole window.
    Rect screenRect() const;
    // Registration order: breaks ties between canvases of equal sort order.
    uint64_t sequence() const { return m_sequence; }

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    CanvasDesc m_desc;
    uint64_t m_sequence = 0;
};

struct UiRectDesc {
    Vec2 anchorMin{0.5f};        // 0..1 of the parent, per axis; at most anchorMax
    Vec2 anchorMax{0.5f};        // 0..1 of the parent, per axis
    Vec2 pivot{0.5f};            // 0..1 of the widget itself (may lie outside for odd layouts)
    Vec2 anchoredPosition{0};    // reference units, from the anchor point to the pivot
    Vec2 sizeDelta{100, 100};    // reference units, added to the distance between the anchors
};

// Common layouts.
// Fills the parent, `inset` reference units in from every edge.
UiRectDesc fillParent(float inset = 0);
// A fixed-size widget whose pivot is at `anchor` (0..1 of the parent, pivot at the same
// fraction of itself), moved by `offset`: anchoredAt({1, 0}, {-20, 20}, {64, 64}) is a 64-unit
// square 20 units in from the top-right corner.
UiRectDesc anchoredAt(Vec2 anchor, Vec2 offset, Vec2 size);

class UiRect final : public Component {
public:
    // Out-of-range or non-finite values are logged (with the object's path) and clamped.
    explicit UiRect(UiRectDesc desc = {});

    const UiRectDesc& desc() const { return m_desc; }
    void setDesc(const UiRectDesc& desc);
    void setAnchoredPosition(Vec2 position);
    void setSizeDelta(Vec2 size);

    // This widget's rectangle inside `parent` (screen pixels), at `scale` pixels per unit.
    Rect layout(const Rect& parent, float scale) const;
    // The final rectangle on screen; empty when the object is inactive or not under a canvas.
    std::optional<Rect> screenRect() const;

protected:
    void awake() override;

private:
    // Clamps bad values; returns what was wrong ("" when nothing).
    static std::string sanitise(UiRectDesc& desc);
    void report(const std::string& problem) const;
    UiRectDesc m_desc;
    std::string m_pendingProblem; // found before the component was on an object
};

// Layout of any object under a canvas: its rectangle in screen pixels and the canvas scale.
// Empty when the object is not active in the hierarchy, has no enabled canvas above it (or on
// itself), or a disabled canvas lies on its path.
struct LaidOutRect {
    Rect rect;
    float scale = 1;
    const Canvas* canvas = nullptr; // the root canvas
};
std::optional<LaidOutRect> layoutOf(const GameObject& object);

} // namespace engine

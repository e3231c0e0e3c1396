/*
 * Turns anchors, offsets and canvas settings into rectangles in screen pixels. Canvas and UiRect
 * replace or clamp bad settings when they are given, so the later arithmetic can rely on them.
 * layoutOf() does the work on request: it climbs from an object to its topmost canvas, takes that
 * canvas's rectangle and scale, then passes the rectangle down through UiRect::layout() at each
 * level. It stores no result, so a change of window or settings shows in the next call.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
bool isFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
} // namespace

// ---------------------------------------------------------------------------------------------
// Canvas
// ---------------------------------------------------------------------------------------------

Canvas::Canvas(CanvasDesc desc) : m_desc(desc) {
    // Supplies the replacements for rejected settings. The resolution and minimum size are
    // divisors in scaleFactor(), so a zero must not get through.
    const CanvasDesc defaults;
    if (!isFinite(m_desc.referenceResolution) || m_desc.referenceResolution.x <= 0 || m_desc.referenceResolution.y <= 0) {
        logError("Canvas: reference resolution {} x {} must be above 0; using {} x {}", desc.referenceResolution.x,
                 desc.referenceResolution.y, defaults.referenceResolution.x, defaults.referenceResolution.y);
        m_desc.referenceResolution = defaults.referenceResolution;
    }
    // Written as !(x > 0) rather than x <= 0 so that NaN is rejected too.
    if (!(m_desc.scaleFactor > 0) || !std::isfinite(m_desc.scaleFactor)) {
        logError("Canvas: scale factor {} must be above 0; using 1", desc.scaleFactor);
        m_desc.scaleFactor = 1;
    }
    setMatchWidthOrHeight(m_desc.matchWidthOrHeight);
    const Vec2 range = m_desc.scaleRange;
    if (!isFinite(range) || !(range.x > 0) || !(range.y >= range.x)) {
        logError("Canvas: scale range {} .. {} must be above 0 and in order; using {} .. {}", range.x, range.y,
                 defaults.scaleRange.x, defaults.scaleRange.y);
        m_desc.scaleRange = defaults.scaleRange;
    }
    const Vec2 least = m_desc.minimumSize;
    if (!isFinite(least) || !(least.x > 0) || !(least.y > 0)) {
        logError("Canvas: minimum size {} x {} must be above 0; using {} x {}", least.x, least.y, defaults.minimumSize.x,
                 defaults.minimumSize.y);
        m_desc.minimumSize = defaults.minimumSize;
    }
}

void Canvas::setMatchWidthOrHeight(float match) {
    if (!std::isfinite(match)) {
        logWarning("Canvas: ignored a non-finite width/height match");
        match = 0.5f;
    }
    m_desc.matchWidthOrHeight = std::clamp(match, 0.0f, 1.0f);
}

float Canvas::scaleFactor() const {
    if (m_desc.scaleMode == CanvasScaleMode::ConstantPixelSize) return m_desc.scaleFactor;
    const Vec2 screen = gameObject().engine().subsystem<Input>().screenSize();
    if (m_desc.scaleMode == CanvasScaleMode::FitScreenSize)
        return std::min(screen.x / m_desc.referenceResolution.x, screen.y / m_desc.referenceResolution.y);
    if (m_desc.scaleMode == CanvasScaleMode::ScaleWithHeight) {
        // For a 1000 x 1080 window with display scale 1 and the default settings, the height gives
        // 1.5, within 0.75 to 2, but the width allows only 1000 / 960, about 1.04, and that is the
        // result.
        const float display = gameObject().engine().subsystem<Input>().displayScale();
        const float byHeight = std::clamp(screen.y / m_desc.referenceResolution.y, m_desc.scaleRange.x * display,
                                          m_desc.scaleRange.y * display);
        // Fitting wins over the range: a window too small for the layout at the smallest scale
        // gets smaller widgets rather than widgets off its edges.
        return std::min({byHeight, screen.x / m_desc.minimumSize.x, screen.y / m_desc.minimumSize.y});
    }
    // Blending logarithms makes doubling and halving cancel out: twice the reference width at half
    // its height gives 1 and -1, so a match of 0.5 yields scale 1, where a plain average would
    // give 1.25.
    const float byWidth = std::log2(screen.x / m_desc.referenceResolution.x);
    const float byHeight = std::log2(screen.y / m_desc.referenceResolution.y);
    return std::exp2(byWidth + (byHeight - byWidth) * m_desc.matchWidthOrHeight);
}

Rect Canvas::screenRect() const { return {Vec2{0}, gameObject().engine().subsystem<Input>().screenSize()}; }

// Taken once here and not in onEnable(), so a canvas switched off and on keeps its place among
// those of equal sort order.
void Canvas::awake() { m_sequence = engine().subsystem<UiSystem>().nextCanvasSequence(); }
void Canvas::onEnable() { engine().subsystem<UiSystem>().addCanvas(*this); }
void Canvas::onDisable() {
    // The lookup can come back null, in which case there is no list to leave.
    if (auto* ui = engine().findSubsystem<UiSystem>()) ui->removeCanvas(*this);
}

// ---------------------------------------------------------------------------------------------
// UiRect
// ---------------------------------------------------------------------------------------------

UiRectDesc fillParent(float inset) {
    // The inset counts twice because sizeDelta covers both sides: 10 units in an 800-unit parent
    // leave 780, and the centred pivot puts 10 on each side.
    return {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 0.5f}, .anchoredPosition = {0, 0},
            .sizeDelta = {-2 * inset, -2 * inset}};
}

UiRectDesc anchoredAt(Vec2 anchor, Vec2 offset, Vec2 size) {
    return {.anchorMin = anchor, .anchorMax = anchor, .pivot = anchor, .anchoredPosition = offset, .sizeDelta = size};
}

// Changes the description in place and joins the problems with "; ". Each anchor is made finite
// and brought into 0..1 before the pair is compared, so the ordering step sees valid numbers: min
// 0.8 with max 0.3 ends as 0.8 for both. A finite pivot outside 0..1 is left alone.
std::string UiRect::sanitise(UiRectDesc& d) {
    std::string problem;
    const auto note = [&](std::string_view what) {
        if (!problem.empty()) problem += "; ";
        problem += what;
    };
    for (Vec2* anchor : {&d.anchorMin, &d.anchorMax}) {
        for (int axis = 0; axis < 2; ++axis) {
            float& v = (*anchor)[axis];
            if (!std::isfinite(v)) {
                note("non-finite anchor set to 0.5");
                v = 0.5f;
            } else if (v < 0 || v > 1) {
                note(fmt::format("anchor {} clamped to 0..1", v));
                v = std::clamp(v, 0.0f, 1.0f);
            }
        }
    }
    for (int axis = 0; axis < 2; ++axis) {
        if (d.anchorMin[axis] > d.anchorMax[axis]) {
            note(fmt::format("anchor min {} above max {}: max set to min", d.anchorMin[axis], d.anchorMax[axis]));
            d.anchorMax[axis] = d.anchorMin[axis];
        }
    }
    if (!isFinite(d.pivot)) {
        note("non-finite pivot set to 0.5");
        d.pivot = Vec2{0.5f};
    }
    if (!isFinite(d.anchoredPosition)) {
        note("non-finite anchored position set to 0");
        d.anchoredPosition = Vec2{0};
    }
    if (!isFinite(d.sizeDelta)) {
        note("non-finite size set to 0");
        d.sizeDelta = Vec2{0};
    }
    return problem;
}

// The problem text is held for awake(), since report() needs the object's path.
UiRect::UiRect(UiRectDesc desc) : m_desc(desc) { m_pendingProblem = sanitise(m_desc); }

void UiRect::report(const std::string& problem) const {
    if (!problem.empty()) logWarning("UiRect on {}: {}", gameObject().path(), problem);
}

void UiRect::awake() {
    report(m_pendingProblem);
    m_pendingProblem.clear();
}

void UiRect::setDesc(const UiRectDesc& desc) {
    m_desc = desc;
    report(sanitise(m_desc));
}

void UiRect::setAnchoredPosition(Vec2 position) {
    // Goes through setDesc() so that the new value gets the same checks and report as a full
    // description.
    UiRectDesc d = m_desc;
    d.anchoredPosition = position;
    setDesc(d);
}

void UiRect::setSizeDelta(Vec2 size) {
    UiRectDesc d = m_desc;
    d.sizeDelta = size;
    setDesc(d);
}

// For anchoredAt({1, 0}, {-20, 20}, {64, 64}) in an 800 x 600 parent at the origin, at scale 2:
// both anchor points are (800, 0), the size is 128 x 128, the pivot point is (760, 40), and the
// rectangle starts at (632, 40).
Rect UiRect::layout(const Rect& parent, float scale) const {
    const Vec2 a0 = parent.min + m_desc.anchorMin * parent.size;
    const Vec2 a1 = parent.min + m_desc.anchorMax * parent.size;
    // An inset larger than the parent gives size 0, not a negative one.
    const Vec2 size = glm::max(a1 - a0 + m_desc.sizeDelta * scale, Vec2{0});
    const Vec2 pivotPoint = a0 + (a1 - a0) * m_desc.pivot + m_desc.anchoredPosition * scale;
    return {pivotPoint - size * m_desc.pivot, size};
}

std::optional<Rect> UiRect::screenRect() const {
    auto laid = layoutOf(gameObject());
    if (!laid) return std::nullopt;
    return laid->rect;
}

std::optional<LaidOutRect> layoutOf(const GameObject& object) {
    if (!object.activeInHierarchy() || object.isDestroyed()) return std::nullopt;
    // The path from the object up to its topmost canvas.
    std::vector<const GameObject*> path;
    // Overwritten at each canvas met on the way up, so it ends on the topmost. SIZE_MAX means none
    // was found.
    size_t rootIndex = SIZE_MAX;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const GameObject& o = t->gameObject();
        path.push_back(&o);
        if (const Canvas* c = o.getComponent<Canvas>()) {
            if (!c->enabled()) return std::nullopt;
            rootIndex = path.size() - 1;
        }
    }
    if (rootIndex == SIZE_MAX) return std::nullopt;
    const auto* canvas = path[rootIndex]->getComponent<Canvas>();
    if (!canvas->isActiveAndEnabled()) return std::nullopt;
    LaidOutRect out{.rect = canvas->screenRect(), .scale = canvas->scaleFactor(), .canvas = canvas};
    // Runs from just below the root canvas down to the object at path[0]; each level's result is
    // the parent of the next. If the object is the root canvas itself, the loop does not run and
    // the whole window is returned. Levels without a UiRect pass the rectangle on unchanged.
    for (size_t i = rootIndex; i-- > 0;)
        if (const auto* r = path[i]->getComponent<UiRect>()) out.rect = r->layout(out.rect, out.scale);
    return out;
}

} // namespace engine

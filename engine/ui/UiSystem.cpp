// UiSystem: sections — the widget walk (draw and hit order); pointer delivery; typing; the draw
// list; queries and the click helpers; registration.
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <tuple>

#include "engine/core/Log.h"

namespace engine {

namespace {
Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Starts at the parent, so a canvas does not count itself. Canvases above count even when
// disabled, which keeps a nested canvas from turning into a root when its outer canvas is switched
// off.
bool hasCanvasAbove(const GameObject& o) {
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return true;
    return false;
}
} // namespace

UiSystem::UiSystem(Engine& engine) : m_engine(engine), m_input(engine.subsystem<Input>()) {}

// ---------------------------------------------------------------------------------------------
// The widget walk
// ---------------------------------------------------------------------------------------------

template <class Visit> void UiSystem::walk(Visit&& visit) {
    // Only outermost canvases start a walk; nested ones are reached through their parents, so
    // nothing is visited twice.
    std::vector<Canvas*> roots;
    for (const auto& ref : m_canvases) {
        Canvas* c = ref.get();
        if (c && c->isActiveAndEnabled() && !hasCanvasAbove(c->gameObject())) roots.push_back(c);
    }
    // The lowest sort order is walked first and therefore ends up at the bottom. Equal orders fall
    // back to the sequence number.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder() != b->sortOrder() ? a->sortOrder() < b->sortOrder() : a->sequence() < b->sequence();
    });
    for (Canvas* canvas : roots) {
        const float scale = canvas->scaleFactor();
        // A lambda cannot name itself, so it receives itself as the first argument in order to
        // recurse. Each call passes its own rectangle down as the parent rectangle of its
        // children, while the scale stays that of the root canvas.
        const auto visitObject = [&](auto& self, GameObject& o, const Rect& parentRect, bool isRoot) -> void {
            if (!o.activeInHierarchy() || o.isDestroyed()) return;
            Rect rect = parentRect;
            if (!isRoot) {
                // Returning here skips the whole subtree of a disabled nested canvas. The root
                // needs no such test because it was checked when the roots were collected.
                if (const Canvas* nested = o.getComponent<Canvas>(); nested && !nested->enabled()) return;
                // An object without a UiRect simply passes on its parent's rectangle.
                if (const UiRect* r = o.getComponent<UiRect>()) rect = r->layout(parentRect, scale);
            }
            visit(o, rect, scale, *canvas);
            // The children are iterated in place, so a visitor must not add, remove or reorder
            // objects during the walk.
            for (Transform* child : o.transform().children()) self(self, child->gameObject(), rect, false);
        };
        visitObject(visitObject, canvas->gameObject(), canvas->screenRect(), true);
    }
}

// Flattens the widget trees into one list in draw order. An object gets one entry when it has an
// enabled control or an enabled graphic that is a raycast target, however many such components it
// carries.
void UiSystem::rebuildHits() {
    m_hits.clear();
    walk([&](GameObject& o, const Rect& rect, float scale, const Canvas&) {
        bool target = false;
        for (const auto& c : o.components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget()) target = true;
            if (dynamic_cast<const Control*>(c.get())) target = true;
            if (target) break;
        }
        if (!target) return;
        // Whether an entry counts as UI is decided by the nearest control at or above it, so a
        // picture placed inside a touch zone is treated like the zone. A target with no control
        // above it counts.
        const Control* control = controlFor(&o);
        m_hits.push_back({&o, rect, scale, !(control && !control->countsAsOverUi())});
    });
    m_hitsValid = true;
}

// The returned pointer refers into m_hits and is good only until the next rebuild, so callers take
// what they need from it before hit() can run again.
const UiSystem::HitEntry* UiSystem::hit(Vec2 position) {
    if (!m_hitsValid) rebuildHits();
    // The list runs from bottom to top, so searching backwards finds the topmost entry first.
    for (auto it = m_hits.rbegin(); it != m_hits.rend(); ++it)
        if (it->rect.contains(position)) return &*it;
    return nullptr;
}

// Climbs from the hit object to the first enabled control. A control that is not interactable is
// still returned, which lets it absorb the press instead of passing it to a control further up; a
// disabled one is skipped. The root canvas object is itself searched before the climb stops.
Control* UiSystem::controlFor(GameObject* hitObject) const {
    for (const Transform* t = hitObject ? &hitObject->transform() : nullptr; t; t = t->parent()) {
        const GameObject& o = t->gameObject();
        for (const auto& c : o.components())
            if (auto* control = dynamic_cast<Control*>(c.get()); control && control->isActiveAndEnabled()) return control;
        if (o.getComponent<Canvas>() && !hasCanvasAbove(o)) break; // the root of the widget tree
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pointer delivery
// ---------------------------------------------------------------------------------------------

void UiSystem::onPhase(FramePhase phase, float seconds) {
    if (phase != FramePhase::Input) return;
    m_input.processFrame(seconds); // a no-op when the Input model already ran this frame
    // References to destroyed widgets are swept out once per frame, before any event is delivered.
    std::erase_if(m_canvases, [](const Ref<Canvas>& c) { return c.isNull(); });
    std::erase_if(m_controls, [](const Ref<Control>& c) { return c.isNull(); });
    // Widgets may have moved since the last frame, so the first hit test of this one must rebuild
    // the list.
    m_hitsValid = false;
    // The order matters: a press can move the focus, and the text typed in this frame then goes to
    // the newly focused field. Hover comes last because it depends on which fingers hold a control
    // and on the layout the handlers leave behind.
    deliverPointers();
    deliverTyping();
    updateHover();
    // Walk a copy: afterPointers may enable or disable controls.
    const std::vector<Ref<Control>> controls = m_controls;
    for (const auto& ref : controls)
        if (Control* c = ref.get(); c && c->isActiveAndEnabled()) c->afterPointers(*this);
}

// Describes the touch together with the control's current rectangle and scale. When the control
// has no place on screen, those two keep the defaults of PointerEvent.
PointerEvent UiSystem::eventFor(const Touch& touch, const Control& control) {
    PointerEvent e{.fingerId = touch.fingerId, .position = touch.position, .delta = touch.deltaPosition};
    if (auto laid = layoutOf(control.gameObject())) {
        e.controlRect = laid->rect;
        e.scale = laid->scale;
    }
    return e;
}

void UiSystem::deliverPointers() {
    // Fingers whose touch is gone: ended last frame, or vanished without an end (a control still
    // holding one of those lets go quietly).
    for (auto it = m_pointers.begin(); it != m_pointers.end();) {
        if (m_input.touch(it->first)) {
            ++it;
            continue;
        }
        // The finger is compared with m_pressedBy so that a control which has since been let go,
        // or taken by another finger, is left alone.
        if (Control* c = it->second.control.get(); c && c->m_pressedBy == it->first) c->release();
        it = m_pointers.erase(it);
    }

    // Handlers run below may change any widget: every delivery invalidates the hit list, and each
    // control is looked up again through its reference before it is used.
    const std::vector<Touch> touches = m_input.touches();
    for (const Touch& t : touches) {
        switch (t.phase) {
        case TouchPhase::Began: {
            const HitEntry* h = hit(t.position);
            Control* control = h ? controlFor(h->object) : nullptr;
            // Set from the widget that was under the finger at the moment of the press. The second
            // hit test below may choose another control but does not change this answer.
            Pointer pointer{.overUi = h && h->countsAsOverUi};
            // Ending the edit runs the field's listeners, which may open, close or move widgets.
            // The first hit result can no longer be relied on, so the target is looked up again. A
            // press on the focused field itself skips this and keeps the edit going.
            if (TextField* focused = m_focus.get(); focused && focused != control) {
                setFocus(nullptr); // a press elsewhere ends the edit
                m_hitsValid = false;
                h = hit(t.position);
                control = h ? controlFor(h->object) : nullptr;
            }
            // A negative m_pressedBy means no finger holds the control. If it is held or not
            // interactable, no handler runs and the pointer is stored without a control, so later
            // moves of this finger go nowhere.
            if (control && control->interactable() && control->m_pressedBy < 0) {
                control->m_pressedBy = t.fingerId;
                pointer.control = control;
                control->pointerDown(eventFor(t, *control));
                m_hitsValid = false;
            }
            // Stored even when nothing took the press, because isTouchOverUi looks the finger up
            // here.
            m_pointers[t.fingerId] = pointer;
            break;
        }
        case TouchPhase::Moved: {
            auto it = m_pointers.find(t.fingerId);
            if (it == m_pointers.end()) break;
            Control* c = it->second.control.get();
            // The control may have been destroyed, disabled or released by an earlier handler, so
            // all three are checked before it gets the drag.
            if (c && c->m_pressedBy == t.fingerId && c->isActiveAndEnabled()) {
                c->pointerDrag(eventFor(t, *c));
                m_hitsValid = false;
            }
            break;
        }
        case TouchPhase::Stationary:
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: {
            auto it = m_pointers.find(t.fingerId);
            if (it == m_pointers.end()) break;
            // The entry stays for this frame (isTouchOverUi still answers for the ending touch);
            // the sweep at the top drops it once the touch is gone.
            Control* c = it->second.control.get();
            // The hold is cleared before the handler runs, so pressedControl already answers
            // nullptr for this finger inside pointerUp.
            it->second.control.reset();
            if (!c || c->m_pressedBy != t.fingerId || !c->isActiveAndEnabled()) break;
            const bool canceled = t.phase == TouchPhase::Canceled;
            bool overSelf = false;
            if (!canceled) {
                // Compares controls, not objects: a release over a label inside a button still
                // counts as over that button. A canceled touch skips the test and leaves overSelf
                // false.
                const HitEntry* h = hit(t.position);
                overSelf = h && controlFor(h->object) == c;
            }
            const PointerEvent e = eventFor(t, *c);
            // Freed before the handler is called, so the control is no longer marked as held while
            // pointerUp runs. The event was built beforehand, from the layout as it stood at the
            // release.
            c->m_pressedBy = -1;
            c->pointerUp(e, overSelf, canceled);
            m_hitsValid = false;
            break;
        }
        }
    }
}

void UiSystem::updateHover() {
    // Once set, this stays set. Until the mouse has moved or clicked, its position says nothing
    // about a pointer, and a touch-only device shows no hover.
    if (m_input.mouseDelta() != Vec2{0} || m_input.mouseButton(MouseButton::Left)) m_mouseSeen = true;
    Control* now = nullptr;
    bool fingerDown = false;
    // Only fingers that hold a control suppress hover; a touch on empty space does not.
    for (const auto& [finger, pointer] : m_pointers)
        if (!pointer.control.isNull()) fingerDown = true;
    if (m_mouseSeen && !m_input.cursorLocked() && !fingerDown) {
        const HitEntry* h = hit(m_input.mousePosition());
        now = h ? controlFor(h->object) : nullptr;
        if (now && !now->interactable()) now = nullptr;
    }
    // Reads null if the hovered control was destroyed meanwhile, so its flag is not touched. At
    // most one control is marked as hovered through this path, because the old flag is cleared
    // before the new one is set.
    Control* before = m_hovered.get();
    if (before == now) return;
    if (before) before->m_hovered = false;
    if (now) now->m_hovered = true;
    m_hovered = now;
}

// ---------------------------------------------------------------------------------------------
// Typing and focus
// ---------------------------------------------------------------------------------------------

void UiSystem::deliverTyping() {
    TextField* field = m_focus.get();
    if (!field) return;
    // A field that can no longer be edited loses the focus without onEndEdit, and this frame's
    // typing is discarded for it.
    if (!field->isActiveAndEnabled() || !field->interactable()) {
        dropFocus();
        return;
    }
    if (!m_input.textEdits().empty()) field->applyEdits(m_input.textEdits());
}

TextField* UiSystem::focusedTextField() const { return m_focus.get(); }

void UiSystem::setFocus(TextField* field) {
    TextField* old = m_focus.get();
    // Setting the same field again must not end its edit or call its listeners.
    if (old == field) return;
    m_focus = field;
    // Text input is requested exactly while some field has the focus; passing nullptr turns the
    // request off.
    m_input.setTextInputWanted(field != nullptr);
    // The new focus is in place before the listeners hear of the old edit's end.
    if (old && old->isActiveAndEnabled()) old->onEndEdit.invoke(old->text());
}

// Unlike setFocus(nullptr), this does not invoke onEndEdit.
void UiSystem::dropFocus() {
    m_focus.reset();
    m_input.setTextInputWanted(false);
}

// ---------------------------------------------------------------------------------------------
// The draw list
// ---------------------------------------------------------------------------------------------

const std::vector<DrawItem>& UiSystem::drawList() {
    // The same vector is refilled by each call, so a reference kept from an earlier call sees the
    // new contents.
    m_draw.clear();
    walk([&](GameObject& o, const Rect& laidRect, float scale, const Canvas& canvas) {
        // The states of the controls at or above this object: a pressed button moves its
        // contents down, a disabled control fades them.
        float shift = 0, fade = 1;
        // Climbs from the object itself up to the root canvas, so effects of nested controls add
        // up: offsets are summed and fades multiplied. Two disabled controls above, each with an
        // opacity of 0.5, leave 0.25.
        for (const Transform* t = &o.transform(); t; t = t->parent()) {
            const GameObject& up = t->gameObject();
            for (const auto& c : up.components()) {
                const auto* control = dynamic_cast<const Control*>(c.get());
                if (!control || !control->isActiveAndEnabled()) continue;
                if (dynamic_cast<const Button*>(control) && control->isPressed() && control->interactable())
                    shift += control->colors().pressedOffset;
                // The object's own control is left out here because its tint already carries the
                // disabled state; counting it twice would fade it too much.
                if (!control->interactable() && &up != &o) fade *= control->colors().disabled.a;
                // Only the first enabled control on an object counts, the same choice controlFor
                // makes.
                break;
            }
            if (up.getComponent<Canvas>() && !hasCanvasAbove(up)) break;
        }
        Rect rect = laidRect;
        // The offset is in canvas units: an offset of 2 at scale 1.5 moves the drawing 3 pixels
        // down. Only the drawn rectangle moves; the hit list keeps the laid-out one, so a button
        // does not slip away from the finger pressing it.
        rect.min.y += shift * scale;
        const Control* tintSource = nullptr;
        for (const auto& c : o.components())
            if (auto* control = dynamic_cast<const Control*>(c.get()); control && control->isActiveAndEnabled()) {
                tintSource = control;
                break;
            }
        Color tint = tintSource ? tintSource->tint() : Color{};
        tint.a *= fade;
        // Leaves the slice fields at 0. Callers that need them set them on m_draw.back() right
        // after the call, before another item is added.
        const auto image = [&](const Component& source, Rect r, Color color, std::string_view sprite, float fill = 1,
                               FillMethod method = FillMethod::Horizontal) {
            m_draw.push_back({.kind = DrawItem::Kind::Image, .rect = r, .color = color, .sprite = sprite,
                              .fillAmount = fill, .fillMethod = method, .source = &source,
                              .canvasSortOrder = canvas.sortOrder()});
        };
        const auto text = [&](const Component& source, std::string_view s, Color color, float size, TextAlign align,
                              bool caret, FontFace face) {
            // Text takes the fade from controls above but not the tint of a control on its own
            // object.
            color.a *= fade;
            m_draw.push_back({.kind = DrawItem::Kind::Text, .rect = rect, .color = color, .text = s, .fontSize = size * scale,
                              .align = align, .face = face, .caret = caret, .source = &source,
                              .canvasSortOrder = canvas.sortOrder()});
        };
        // Components are drawn in the order they sit on the object, so a later one covers an
        // earlier one.
        for (const auto& owned : o.components()) {
            const Component* c = owned.get();
            if (!c->isActiveAndEnabled()) continue;
            if (const auto* label = dynamic_cast<const Label*>(c)) {
                text(*label, label->text(), label->color(), label->fontSize(), label->align(), false, label->face());
            } else if (const auto* img = dynamic_cast<const Image*>(c)) {
                const Color color = multiply(img->color(), tint);
                // The size checks keep the aspect division below from dividing by zero; an empty
                // rectangle takes the plain path.
                if (img->aspect() > 0 && rect.size.x > 0 && rect.size.y > 0) {
                    // The picture keeps its shape, centred; the rest is left clear or filled.
                    Rect fit = rect;
                    // A rectangle wider than the picture limits the width, otherwise the height is
                    // limited. For a 200 by 100 rectangle and an aspect of 1, the picture becomes
                    // 100 by 100 and starts 50 pixels in from the left.
                    if (rect.size.x / rect.size.y > img->aspect()) fit.size.x = rect.size.y * img->aspect();
                    else fit.size.y = rect.size.x / img->aspect();
                    fit.min = rect.centre() - fit.size * 0.5f;
                    if (img->fillOutside()) {
                        const Vec2 lo = rect.min, hi = rect.max(), flo = fit.min, fhi = fit.max();
                        // The side bars take the full height, and the bars above and below only
                        // the picture's width, so they do not overlap and a translucent colour is
                        // not blended twice. Since the picture touches two opposite sides, the
                        // bars there have almost no thickness, and the 0.01 limit drops them along
                        // with rounding leftovers.
                        for (const Rect bar : {Rect{lo, {flo.x - lo.x, rect.size.y}}, Rect{{fhi.x, lo.y}, {hi.x - fhi.x, rect.size.y}},
                                               Rect{{flo.x, lo.y}, {fit.size.x, flo.y - lo.y}},
                                               Rect{{flo.x, fhi.y}, {fit.size.x, hi.y - fhi.y}}})
                            if (bar.size.x > 0.01f && bar.size.y > 0.01f) image(*img, bar, color, {});
                    }
                    image(*img, fit, color, img->sprite(), img->fillAmount(), img->fillMethod());
                } else {
                    image(*img, rect, color, img->sprite(), img->fillAmount(), img->fillMethod());
                    if (img->slice() > 0) {
                        // The drawn corner size follows the canvas scale, while sliceSource stays
                        // in sprite pixels: a slice of 12 at scale 2 draws corners of 24 pixels.
                        m_draw.back().slice = img->slice() * scale;
                        m_draw.back().sliceSource = img->slice();
                    }
                }
            } else if (const auto* slider = dynamic_cast<const Slider*>(c)) {
                const SliderDesc& d = slider->desc();
                const float t = slider->normalizedValue();
                const bool horizontal =
                    d.direction == SliderDirection::LeftToRight || d.direction == SliderDirection::RightToLeft;
                Rect fill = rect;
                Vec2 handleCentre = rect.centre();
                // The fill grows from the side where the value is lowest, and the handle sits on
                // its moving edge. With t = 0.25 and a rectangle from x = 100 to 300, left to
                // right fills 100..150 with the handle at 150; right to left fills 250..300 with
                // the handle at 250.
                switch (d.direction) {
                case SliderDirection::LeftToRight:
                    fill.size.x = rect.size.x * t;
                    handleCentre.x = rect.min.x + fill.size.x;
                    break;
                case SliderDirection::RightToLeft:
                    fill.size.x = rect.size.x * t;
                    fill.min.x = rect.max().x - fill.size.x;
                    handleCentre.x = fill.min.x;
                    break;
                case SliderDirection::TopToBottom:
                    fill.size.y = rect.size.y * t;
                    handleCentre.y = rect.min.y + fill.size.y;
                    break;
                case SliderDirection::BottomToTop:
                    fill.size.y = rect.size.y * t;
                    fill.min.y = rect.max().y - fill.size.y;
                    handleCentre.y = fill.min.y;
                    break;
                }
                const Color sliderTint = slider->tint();
                // The track across a share of the thickness, centred; the handle keeps the whole.
                const auto track = [&](Rect r) {
                    // Index 0 is x and 1 is y, so one piece of code thins both directions. A
                    // slider 40 pixels high with a thickness of 0.25 gets a track 10 pixels high,
                    // starting 15 below its top edge.
                    const int across = horizontal ? 1 : 0;
                    const float thick = rect.size[across] * d.trackThickness;
                    r.min[across] = rect.min[across] + (rect.size[across] - thick) * 0.5f;
                    r.size[across] = thick;
                    return r;
                };
                // The background is added first, so the fill covers it and the handle, added
                // later, covers both. A slice applies only to a part that has a sprite.
                for (const auto& [part, color, sprite] :
                     {std::tuple{track(rect), d.backgroundColor, std::string_view(d.backgroundSprite)},
                      std::tuple{track(fill), d.fillColor, std::string_view(d.fillSprite)}}) {
                    image(*slider, part, multiply(color, sliderTint), sprite);
                    if (d.slice > 0 && !sprite.empty()) {
                        m_draw.back().slice = d.slice * scale;
                        m_draw.back().sliceSource = d.slice;
                    }
                }
                if (d.showHandle) {
                    // The handle is a square as large as the slider is thick, centred on the edge
                    // of the fill, so at either end half of it reaches past the rectangle.
                    const float side = horizontal ? rect.size.y : rect.size.x;
                    image(*slider, {handleCentre - Vec2{side * 0.5f}, Vec2{side}}, multiply(d.handleColor, sliderTint),
                          d.handleSprite);
                }
            } else if (const auto* field = dynamic_cast<const TextField*>(c)) {
                const TextFieldDesc& d = field->desc();
                // An empty field shows its placeholder in the placeholder colour; the caret
                // depends on the focus alone, so it also appears beside the placeholder.
                const bool empty = field->text().empty();
                text(*field, empty ? std::string_view(field->placeholder()) : std::string_view(field->text()),
                     empty ? d.placeholderColor : d.textColor, d.fontSize, d.align, field->isFocused(), FontFace::Text);
            } else if (const auto* stick = dynamic_cast<const VirtualJoystick*>(c)) {
                const VirtualJoystickDesc& d = stick->desc();
                // Uses the same radius as VirtualJoystick::follow, half the smaller side, and
                // turns y back to screen direction. In a 200 by 100 rectangle a value of (1, 0)
                // moves the knob's centre 50 pixels right, and a knob size of 0.4 makes it 40
                // pixels wide.
                const float smaller = std::min(rect.size.x, rect.size.y);
                const float knob = smaller * d.knobSize;
                const Vec2 centre = rect.centre() + Vec2{stick->value().x, -stick->value().y} * (smaller * 0.5f);
                image(*stick, rect, multiply(d.baseColor, stick->tint()), d.baseSprite);
                image(*stick, {centre - Vec2{knob * 0.5f}, Vec2{knob}}, multiply(d.knobColor, stick->tint()), d.knobSprite);
            }
        }
    });
    return m_draw;
}

// ---------------------------------------------------------------------------------------------
// Queries and the click helpers
// ---------------------------------------------------------------------------------------------

GameObject* UiSystem::hitTest(Vec2 position) {
    // Forces a rebuild, since widgets may have changed since the pointers were delivered. This
    // walks every canvas again, so frequent calls have a cost.
    m_hitsValid = false;
    const HitEntry* h = hit(position);
    return h ? h->object : nullptr;
}

bool UiSystem::isTouchOverUi(int fingerId) const {
    auto it = m_pointers.find(fingerId);
    // Answers from what was recorded at the press, so moving the finger on or off a widget
    // afterwards changes nothing.
    return it != m_pointers.end() && it->second.overUi;
}

bool UiSystem::isPositionOverUi(Vec2 position) {
    m_hitsValid = false;
    const HitEntry* h = hit(position);
    return h && h->countsAsOverUi;
}

Control* UiSystem::pressedControl(int fingerId) const {
    auto it = m_pointers.find(fingerId);
    if (it == m_pointers.end()) return nullptr;
    Control* c = it->second.control.get();
    // The entry alone is not enough: the control must also still name this finger as its holder.
    return c && c->m_pressedBy == fingerId ? c : nullptr;
}

std::optional<Vec2> UiSystem::screenCentre(const GameObject& widget) {
    auto laid = layoutOf(widget);
    if (!laid) {
        logWarning("UiSystem: {} is not on screen (inactive, or not under an enabled canvas)", widget.path());
        return std::nullopt;
    }
    return laid->rect.centre();
}

bool UiSystem::isReachable(const GameObject& widget) {
    auto laid = layoutOf(widget);
    if (!laid) return false;
    GameObject* top = hitTest(laid->rect.centre());
    // A descendant on top is accepted because a press on it climbs to the widget through
    // controlFor. An object from elsewhere covering the centre makes the answer false.
    return top && (top == &widget || top->transform().isChildOf(widget.transform()));
}

std::optional<int64_t> UiSystem::pressWidget(const GameObject& widget) {
    auto centre = screenCentre(widget);
    if (!centre) return std::nullopt;
    // A fresh id for each press keeps synthetic touches apart from one another. The touch stays
    // down until the caller pushes its end with the returned id.
    const int64_t id = m_nextSyntheticId++;
    m_input.pushTouchDown(id, *centre);
    return id;
}

bool UiSystem::clickWidget(const GameObject& widget) {
    auto centre = screenCentre(widget);
    if (!centre) return false;
    const int64_t id = m_nextSyntheticId++;
    m_input.pushTouchDown(id, *centre);
    // Uses the id and position of the press, so both events belong to one touch that does not
    // move.
    m_input.pushTouchUp(id, *centre);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

void UiSystem::addCanvas(Canvas& canvas) {
    const Ref<Canvas> ref(canvas);
    // Adding a canvas twice has no effect; a second entry would make walk() visit its tree twice.
    if (std::find(m_canvases.begin(), m_canvases.end(), ref) == m_canvases.end()) m_canvases.push_back(ref);
}

void UiSystem::removeCanvas(const Canvas& canvas) {
    std::erase_if(m_canvases, [&](const Ref<Canvas>& r) { return r.handle() == canvas.handle(); });
}

void UiSystem::addControl(Control& control) {
    const Ref<Control> ref(control);
    // Duplicates are refused here too, otherwise afterPointers would run twice per frame for one
    // control.
    if (std::find(m_controls.begin(), m_controls.end(), ref) == m_controls.end()) m_controls.push_back(ref);
}

void UiSystem::removeControl(const Control& control) {
    // Fingers holding the control lose it but keep their entries, so isTouchOverUi still answers
    // for them. Entries are reset rather than erased, which leaves the iterators in
    // deliverPointers valid if a handler gets here.
    std::erase_if(m_controls, [&](const Ref<Control>& r) { return r.handle() == control.handle(); });
    for (auto& [finger, pointer] : m_pointers)
        if (pointer.control.handle() == control.handle()) pointer.control.reset();
}

} // namespace engine

// Objects, transforms, components and layers.
//
//   1. layers
//   2. Transform: poses, parenting, lookups
//   3. GameObject: activation, components, destruction
//   4. Component
#include "engine/core/Object.h"

#include <array>
#include <cxxabi.h>
#include <typeinfo>

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// ---- 1. layers ---------------------------------------------------------------------------------

namespace {
// Built on the first call, so it can be used from other static initialisers whatever their order.
// Slots without a name here hold an empty string, which counts as unnamed.
std::array<std::string, kLayerCount>& layerNames() {
    static std::array<std::string, kLayerCount> names = [] {
        std::array<std::string, kLayerCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
// Starts at 1, like a new transform's own stamp, because a world stamp of 0 means stale. The first
// change anywhere gets 2.
uint64_t g_transformStamp = 1;
bool g_animationWrites = false;
} // namespace

int layerFromName(std::string_view name) {
    const auto& names = layerNames();
    // Empty slots are skipped, so looking up "" gives -1 and not the first unnamed slot. If two
    // layers share a name, the lower index wins.
    for (int i = 0; i < kLayerCount; ++i)
        if (!names[i].empty() && names[i] == name) return i;
    return -1;
}

// The view points into the table, so renaming that layer can leave it dangling. Copy it to keep
// it.
std::string_view layerName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return layerNames()[layer];
}

void setLayerName(int layer, std::string name) {
    WS_ASSERT(layer >= 0 && layer < kLayerCount && "layer out of range");
    if (layer < 0 || layer >= kLayerCount) return;
    layerNames()[layer] = std::move(name);
}

uint32_t layerMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int layer = layerFromName(n);
        if (layer < 0) {
            logError("layer mask: unknown layer \"{}\"", n);
            continue;
        }
        // With the initial names, "Default" and "Water" give 1 | 16 = 17. Unknown names add no
        // bit, so a list of only unknown names gives 0.
        mask |= 1u << layer;
    }
    return mask;
}

// ---- 2. Transform ------------------------------------------------------------------------------

// Three cache lines (see the layout of Transform's fields): one more byte is a fourth line per
// transform on every walk of the tree.
static_assert(sizeof(Transform) == 192 && alignof(Transform) == 64);

void Transform::setAnimationWrites(bool on) { g_animationWrites = on; }
bool Transform::animationWrites() { return g_animationWrites; }

// The setters of the local pose end here. A direct change takes a new stamp, while descendants are
// only marked stale and pick the stamp up in refresh().
void Transform::touch() {
    m_stamp = ++g_transformStamp;
    if (!g_animationWrites) m_scriptedStamp = m_stamp;
    // Comes before the stale test, so a direct change reports even if nobody has read the pose
    // since the last one. A watch already on its list ignores the repeat.
    reportWatches();
    if (stale()) return; // the descendants are stale already
    m_worldStamp = 0;
    for (Transform* c : m_children) c->invalidate();
}

// Leaves m_stamp alone, since the local pose did not change. Stopping at a stale node relies on
// refresh() never making a child fresh under a stale parent.
void Transform::invalidate() {
    if (stale()) return;
    m_worldStamp = 0;
    reportWatches();
    for (Transform* c : m_children) c->invalidate();
}

namespace {
// Translation, rotation and scale as a matrix without its last row (always 0, 0, 0, 1).
glm::mat4x3 poseMatrix(Vec3 position, Quat rotation, Vec3 scale) {
    // Scaling the columns of the rotation applies scale first, then rotation; the position becomes
    // the fourth column.
    const glm::mat3 r = glm::mat3_cast(rotation);
    return glm::mat4x3(r[0] * scale.x, r[1] * scale.y, r[2] * scale.z, position);
}
// parent * local for two such matrices, in the order a full matrix product adds its terms.
glm::mat4x3 composePoses(const glm::mat4x3& parent, const glm::mat4x3& local) {
    glm::mat4x3 out;
    // The parent's translation is added to the last column only, as the omitted row has its 1
    // there. A child at local (1, 0, 0) under an unrotated parent at (10, 0, 0) with scale 2 lands
    // at 2 + 10 = 12 on x.
    for (int i = 0; i < 4; ++i) out[i] = parent[0] * local[i].x + parent[1] * local[i].y + parent[2] * local[i].z;
    out[3] += parent[3];
    return out;
}
} // namespace

void Transform::refresh() const {
    if (!stale()) return;
    const glm::mat4x3 local = poseMatrix(m_localPosition, m_localRotation, m_localScale);
    if (m_parent) {
        // The parent must be fresh before its cached pose is used. The recursion ends at the first
        // fresh ancestor or at the root.
        m_parent->refresh();
        m_world = composePoses(m_parent->m_world, local);
        m_worldRotation = m_parent->m_worldRotation * m_localRotation;
        // A plain product per axis that ignores rotation, so under a rotated parent with uneven
        // scale it only approximates what m_world does.
        m_worldScale = m_parent->m_worldScale * m_localScale;
        // An own stamp of 5 under a parent at 9 gives 9, so a move of any ancestor shows in
        // changeStamp(). The result is at least 1 and so never reads as stale.
        m_worldStamp = std::max(m_stamp, m_parent->m_worldStamp);
    } else {
        m_world = local;
        m_worldRotation = m_localRotation;
        m_worldScale = m_localScale;
        m_worldStamp = m_stamp;
    }
}

uint64_t Transform::latestChangeStamp() { return g_transformStamp; }

// The refresh also makes the transform fresh again, which lets the next change of an ancestor
// reach its watches.
uint64_t Transform::changeStamp() const {
    refresh();
    return m_worldStamp;
}

void Transform::addWatch(TransformWatch& watch) {
    WS_ASSERT(watch.transform == nullptr && "a watch is on one transform at a time");
    watch.transform = this;
    watch.next = m_watches;
    m_watches = &watch;
    watch.report();
}

void Transform::removeWatch(TransformWatch& watch) {
    // Walks the links rather than the nodes, so unlinking the first watch needs no special case.
    // The watch's own next pointer is cleared only after the list has been joined up around it.
    for (TransformWatch** w = &m_watches; *w; w = &(*w)->next)
        if (*w == &watch) {
            *w = watch.next;
            break;
        }
    watch.withdraw();
    watch.next = nullptr;
    watch.transform = nullptr;
}

void Transform::setLocalPosition(Vec3 p) {
    m_localPosition = p;
    touch();
}
void Transform::setLocalRotation(Quat q) {
    // Keeps repeated rotate() products from drifting away from unit length, which the matrix
    // conversion and the inverse rotations count on.
    m_localRotation = glm::normalize(q);
    touch();
}
void Transform::setLocalScale(Vec3 s) {
    m_localScale = s;
    touch();
}
Vec3 Transform::localEulerAngles() const { return eulerDegreesFromQuat(m_localRotation); }
void Transform::setLocalEulerAngles(Vec3 degrees) { setLocalRotation(quatFromEulerDegrees(degrees)); }

Mat4 Transform::localMatrix() const { return Mat4(poseMatrix(m_localPosition, m_localRotation, m_localScale)); }
Mat4 Transform::localToWorldMatrix() const {
    refresh();
    return Mat4(m_world);
}
// A full inverse that undoes scale as well as rotation and translation, so it needs a nonzero
// scale on each axis up to the root.
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
    // A root's local position is its world position, so this read skips the refresh and leaves a
    // stale root stale.
    if (!m_parent) return m_localPosition;
    refresh();
    return Vec3(m_world[3]);
}
Quat Transform::rotation() const {
    refresh();
    return m_worldRotation;
}
Vec3 Transform::lossyScale() const {
    refresh();
    return m_worldScale;
}

// The parent's inverse takes out its scale too: world x 14 under an unrotated parent at x 10 with
// scale 2 becomes local x 2.
void Transform::setPosition(Vec3 p) { setLocalPosition(m_parent ? m_parent->inverseTransformPoint(p) : p); }
void Transform::setRotation(Quat q) {
    // World rotation is parent * local, so the local one is the parent's inverse times the wanted
    // rotation, in that order.
    setLocalRotation(m_parent ? glm::inverse(m_parent->rotation()) * q : q);
}
Vec3 Transform::eulerAngles() const { return eulerDegreesFromQuat(rotation()); }
void Transform::setEulerAngles(Vec3 degrees) { setRotation(quatFromEulerDegrees(degrees)); }
void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::transformPoint(Vec3 p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
Vec3 Transform::inverseTransformPoint(Vec3 p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1)); }
Vec3 Transform::transformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

void Transform::translate(Vec3 delta, bool worldSpace) {
    setPosition(position() + (worldSpace ? delta : transformDirection(delta)));
}
void Transform::rotate(Vec3 eulerDegrees, bool worldSpace) {
    const Quat q = quatFromEulerDegrees(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own
    // axes.
    if (worldSpace)
        setRotation(q * rotation());
    else
        setLocalRotation(m_localRotation * q);
}
void Transform::lookAt(Vec3 worldTarget, Vec3 worldUp) {
    const Vec3 dir = worldTarget - position();
    // A target closer than 1e-6 gives no usable direction, so the rotation is kept.
    if (glm::dot(dir, dir) < 1e-12f) return;
    const Vec3 f = glm::normalize(dir);
    Vec3 up = worldUp;
    // Within about 0.8 degrees of parallel, up and the view direction no longer define a sideways
    // axis. Looking straight up with up = +y falls back to +z, or to +x when the view itself runs
    // mostly along z. worldUp must not be zero.
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) up = std::abs(f.z) < 0.9f ? kForward : kRight;
    // quatLookAtLH looks along +z, which is our forward.
    setRotation(glm::quatLookAtLH(f, up));
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) {
        logError("{}: no child at index {} (it has {})", m_object->path(), index, childCount());
        return nullptr;
    }
    return m_children[static_cast<size_t>(index)];
}

// Each part is matched against direct children only, and the first live match is taken without
// backtracking: with two children named "a", "a/b" looks only in the first. An empty path gives
// nullptr.
Transform* Transform::find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : node->m_children)
            if (!c->m_object->isDestroyed() && c->m_object->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return node == this ? nullptr : const_cast<Transform*>(node);
}

// A transform counts as a child of itself, which is how setParent() also refuses to make an object
// its own parent.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

int Transform::siblingIndex() const {
    const auto& list = m_parent ? m_parent->m_children : m_object->scene().roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Transform::setSiblingIndex(int index) {
    auto& list = m_parent ? m_parent->m_children : m_object->scene().m_roots;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the removal, so the size is a valid last place: moving A to 2 in A, B, C
    // leaves B, C and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    if (parent && parent->isChildOf(*this)) {
        logError("{}: cannot be parented under its own descendant {}", m_object->path(), parent->m_object->path());
        return;
    }
    // The world pose has to be read while the old parent is still linked.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    } else {
        // Runs before any move to another scene, while scene() still names the one whose root list
        // holds this object.
        m_object->scene().removeRoot(*this);
    }
    Scene* target = parent ? &parent->m_object->scene() : &m_object->scene();
    if (target != &m_object->scene()) m_object->engine().moveSubtree(*m_object, *target);
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    else
        target->addRoot(*this);

    if (worldPositionStays) {
        // These setters convert through m_parent, so the new parent must already be in place.
        setPosition(worldPos);
        setRotation(worldRot);
        const Vec3 parentScale = parent ? parent->lossyScale() : Vec3(1);
        // The sign is put back after dividing by the size: world scale 6 under a parent of -2
        // gives -3. A parent axis of 0 gives 0 instead of a division by zero.
        m_localScale = worldScale / glm::max(glm::abs(parentScale), Vec3(1e-6f)) * glm::sign(parentScale);
    }
    // Needed on both paths: the scale above was written without its setter, and a kept local pose
    // still means a new world pose under the new parent.
    touch();
    // Comes last because it can run callbacks, which must see the finished links. A root takes its
    // activity from whether its scene is live.
    m_object->refreshHierarchy(parent ? parent->m_object->activeInHierarchy() : target->isLive());
}

// ---- 3. GameObject -----------------------------------------------------------------------------

GameObject::GameObject(Scene& scene, std::string name)
    : m_name(std::move(name)), m_scene(&scene), m_transform(this) {}

// Ends the epoch so that cached object pointers are looked up again. Components then go in reverse
// order of attachment.
GameObject::~GameObject() {
    noteDestruction();
    // Components first: their destructors may still look at the object.
    while (!m_components.empty()) m_components.pop_back();
}

Engine& GameObject::engine() const { return m_scene->engine(); }

std::string GameObject::path() const {
    std::string p = m_name;
    for (const Transform* t = m_transform.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

void GameObject::setLayer(int layer) {
    WS_ASSERT(layer >= 0 && layer < kLayerCount && "layer out of range");
    // A bad index that gets past the assert is pulled to the nearest layer, so 40 becomes 31 and
    // still fits a 32-bit mask.
    m_layer = std::clamp(layer, 0, kLayerCount - 1);
}

void GameObject::setLayerRecursively(int layer) {
    setLayer(layer);
    for (Transform* c : m_transform.children()) c->gameObject().setLayerRecursively(layer);
}

void GameObject::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    const Transform* p = m_transform.parent();
    refreshHierarchy(p ? p->gameObject().activeInHierarchy() : m_scene->isLive());
}

// An object is active only if it and all its ancestors are. The flag is stored before the engine
// is told, so callbacks read the new state, and the parent is handled before its children.
void GameObject::refreshHierarchy(bool parentActive) {
    const bool now = parentActive && m_activeSelf;
    if (now != m_activeInHierarchy) {
        m_activeInHierarchy = now;
        engine().objectActivationChanged(*this, now);
    }
    // Callbacks above may reparent or create children: walk a copy.
    const std::vector<Transform*> children = m_transform.children();
    // Children that a callback moved elsewhere are skipped. The member is read again rather than
    // the local result, since a callback may have switched this object meanwhile.
    for (Transform* c : children)
        if (c->parent() == &m_transform) c->gameObject().refreshHierarchy(m_activeInHierarchy);
}

void GameObject::destroy() { engine().markDestroyed(*this); }

namespace {
uint64_t g_destructionEpoch = 1;
} // namespace
uint64_t GameObject::destructionEpoch() { return g_destructionEpoch; }
void GameObject::noteDestruction() { ++g_destructionEpoch; }

void GameObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.m_object = this;
    // A component added to an object already marked destroyed starts out destroyed, so the
    // getComponent family does not return it.
    if (m_destroyed) c.m_destroyed = true;
    m_components.push_back(std::move(component));
    // Called once the owner is set and the component is in the list, so the engine can reach both
    // from it.
    engine().componentAttached(c);
}

// ---- 4. Component ------------------------------------------------------------------------------

Component::~Component() = default;

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    engine().componentEnabledChanged(*this);
}

void Component::destroy() { engine().markDestroyed(*this); }

// The typeid of a polymorphic object names its most derived class. If demangling fails, the raw
// name is returned; the buffer comes from malloc, hence free, which accepts null.
std::string Component::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return out;
}

// Paths and type names are built only for a missing reference, giving for instance "Level/Door:
// Hinge.target is not set".
void ReferenceCheck::require(const Component& owner, std::string_view field, bool present) {
    if (present) return;
    m_problems.push_back(
        fmt::format("{}: {}.{} is not set", owner.gameObject().path(), owner.typeName(), field));
}

void ReferenceCheck::report(const Component& owner, std::string_view problem) {
    m_problems.push_back(fmt::format("{}: {} {}", owner.gameObject().path(), owner.typeName(), problem));
}

} // namespace engine

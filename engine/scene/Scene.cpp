/*
 * Creates a scene's game objects, tracks its roots and answers lookups over them. m_objects owns
 * the objects in creation order, while m_roots holds plain pointers to the transforms without a
 * parent. createObject fills both lists, and the find methods walk them, skipping objects that are
 * destroyed or inactive in the hierarchy. checkReferences visits inactive objects too.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : m_engine(&engine), m_name(std::move(name)), m_buildIndex(buildIndex) {}

Scene::~Scene() {
    // Children before parents is not needed: transforms hold plain pointers that die together.
    m_roots.clear();
    m_objects.clear();
}

GameObject& Scene::createObject(std::string name, Transform* parent) {
    // The parent's scene owns the new object, even when createObject was called on another scene.
    Scene& target = parent ? parent->gameObject().scene() : *this;
    auto owned = std::unique_ptr<GameObject>(new GameObject(target, std::move(name)));
    // The object lives on the heap, so this reference survives the move of `owned` and later
    // growth of m_objects.
    GameObject& o = *owned;
    target.m_objects.push_back(std::move(owned));
    if (parent) {
        o.m_transform.m_parent = parent;
        parent->m_children.push_back(&o.m_transform);
        o.m_destroyed = parent->gameObject().isDestroyed();
        o.refreshHierarchy(parent->gameObject().activeInHierarchy());
    } else {
        target.m_roots.push_back(&o.m_transform);
        // With no parent to inherit from, a root takes the scene's live flag in place of the
        // parent's active state.
        o.refreshHierarchy(target.m_live);
    }
    return o;
}

void Scene::addRoot(Transform& t) { m_roots.push_back(&t); }

void Scene::removeRoot(Transform& t) {
    auto it = std::find(m_roots.begin(), m_roots.end(), &t);
    if (it != m_roots.end()) m_roots.erase(it);
}

GameObject* Scene::find(std::string_view nameOrPath) const {
    // Only the first slash splits: "a/b/c" looks for "b/c" under a root named "a". If that root
    // lacks the path, later roots of the same name are still tried.
    if (const size_t slash = nameOrPath.find('/'); slash != std::string_view::npos) {
        const std::string_view rootName = nameOrPath.substr(0, slash);
        for (Transform* r : m_roots) {
            GameObject& o = r->gameObject();
            if (o.isDestroyed() || !o.activeInHierarchy() || o.name() != rootName) continue;
            if (Transform* t = r->find(nameOrPath.substr(slash + 1)); t && t->gameObject().activeInHierarchy())
                return &t->gameObject();
        }
        return nullptr;
    }
    // A plain name matches at any depth, and the earliest created object wins.
    for (const auto& o : m_objects)
        if (!o->isDestroyed() && o->activeInHierarchy() && o->name() == nameOrPath) return o.get();
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (const auto& o : m_objects)
        if (!o->isDestroyed() && o->activeInHierarchy() && o->tag() == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : m_objects)
        if (!o->isDestroyed() && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::allObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_objects.size());
    for (const auto& o : m_objects) out.push_back(o.get());
    return out;
}

std::vector<std::string> Scene::checkReferences() const {
    ReferenceCheck check;
    for (const auto& o : m_objects)
        for (const auto& c : o->components()) {
            c->checkReferences(check);
            if (const auto* b = dynamic_cast<const Behaviour*>(c.get())) b->checkWiring(check);
        }
    return check.problems();
}

} // namespace engine

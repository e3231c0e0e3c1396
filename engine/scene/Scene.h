#pragma once
// A scene: the objects of one loaded level or menu, and the registry of named scenes with their
// asynchronous loading.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Scene {
public:
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    int buildIndex() const { return m_buildIndex; } // -1 for the persistent scene
    Engine& engine() const { return *m_engine; }
    // True once the scene is the active one (or the persistent scene).
    bool isLive() const { return m_live; }

    // A new, active object: a root, or a child of `parent` (which may belong to this scene only).
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    const std::vector<Transform*>& roots() const { return m_roots; }
    int objectCount() const { return static_cast<int>(m_objects.size()); }

    // Lookups over objects active in the hierarchy, in creation order; "a/b" names a path from a root.
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // Every object, active or not, in creation order (valid until the next object is created or deleted).
    std::vector<GameObject*> allObjects() const;

    // Walks every component of every object and collects missing required references.
    std::vector<std::string> checkReferences() const;

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    Scene(Engine& engine, std::string name, int buildIndex);
    void addRoot(Transform& t);
    void removeRoot(Transform& t);

    Engine* m_engine;
    std::string m_name;
    int m_buildIndex;
    bool m_live = false;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Transform*> m_roots;
};

// What a scene builder gets: the new scene, and a way to split the work into steps so that an
// asynchronous load spreads it over frames. Steps run in the order added; steps may add steps.
class SceneBuild {
public:
    explicit SceneBuild(Scene& scene) : m_scene(scene) {}
    Scene& scene() const { return m_scene; }
    void step(std::function<void()> work) {
        m_steps.push_back([work = std::move(work)](float&) {
            work();
            return true;
        });
    }
    // A step that waits for work done elsewhere (a bake on a worker thread): it runs again, at the
    // next frame of an asynchronous load or at once for a load that blocks, until it returns true.
    // It may set `progress` (0..1, its own share) so the loading bar moves while it waits.
    void stepUntil(std::function<bool(float& progress)> work) { m_steps.push_back(std::move(work)); }

private:
    friend class Engine;
    Scene& m_scene;
    std::vector<std::function<bool(float&)>> m_steps;
    size_t m_next = 0;
    float m_stepProgress = 0; // of the step waiting at m_next
};

using SceneBuilder = std::function<void(SceneBuild&)>;

// The handle of an asynchronous load.
class SceneLoad {
public:
    const std::string& sceneName() const { return m_name; }
    // 0..0.9 while building; 0.9 while held; 1 once activated.
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    // True once the build failed (logged): the load is done and the scene that ran goes on.
    bool hasFailed() const { return m_failed; }
    // While false, a built scene waits at 0.9 instead of replacing the active one.
    bool allowSceneActivation = true;

private:
    friend class Engine;
    std::string m_name;
    float m_progress = 0;
    bool m_done = false;
    bool m_failed = false;
};

} // namespace engine

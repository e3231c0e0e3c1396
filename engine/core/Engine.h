#pragma once
// The engine: clocks, scheduler, scenes, subsystems and the frame.
//
// One frame, step(realSeconds), with r = min(realSeconds, 1/3) and d = r x timeScale:
//   1. Input phase (subsystems read input);
//   2. a scene load that is built and allowed to activate replaces the active scene;
//   3. start for components that have not started;
//   4. fixed steps of 0.02 game seconds, as many as accumulated: fixedUpdate, then the FixedStep
//      phase (physics), then the AfterFixedStep phase (contact callbacks);
//   5. update, in creation order;
//   6. due timer calls, then routines whose wait is over;
//   7. lateUpdate; the LateAdvance phase (navigation agents) and the Animate phase;
//   8. the Render phase, then the Gui phase (widgets; onGui passes via guiPass());
//   9. deferred destruction.
// Objects created during a pass first take part in the next one; destroyed ones are skipped at once.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "engine/time/Scheduler.h"

namespace engine {

class PrefStore;

enum class FramePhase { Input, FixedStep, AfterFixedStep, LateAdvance, Animate, Render, Gui, EndFrame };

// An engine part that takes part in the frame (physics, navigation, audio, widgets, rendering).
// Subsystems are created on first use through Engine::subsystem<T>() and live as long as the engine.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    // `seconds`: the fixed step for FixedStep/AfterFixedStep, the game frame time d for LateAdvance
    // and Animate, the real frame time r for Input, Render, Gui and EndFrame.
    virtual void onPhase(FramePhase, float /*seconds*/) {}
    // The active scene changed (after the old one was destroyed and the new one awoken).
    virtual void onSceneActivated(Scene&) {}
    // The system is short of memory (a phone's low-memory warning): free caches that can be
    // rebuilt when next needed. Nothing that is saved or on disk is touched.
    virtual void onLowMemory() {}
};

// Seeded random numbers. Tests seed it; the game seeds it from the clock.
class Random {
public:
    explicit Random(uint64_t seed) : m_engine(seed) {}
    void seed(uint64_t s) { m_engine.seed(s); }
    int range(int minInclusive, int maxExclusive); // minInclusive when the range is empty
    float range(float minInclusive, float maxInclusive);
    float value(); // 0..1
    std::mt19937_64& generator() { return m_engine; }

private:
    std::mt19937_64 m_engine;
};

struct EngineDesc {
    std::filesystem::path dataFolder{};    // persistent data: preference store, caches
    uint64_t randomSeed = 1;
    PrefStore* prefs = nullptr;            // not owned; required by game code that saves
    int guiPassesPerFrame = 2;             // onGui layout and repaint passes
};

class Engine {
public:
    explicit Engine(EngineDesc desc = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The most recently created engine that still exists (process-wide singletons use it).
    static Engine* current();

    // Runs one frame of `realSeconds` of real time.
    void step(float realSeconds);
    // Runs `frames` frames of `realSeconds` each.
    void run(int frames, float realSeconds);
    // The system is short of memory: every subsystem frees what it can make again (onLowMemory).
    void lowMemory();

    Clock& clock() { return m_clock; }
    Scheduler& scheduler() { return m_scheduler; }
    Random& random() { return m_random; }
    const EngineDesc& desc() const { return m_desc; }
    const std::filesystem::path& dataFolder() const { return m_desc.dataFolder; }
    PrefStore& prefs();
    bool hasPrefs() const { return m_desc.prefs != nullptr; }
    void setPrefs(PrefStore* prefs) { m_desc.prefs = prefs; }

    // --- scenes -------------------------------------------------------------------------
    Scene& activeScene() { return *m_active; }
    // Holds the objects that survive scene loads.
    Scene& persistentScene() { return *m_persistent; }
    // Moves a root object (and its subtree) to the persistent scene.
    void keepAcrossLoads(GameObject& root);

    // Registers a scene by name; its build index is the order of registration.
    void registerScene(std::string name, SceneBuilder builder);
    int sceneCount() const { return static_cast<int>(m_registry.size()); }
    std::string sceneName(int buildIndex) const; // "" when out of range
    int sceneIndex(std::string_view name) const; // -1 when unknown

    // Builds the scene whole and activates it at the next frame's scene point (or at once with
    // immediate=true, for start-up and tests). False, with a log line naming the registered
    // scenes, for an unknown name, and with immediate=true also when the build failed (logged);
    // the current scene goes on either way.
    bool loadScene(std::string_view name, bool immediate = false);
    bool loadScene(int buildIndex, bool immediate = false);
    // Builds the scene step by step across frames. nullptr (and a log line) for an unknown name.
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoad> loadSceneAsync(int buildIndex);
    // Per-frame budget of build steps for asynchronous loads (real seconds; at least one step runs).
    void setLoadBudget(float seconds) { m_loadBudget = seconds; }
    float loadBudget() const { return m_loadBudget; }

    // --- lookups over the active and persistent scenes (active objects only) -----------------
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const {
        for (Scene* s : {m_active.get(), m_persistent.get()})
            for (GameObject* o : s->allObjects()) {
                if (o->isDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
                if (auto* c = o->getComponent<T>()) return c;
            }
        return nullptr;
    }
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* s : {m_active.get(), m_persistent.get()})
            for (GameObject* o : s->allObjects()) {
                if (o->isDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
                for (T* c : o->getComponents<T>()) out.push_back(c);
            }
        return out;
    }

    // --- prefabs --------------------------------------------------------------------------
    using PrefabBuilder = std::function<GameObject&(Scene&, Transform* parent)>;
    void registerPrefab(std::string name, PrefabBuilder builder);
    bool hasPrefab(std::string_view name) const;
    // Builds a copy under `parent` (or as a root of the active scene). Awake runs for the whole
    // copy after it is built. nullptr, with a log line, for an unknown prefab.
    GameObject* instantiate(std::string_view prefab, Transform* parent = nullptr);
    GameObject* instantiate(std::string_view prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);

    // A build batch defers awake/onEnable of new components until the outermost batch closes.
    void beginBatch();
    void endBatch();

    // Destroys after `delay` game seconds (0: at the end of this frame).
    void destroy(GameObject& object, float delay = 0);
    void destroy(Component& component);

    // --- subsystems -------------------------------------------------------------------------
    template <class T> T& subsystem() {
        auto it = m_subsystemIndex.find(std::type_index(typeid(T)));
        if (it != m_subsystemIndex.end()) return static_cast<T&>(*m_subsystems[it->second]);
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        m_subsystemIndex.emplace(std::type_index(typeid(T)), m_subsystems.size());
        m_subsystems.push_back(std::move(owned));
        return ref;
    }
    template <class T> T* findSubsystem() const {
        auto it = m_subsystemIndex.find(std::type_index(typeid(T)));
        return it == m_subsystemIndex.end() ? nullptr : static_cast<T*>(m_subsystems[it->second].get());
    }

    // Runs onGui on every live component once; the Gui phase calls this guiPassesPerFrame times.
    // `pass` counts from 0 within the frame (0: layout, last: repaint).
    void guiPass(int pass);
    int currentGuiPass() const { return m_guiPass; }

    // --- internals used by GameObject/Component ----------------------------------------------
    void componentAttached(Component& c);
    void objectActivationChanged(GameObject& o, bool nowActive);
    void componentEnabledChanged(Component& c);
    void markDestroyed(GameObject& o);
    void markDestroyed(Component& c);
    // Moves an object and its subtree to another scene (reparenting across scenes, keepAcrossLoads).
    void moveSubtree(GameObject& o, Scene& target);

private:
    struct RegisteredScene {
        std::string name;
        SceneBuilder builder;
    };
    struct PendingLoad {
        std::unique_ptr<Scene> scene;
        std::unique_ptr<SceneBuild> build;
        std::shared_ptr<SceneLoad> handle;
        bool async = false;
        bool failed = false;
        bool checked = false;
    };
    struct DelayedDestroy {
        Ref<GameObject> object;
        double at; // game time
    };
    bool buildSteps(PendingLoad& load, float budget);
    static void markSubtree(GameObject& o);
    GameObject* instantiateWith(std::string_view prefab, Transform* parent, const Vec3* position, const Quat* rotation);
    void runPhase(FramePhase phase, float seconds);
    void applySceneLoads();
    void activate(PendingLoad& load);
    void sweepDestroyed();
    void deleteObject(GameObject& o);
    void runStarts();
    template <class F> void dispatch(std::vector<Component*>& list, uint8_t flag, F&& call);
    void compactLists();
    void refreshComponent(Component& c, bool objectWentInactive);
    std::unique_ptr<Scene> makeScene(std::string name, int buildIndex);
    bool startLoad(int index, bool async, bool immediate, std::shared_ptr<SceneLoad>* out);
    std::string registeredNames() const;

    EngineDesc m_desc;
    Clock m_clock;
    Scheduler m_scheduler;
    Random m_random;
    std::unique_ptr<Scene> m_persistent;
    std::unique_ptr<Scene> m_active;
    std::vector<RegisteredScene> m_registry;
    std::vector<PendingLoad> m_loads;
    float m_loadBudget = 0.008f;
    std::unordered_map<std::string, PrefabBuilder> m_prefabs;
    int m_batchDepth = 0;
    std::vector<Ref<Component>> m_awakeQueue;

    std::vector<Component*> m_updateList;
    std::vector<Component*> m_fixedList;
    std::vector<Component*> m_lateList;
    std::vector<Component*> m_guiList;
    std::vector<Component*> m_startQueue;
    std::vector<GameObject*> m_destroyQueue;
    std::vector<Component*> m_componentDestroyQueue;
    bool m_listsDirty = false;
    int m_guiPass = -1;
    int m_guiPassesRun = 0;
    std::vector<DelayedDestroy> m_delayedDestroys;

    std::vector<std::unique_ptr<Subsystem>> m_subsystems;
    std::unordered_map<std::type_index, size_t> m_subsystemIndex;
};

} // namespace engine

// The engine and its frame.
//
//   1. construction, random numbers
//   2. the frame (step) and the dispatch passes
//   3. lifecycle: attaching, activation, enabling, the awake batch
//   4. destruction: marking and the end-of-frame sweep
//   5. scenes: registry, loads, activation
//   6. lookups and prefabs
#include "engine/core/Assert.h"
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <exception>

#include "engine/core/Log.h"

namespace engine {

// ---- 1. construction ---------------------------------------------------------------------------

namespace {
std::vector<Engine*>& engines() {
    static std::vector<Engine*> list;
    return list;
}

// Runs a game callback; an exception ends that call only, never the frame.
template <class F> void guarded(const Component& c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        logError("{} on {}: {} threw: {}", c.typeName(), c.gameObject().path(), what, e.what());
    } catch (...) {
        logError("{} on {}: {} threw an unknown exception", c.typeName(), c.gameObject().path(), what);
    }
}
} // namespace

int Random::range(int minInclusive, int maxExclusive) {
    // The upper bound is left out, so range(0, 3) gives 0, 1 or 2. An empty or reversed range
    // gives its minimum, which also keeps maxExclusive - 1 from falling below minInclusive,
    // something the distribution does not allow.
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(m_engine);
}

float Random::range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // The distribution leaves its upper bound out; moving that bound to the next float up lets
    // maxInclusive itself come up.
    return std::uniform_real_distribution<float>(minInclusive, std::nextafter(maxInclusive, 1e30f))(m_engine);
}

float Random::value() { return range(0.0f, 1.0f); }

Engine::Engine(EngineDesc desc)
    : m_desc(std::move(desc)), m_scheduler(m_clock), m_random(m_desc.randomSeed) {
    // Both scenes exist and are live from the start, so lookups and instantiate have a scene to
    // work in before the first load. They are not in the registry, hence build index -1.
    m_persistent = makeScene("(persistent)", -1);
    m_persistent->m_live = true;
    m_active = makeScene("", -1);
    m_active->m_live = true;
    engines().push_back(this);
}

Engine::~Engine() {
    // Objects first (their onDisable/onDestroy may still use subsystems), then subsystems.
    m_loads.clear();
    // Marking the roots is enough, since markDestroyed takes the whole subtree. The sweep then
    // runs the callbacks while both scenes and the subsystems still exist.
    for (Scene* s : {m_active.get(), m_persistent.get()})
        for (GameObject* o : s->allObjects())
            if (!o->transform().parent()) markDestroyed(*o);
    sweepDestroyed();
    m_active.reset();
    m_persistent.reset();
    m_subsystems.clear();
    m_subsystemIndex.clear();
    auto& list = engines();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Engine* Engine::current() { return engines().empty() ? nullptr : engines().back(); }

PrefStore& Engine::prefs() {
    WS_ASSERT(m_desc.prefs && "the engine was created without a preference store");
    return *m_desc.prefs;
}

std::unique_ptr<Scene> Engine::makeScene(std::string name, int buildIndex) {
    return std::unique_ptr<Scene>(new Scene(*this, std::move(name), buildIndex));
}

// ---- 2. the frame ------------------------------------------------------------------------------

void Engine::runPhase(FramePhase phase, float seconds) {
    // Subsystems created during a phase join from the next phase on.
    const size_t count = m_subsystems.size();
    for (size_t i = 0; i < count; ++i) {
        try {
            m_subsystems[i]->onPhase(phase, seconds);
        } catch (const std::exception& e) {
            logError("{}: frame phase {} threw: {}", typeid(*m_subsystems[i]).name(), static_cast<int>(phase), e.what());
        }
    }
}

template <class F> void Engine::dispatch(std::vector<Component*>& list, uint8_t flag, F&& call) {
    // Components added during the pass are appended and wait for the next pass; the list is only
    // compacted at the end of the frame, so indices stay valid.
    const size_t count = list.size();
    size_t skipped = 0;
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!(c->m_wants & flag) || c->m_destroyed) {
            ++skipped;
            continue;
        }
        if (!c->m_live || !c->m_started) continue;
        call(c);
    }
    // Compaction is asked for once more than a quarter of the entries are dead: with 100 entries,
    // 25 leave the flag alone and 26 set it. Disabled or not yet started components keep their
    // place and do not count.
    if (skipped * 4 > count) m_listsDirty = true;
}

void Engine::step(float realSeconds) {
    const int fixedSteps = m_clock.beginFrame(realSeconds);
    const float r = m_clock.unscaledDeltaTime();
    const float d = m_clock.deltaTime();

    runPhase(FramePhase::Input, r);
    // A scene activated here runs its awakes at once and gets its starts from runStarts on the
    // next line, so its components are started before their first fixedUpdate or update.
    applySceneLoads();
    runStarts();

    for (int i = 0; i < fixedSteps; ++i) {
        // fixedUpdate comes before the FixedStep phase, so what it sets is seen by the subsystems
        // within the same step.
        m_clock.setInFixedStep(true);
        dispatch(m_fixedList, Component::kWantsFixedUpdate,
                 [](Component* c) { guarded(*c, "fixedUpdate", [c] { c->fixedUpdate(); }); });
        runPhase(FramePhase::FixedStep, Clock::kFixedStep);
        runPhase(FramePhase::AfterFixedStep, Clock::kFixedStep);
        m_clock.setInFixedStep(false);
    }

    dispatch(m_updateList, Component::kWantsUpdate,
             [](Component* c) { guarded(*c, "update", [c] { c->update(); }); });

    // Timers and routines run between update and lateUpdate, so lateUpdate sees what they changed
    // this frame.
    m_scheduler.runDueTimers();
    m_scheduler.runDueRoutines();

    dispatch(m_lateList, Component::kWantsLateUpdate,
             [](Component* c) { guarded(*c, "lateUpdate", [c] { c->lateUpdate(); }); });
    runPhase(FramePhase::LateAdvance, d);
    runPhase(FramePhase::Animate, d);

    runPhase(FramePhase::Render, r);
    // guiPass raises this count, so the loop after the phase runs only the passes a drawer left
    // out. With two passes per frame and pass 0 already drawn, it starts at pass 1.
    m_guiPassesRun = 0;
    runPhase(FramePhase::Gui, r);
    // A widget drawer runs the passes inside its own frame; without one, run them here.
    for (int pass = m_guiPassesRun; pass < m_desc.guiPassesPerFrame; ++pass) guiPass(pass);
    runPhase(FramePhase::EndFrame, r);

    // When the sweep deletes something it compacts the lists itself and clears the flag, so the
    // next line acts only in frames without a deletion.
    sweepDestroyed();
    if (m_listsDirty) compactLists();
}

void Engine::run(int frames, float realSeconds) {
    for (int i = 0; i < frames; ++i) step(realSeconds);
}

void Engine::guiPass(int pass) {
    m_guiPass = pass;
    dispatch(m_guiList, Component::kWantsGui, [](Component* c) { guarded(*c, "onGui", [c] { c->onGui(); }); });
    m_guiPass = -1;
    m_guiPassesRun = std::max(m_guiPassesRun, pass + 1);
}

void Engine::runStarts() {
    std::vector<Component*> queue;
    // The queue is swapped out first, so a component that a start callback enables joins the fresh
    // queue and waits for the next runStarts.
    queue.swap(m_startQueue);
    for (Component* c : queue) {
        c->m_queuedForStart = false;
        // Disabled again before its start: it is queued anew when it is next enabled.
        if (c->m_destroyed || !c->m_live || c->m_started) continue;
        // Set before the call, so start is not repeated if it throws or re-enables its own
        // component, and the dispatch passes take the component from now on.
        c->m_started = true;
        guarded(*c, "start", [c] { c->start(); });
    }
}

void Engine::compactLists() {
    auto compact = [](std::vector<Component*>& list, uint8_t flag) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [flag](Component* c) { return c->m_destroyed || !(c->m_wants & flag); }),
                   list.end());
    };
    compact(m_updateList, Component::kWantsUpdate);
    compact(m_fixedList, Component::kWantsFixedUpdate);
    compact(m_lateList, Component::kWantsLateUpdate);
    compact(m_guiList, Component::kWantsGui);
    m_listsDirty = false;
}

// ---- 3. lifecycle ------------------------------------------------------------------------------

void Engine::componentAttached(Component& c) { refreshComponent(c, false); }

void Engine::objectActivationChanged(GameObject& o, bool nowActive) {
    // Callbacks may add components to this object: walk by index over the ones present now.
    const size_t count = o.m_components.size();
    for (size_t i = 0; i < count && i < o.m_components.size(); ++i)
        refreshComponent(*o.m_components[i], !nowActive);
}

void Engine::componentEnabledChanged(Component& c) { refreshComponent(c, false); }

// Brings one component in line with its enabled flag, its object's activity and its destruction;
// attaching, enabling and activation all come here. Awake runs first and once, then onEnable or
// onDisable when m_live changes, so a repeated call without a change runs neither.
void Engine::refreshComponent(Component& c, bool objectWentInactive) {
    GameObject& o = c.gameObject();
    if (!c.m_awoken) {
        if (!o.activeInHierarchy() || c.m_destroyed) return;
        // Inside a batch, awake waits for endBatch. The queued flag keeps a component that is
        // refreshed several times in the batch to one entry.
        if (m_batchDepth > 0) {
            if (!c.m_queuedAwake) {
                c.m_queuedAwake = true;
                m_awakeQueue.emplace_back(&c);
            }
            return;
        }
        // Set before the callback, so a refresh of this component from inside its own awake cannot
        // run awake again. The pass lists are joined here whatever the enabled flag says; dispatch
        // checks m_live on each pass.
        c.m_awoken = true;
        m_updateList.push_back(&c);
        m_fixedList.push_back(&c);
        m_lateList.push_back(&c);
        m_guiList.push_back(&c);
        guarded(c, "awake", [&c] { c.awake(); });
    }
    // Worked out after awake, because awake may have disabled or destroyed the component; onEnable
    // is then left out.
    const bool shouldLive = c.m_enabled && o.activeInHierarchy() && !c.m_destroyed;
    if (shouldLive && !c.m_live) {
        c.m_live = true;
        // start runs once in a component's life, so one that has started is not queued on
        // re-enabling. One disabled and enabled again before runStarts is still in the queue and
        // is not added twice.
        if (!c.m_started && !c.m_queuedForStart) {
            c.m_queuedForStart = true;
            m_startQueue.push_back(&c);
        }
        guarded(c, "onEnable", [&c] { c.onEnable(); });
    } else if (!shouldLive && c.m_live) {
        c.m_live = false;
        guarded(c, "onDisable", [&c] { c.onDisable(); });
    }
    // Told even when the component was already disabled and so had no onDisable just now;
    // Behaviour stops its routines through this. A component that has not awoken returned above.
    if (objectWentInactive) c.onObjectDeactivated();
}

void Engine::beginBatch() { ++m_batchDepth; }

void Engine::endBatch() {
    WS_ASSERT(m_batchDepth > 0 && "endBatch without beginBatch");
    // Batches nest, and only the outermost end runs the queue. By then the depth is 0, so
    // refreshComponent calls awake instead of queueing again.
    if (m_batchDepth <= 0 || --m_batchDepth > 0) return;
    // Awake may create objects (and queue more awakes): take the queue by index.
    for (size_t i = 0; i < m_awakeQueue.size(); ++i) {
        Component* c = m_awakeQueue[i].get();
        if (!c) continue;
        c->m_queuedAwake = false;
        refreshComponent(*c, false);
    }
    m_awakeQueue.clear();
}

// ---- 4. destruction ----------------------------------------------------------------------------

void Engine::markSubtree(GameObject& o) {
    o.m_destroyed = true;
    for (auto& c : o.m_components) c->m_destroyed = true;
    for (Transform* child : o.transform().children()) markSubtree(child->gameObject());
}

void Engine::markDestroyed(GameObject& o) {
    if (o.m_destroyed) return;
    GameObject::noteDestruction();
    markSubtree(o);
    m_destroyQueue.push_back(&o);
}

void Engine::markDestroyed(Component& c) {
    if (c.m_destroyed) return;
    c.m_destroyed = true;
    m_componentDestroyQueue.push_back(&c);
}

void Engine::destroy(GameObject& object, float delay) {
    // destroy(o, 2) at clock time 10 is held until 12 and leaves with the first sweep at or after
    // that; zero and negative delays are marked at once.
    if (delay <= 0) {
        markDestroyed(object);
        return;
    }
    // A delayed destroy is a game-clock timer owned by nothing: keep a handle and check it then.
    m_delayedDestroys.push_back({Ref<GameObject>(object), m_clock.time() + delay});
}

void Engine::destroy(Component& component) { markDestroyed(component); }

namespace {
void collectSubtree(GameObject& o, std::vector<GameObject*>& out) {
    // Parents come before their children here; deleteObject relies on this order when it walks the
    // list backwards.
    out.push_back(&o);
    for (Transform* child : o.transform().children()) collectSubtree(child->gameObject(), out);
}
} // namespace

void Engine::sweepDestroyed() {
    // Due delayed destroys join this sweep.
    if (!m_delayedDestroys.empty()) {
        const double now = m_clock.time();
        for (size_t i = 0; i < m_delayedDestroys.size();) {
            if (m_delayedDestroys[i].at <= now) {
                if (GameObject* o = m_delayedDestroys[i].object.get()) markDestroyed(*o);
                m_delayedDestroys[i] = m_delayedDestroys.back();
                m_delayedDestroys.pop_back();
            } else {
                ++i;
            }
        }
    }
    if (m_destroyQueue.empty() && m_componentDestroyQueue.empty()) return;

    std::vector<GameObject*> dying;
    std::vector<Component*> dyingComponents;
    // onDisable/onDestroy may destroy more: loop until nothing new is marked.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        std::vector<GameObject*> roots;
        // Taking the queues leaves the members empty, so anything the callbacks destroy lands
        // there and makes another round.
        roots.swap(m_destroyQueue);
        std::vector<Component*> components;
        components.swap(m_componentDestroyQueue);

        std::vector<GameObject*> batch;
        for (GameObject* r : roots) collectSubtree(*r, batch);
        // Everything taken in this round is disabled before its first onDestroy runs, so an
        // onDestroy does not meet neighbours from the round that are still live. m_live is cleared
        // before the call, so a refresh from inside onDisable does not call it again.
        for (GameObject* o : batch)
            for (auto& c : o->m_components)
                if (c->m_live) {
                    c->m_live = false;
                    guarded(*c, "onDisable", [&] { c->onDisable(); });
                }
        for (Component* c : components)
            if (c->m_live) {
                c->m_live = false;
                guarded(*c, "onDisable", [&] { c->onDisable(); });
            }
        // Components whose awake never ran, such as those on an object that was never active, get
        // no onDestroy.
        for (GameObject* o : batch)
            for (auto& c : o->m_components)
                if (c->m_awoken) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
        for (Component* c : components)
            if (c->m_awoken) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
        dying.insert(dying.end(), roots.begin(), roots.end());
        dyingComponents.insert(dyingComponents.end(), components.begin(), components.end());
    }

    // No pass may see a deleted component: compact before deleting.
    compactLists();
    auto dropFrom = [](std::vector<Component*>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [](Component* c) { return c->m_destroyed; }), list.end());
    };
    // The start queue holds plain pointers too, and runStarts would read them next frame.
    dropFrom(m_startQueue);

    // Single components go first: this loop reads their objects, and the object loop below frees
    // those.
    for (Component* c : dyingComponents) {
        GameObject& o = c->gameObject();
        if (o.m_destroyed) continue; // goes with its object below
        c->onBeforeDelete();
        auto& list = o.m_components;
        list.erase(std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }));
    }
    // An object queued before its ancestor also comes first here. deleteObject takes it out of its
    // parent's children, so the ancestor's subtree no longer reaches the freed object.
    for (GameObject* o : dying) deleteObject(*o);
}

void Engine::deleteObject(GameObject& o) {
    std::vector<GameObject*> subtree;
    collectSubtree(o, subtree);
    // The components hear onBeforeDelete while the whole subtree still exists; Behaviour uses it
    // to drop its timers and routines.
    for (GameObject* g : subtree)
        for (auto& c : g->m_components) c->onBeforeDelete();
    if (Transform* p = o.transform().parent()) {
        auto& siblings = p->m_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &o.transform()));
        o.m_transform.m_parent = nullptr;
    } else {
        o.scene().removeRoot(o.transform());
    }
    // The subtree is owned flat by its scene; delete children before parents.
    Scene& s = o.scene();
    // Backwards through a parent-first list: for A with children B and C, and D under B, the list
    // is A, B, D, C and the deletion order is C, D, B, A.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        g->m_transform.m_children.clear();
        auto& objects = g->scene().m_objects;
        auto found = std::find_if(objects.begin(), objects.end(), [g](auto& p) { return p.get() == g; });
        if (found != objects.end()) objects.erase(found);
    }
    (void)s;
}

void Engine::moveSubtree(GameObject& o, Scene& target) {
    std::vector<GameObject*> subtree;
    collectSubtree(o, subtree);
    // Ownership moves but the objects stay at the same address, so pointers to them stay good. The
    // target must differ from the current scene, since the push_back would change the very list
    // the iterator points into; keepAcrossLoads returns early in that case.
    for (GameObject* g : subtree) {
        auto& from = g->m_scene->m_objects;
        auto it = std::find_if(from.begin(), from.end(), [g](auto& p) { return p.get() == g; });
        if (it == from.end()) continue;
        target.m_objects.push_back(std::move(*it));
        from.erase(it);
        g->m_scene = &target;
    }
}

void Engine::keepAcrossLoads(GameObject& root) {
    if (&root.scene() == m_persistent.get()) return;
    // A child is first made a root, because scenes track roots and activate clears the active
    // scene by its roots. Under the persistent scene the object is out of reach of that.
    if (root.transform().parent()) root.transform().setParent(nullptr);
    root.scene().removeRoot(root.transform());
    moveSubtree(root, *m_persistent);
    m_persistent->addRoot(root.transform());
}

// ---- 5. scenes ---------------------------------------------------------------------------------

void Engine::registerScene(std::string name, SceneBuilder builder) {
    WS_ASSERT(sceneIndex(name) < 0 && "scene registered twice");
    // The position in the registry is the build index, so the order of registration decides the
    // numbers.
    m_registry.push_back({std::move(name), std::move(builder)});
}

std::string Engine::sceneName(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCount()) return {};
    return m_registry[static_cast<size_t>(buildIndex)].name;
}

int Engine::sceneIndex(std::string_view name) const {
    for (size_t i = 0; i < m_registry.size(); ++i)
        if (m_registry[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string Engine::registeredNames() const {
    std::string out;
    for (const auto& r : m_registry) {
        if (!out.empty()) out += ", ";
        out += "\"" + r.name + "\"";
    }
    return out.empty() ? "(none)" : out;
}

bool Engine::loadScene(std::string_view name, bool immediate) {
    const int index = sceneIndex(name);
    if (index < 0) {
        logError("cannot load scene \"{}\": no such scene; registered scenes: {}", name, registeredNames());
        return false;
    }
    return startLoad(index, false, immediate, nullptr);
}

bool Engine::loadScene(int buildIndex, bool immediate) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        logError("cannot load scene {}: build positions are 0..{}; registered scenes: {}", buildIndex,
                 sceneCount() - 1, registeredNames());
        return false;
    }
    return startLoad(buildIndex, false, immediate, nullptr);
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(std::string_view name) {
    const int index = sceneIndex(name);
    if (index < 0) {
        logError("cannot load scene \"{}\": no such scene; registered scenes: {}", name, registeredNames());
        return nullptr;
    }
    std::shared_ptr<SceneLoad> out;
    startLoad(index, true, false, &out);
    return out;
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        logError("cannot load scene {}: build positions are 0..{}; registered scenes: {}", buildIndex,
                 sceneCount() - 1, registeredNames());
        return nullptr;
    }
    std::shared_ptr<SceneLoad> out;
    startLoad(buildIndex, true, false, &out);
    return out;
}

bool Engine::startLoad(int index, bool async, bool immediate, std::shared_ptr<SceneLoad>* out) {
    const RegisteredScene& reg = m_registry[static_cast<size_t>(index)];
    PendingLoad load;
    // The new scene is built beside the active one and is not marked live until activate, so a
    // failed build leaves the active scene in place.
    load.scene = makeScene(reg.name, index);
    load.handle = std::make_shared<SceneLoad>();
    load.handle->m_name = reg.name;
    load.async = async;
    if (out) *out = load.handle;
    if (immediate) {
        buildSteps(load, /*budget*/ -1);
        const bool built = !load.failed;
        activate(load);
        return built;
    }
    m_loads.push_back(std::move(load));
    return true;
}

// Runs build steps until the budget (real seconds) is spent; a negative budget runs them all.
// Returns true once every step has run.
bool Engine::buildSteps(PendingLoad& load, float budget) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    if (!load.build) {
        load.build = std::make_unique<SceneBuild>(*load.scene);
        // The builder itself is the first step and can add more. It runs in this same call, as the
        // loop looks at the budget only after a step.
        load.build->step([this, &load] {
            const RegisteredScene& reg = m_registry[static_cast<size_t>(load.scene->buildIndex())];
            try {
                reg.builder(*load.build);
            } catch (const std::exception& e) {
                logError("scene \"{}\": building failed: {}", reg.name, e.what());
                load.failed = true;
            }
        });
    }
    SceneBuild& b = *load.build;
    while (b.m_next < b.m_steps.size() && !load.failed) {
        // Steps may add steps: take the function out before running it.
        auto work = std::move(b.m_steps[b.m_next]);
        bool finished = true;
        try {
            finished = work(b.m_stepProgress);
        } catch (const std::exception& e) {
            logError("scene \"{}\": a build step failed: {}", load.scene->name(), e.what());
            load.failed = true;
        }
        if (!finished && !load.failed) {
            // Waiting for work elsewhere: again next frame, or (a load that blocks) right here.
            b.m_steps[b.m_next] = std::move(work);
            if (budget >= 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ++b.m_next;
        b.m_stepProgress = 0;
        // The time is read between steps only, so one long step can overrun the budget, and even a
        // budget of 0 gets one step done per call.
        if (budget >= 0 && std::chrono::duration<float>(Clock::now() - start).count() >= budget) break;
    }
    const bool done = load.failed || b.m_next >= b.m_steps.size();
    const float stepShare = std::clamp(b.m_stepProgress, 0.0f, 1.0f);
    // Building fills 0 to 0.9 and activate sets 1. With four steps, one done and the second half
    // way, this gives 0.9 * 1.5 / 4 = 0.3375. Steps that add steps can make the value drop.
    load.handle->m_progress =
        done ? 0.9f : 0.9f * (static_cast<float>(b.m_next) + stepShare) / static_cast<float>(b.m_steps.size());
    // The check runs once per load, after a failed build too. Its findings are logged and do not
    // stop the load.
    if (done && !load.checked) {
        load.checked = true;
        for (const std::string& problem : load.scene->checkReferences())
            logError("scene \"{}\": {}", load.scene->name(), problem);
    }
    return done;
}

void Engine::applySceneLoads() {
    // Loads are served in the order they were asked for; one activation per frame at most.
    for (size_t i = 0; i < m_loads.size(); ++i) {
        PendingLoad& load = m_loads[i];
        const bool built = load.build && load.build->m_next >= load.build->m_steps.size();
        if (!built || !load.async) {
            // An async load gets a slice of m_loadBudget seconds; one asked for without async is
            // built whole here. An unfinished load is passed over, so a later one can be built and
            // activated before it.
            if (!buildSteps(load, load.async ? m_loadBudget : -1.0f)) continue;
        }
        if (load.failed) {
            logError("scene \"{}\" was not loaded; \"{}\" goes on", load.scene->name(), m_active->name());
            load.handle->m_done = true;
            load.handle->m_failed = true;
            m_loads.erase(m_loads.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        // A finished load can be held back through its handle; it stays in the queue at progress
        // 0.9 and is looked at again on later frames.
        if (load.async && !load.handle->allowSceneActivation) continue;
        // Taken out of the queue before activation, because the callbacks that activation runs may
        // ask for another load and change m_loads.
        PendingLoad taken = std::move(load);
        m_loads.erase(m_loads.begin() + static_cast<std::ptrdiff_t>(i));
        activate(taken);
        return;
    }
}

void Engine::activate(PendingLoad& load) {
    // Reached by immediate loads only; applySceneLoads drops failed loads itself before it gets
    // this far.
    if (load.failed) {
        logError("scene \"{}\" was not loaded; \"{}\" goes on", load.scene->name(), m_active->name());
        load.handle->m_done = true;
        load.handle->m_failed = true;
        return;
    }
    // The old scene goes first, whole: onDisable and onDestroy of everything in it.
    for (Transform* root : std::vector<Transform*>(m_active->roots())) markDestroyed(root->gameObject());
    // Runs the old scene's callbacks while it is still m_active, so lookups made in them search
    // the old scene. Objects kept across loads belong to m_persistent and were not marked by the
    // loop above.
    sweepDestroyed();
    std::unique_ptr<Scene> old = std::move(m_active);
    m_active = std::move(load.scene);
    m_active->m_live = true;
    // Awakes wait until all roots have been refreshed. endBatch then takes the components one by
    // one, each with awake followed by its onEnable, so one component's onEnable can come before
    // another's awake.
    beginBatch();
    for (Transform* root : std::vector<Transform*>(m_active->roots())) root->gameObject().refreshHierarchy(true);
    endBatch();
    load.handle->m_progress = 1;
    load.handle->m_done = true;
    // Objects the old scene's callbacks created there have nowhere to live.
    old.reset();
    // The size is read anew each time round, so a subsystem created by one of these calls is told
    // of the scene as well.
    for (size_t i = 0; i < m_subsystems.size(); ++i) m_subsystems[i]->onSceneActivated(*m_active);
}

// ---- 6. lookups and prefabs --------------------------------------------------------------------

GameObject* Engine::find(std::string_view nameOrPath) const {
    if (GameObject* o = m_active->find(nameOrPath)) return o;
    return m_persistent->find(nameOrPath);
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    if (GameObject* o = m_active->findWithTag(tag)) return o;
    return m_persistent->findWithTag(tag);
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out = m_active->findAllWithTag(tag);
    std::vector<GameObject*> more = m_persistent->findAllWithTag(tag);
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

void Engine::registerPrefab(std::string name, PrefabBuilder builder) {
    m_prefabs[std::move(name)] = std::move(builder);
}

bool Engine::hasPrefab(std::string_view name) const { return m_prefabs.count(std::string(name)) != 0; }

GameObject* Engine::instantiate(std::string_view prefab, Transform* parent) {
    return instantiateWith(prefab, parent, nullptr, nullptr);
}

GameObject* Engine::instantiate(std::string_view prefab, Vec3 position, Quat rotation, Transform* parent) {
    return instantiateWith(prefab, parent, &position, &rotation);
}

GameObject* Engine::instantiateWith(std::string_view prefab, Transform* parent, const Vec3* position,
                                    const Quat* rotation) {
    auto it = m_prefabs.find(std::string(prefab));
    if (it == m_prefabs.end()) {
        logError("cannot instantiate \"{}\": no such prefab", prefab);
        return nullptr;
    }
    // A copy under a parent belongs to that parent's scene, so one made under an object kept
    // across loads outlives the active scene too.
    Scene& scene = parent ? parent->gameObject().scene() : *m_active;
    // Awake runs for the whole copy once it is built and placed.
    beginBatch();
    GameObject* made = nullptr;
    try {
        // A std::exception from the builder is caught so that endBatch still runs; a batch left
        // open would hold back later awakes. If the builder throws one, the caller gets null.
        made = &it->second(scene, parent);
        if (position) made->transform().setPosition(*position);
        if (rotation) made->transform().setRotation(*rotation);
    } catch (const std::exception& e) {
        logError("prefab \"{}\" failed to build: {}", prefab, e.what());
    }
    endBatch();
    return made;
}

void Engine::lowMemory() {
    logInfo("engine: memory is short; caches are dropped");
    // By index: a subsystem may create another while it frees (the new one has nothing to free).
    for (size_t i = 0; i < m_subsystems.size(); ++i) m_subsystems[i]->onLowMemory();
}

} // namespace engine

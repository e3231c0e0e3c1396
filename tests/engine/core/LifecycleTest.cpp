// Lifecycle order, activation, enabling, destruction and passes that change while they run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Records lifecycle callbacks as text in one shared list and compares it with the order expected.
// Tests build objects, change them or step the engine, then call take(), which hands over the list
// and empties it, so each comparison covers only what happened since the last one. Routines,
// timers, references and prefab wiring are checked with counters and pointers beside the list.
constexpr float kFrame = 1.0f / 60.0f;

// Shared by all spies, so the order between different components shows as well as the order within
// one. It outlives each test, which is why SetUp clears it.
std::vector<std::string> g_events;

// Records every callback as "name:callback".
class Spy : public Behaviour {
public:
    explicit Spy(std::string label) : m_label(std::move(label)) {}
    // Both hooks run after their callback has been recorded, so the event is kept even if the hook
    // throws or destroys something.
    std::function<void(Spy&)> onUpdate;
    std::function<void(Spy&)> onAwake;
    // Off by default, because the number of fixed steps depends on the frame length and would make
    // the other expected lists depend on it too.
    bool recordFixed = false;

protected:
    void awake() override {
        record("awake");
        if (onAwake) onAwake(*this);
    }
    void onEnable() override { record("onEnable"); }
    void start() override { record("start"); }
    void update() override {
        record("update");
        if (onUpdate) onUpdate(*this);
    }
    void fixedUpdate() override {
        if (recordFixed) record("fixedUpdate");
    }
    void lateUpdate() override { record("lateUpdate"); }
    void onDisable() override { record("onDisable"); }
    void onDestroy() override { record("onDestroy"); }

private:
    void record(const char* what) { g_events.push_back(m_label + ":" + what); }
    std::string m_label;
};

// A component that overrides nothing per frame.
class Quiet : public Component {};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    std::vector<std::string> take() { return std::exchange(g_events, {}); }
    Engine engine;
};

using Events = std::vector<std::string>;

TEST_F(LifecycleTest, CreationRunsAwakeAndEnableAtOnceThenStartBeforeFirstUpdate) {
    GameObject& o = engine.activeScene().createObject("A");
    o.addComponent<Spy>("a").recordFixed = true;
    EXPECT_EQ(take(), (Events{"a:awake", "a:onEnable"}));

    engine.step(0.02f); // exactly one fixed step
    // start() waits for the first frame and comes before even the fixed step. It does not appear
    // again in the next frame.
    EXPECT_EQ(take(), (Events{"a:start", "a:fixedUpdate", "a:update", "a:lateUpdate"}));
    engine.step(0.0f); // no fixed step in a zero-length frame
    EXPECT_EQ(take(), (Events{"a:update", "a:lateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnFirstActivationOnly) {
    GameObject& parent = engine.activeScene().createObject("P");
    parent.setActive(false);
    GameObject& child = engine.activeScene().createObject("C", &parent.transform());
    Spy& spy = child.addComponent<Spy>("c");
    engine.step(kFrame);
    // The component was added under an inactive parent, so not even awake() has run.
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(child.activeInHierarchy());

    parent.setActive(true);
    EXPECT_EQ(take(), (Events{"c:awake", "c:onEnable"}));
    parent.setActive(false);
    parent.setActive(true);
    EXPECT_EQ(take(), (Events{"c:onDisable", "c:onEnable"})); // no second awake
    engine.step(0);
    // The earlier switching on and off did not run start(); it still waits for the first frame in
    // which the object is active.
    EXPECT_EQ(take(), (Events{"c:start", "c:update", "c:lateUpdate"}));

    // A component disabled before its object is first activated still awakes, but does not enable.
    GameObject& later = engine.activeScene().createObject("L");
    later.setActive(false);
    Spy& disabled = later.addComponent<Spy>("d");
    disabled.setEnabled(false);
    later.setActive(true);
    // Awake follows the object's activation, while onEnable also needs the component's own flag.
    EXPECT_EQ(take(), (Events{"d:awake"}));
    EXPECT_FALSE(disabled.isActiveAndEnabled());
    EXPECT_TRUE(spy.isActiveAndEnabled());
}

TEST_F(LifecycleTest, DeactivationDisablesDescendantsAndStopsTheirRoutinesButKeepsTimers) {
    GameObject& root = engine.activeScene().createObject("Root");
    GameObject& child = engine.activeScene().createObject("Child", &root.transform());
    Spy& a = root.addComponent<Spy>("root");
    Spy& b = child.addComponent<Spy>("child");
    int routineSteps = 0;
    int timerCalls = 0;
    struct Timed : Behaviour {
        int* calls;
        explicit Timed(int* c) : calls(c) { registerOp("Tick", [this] { ++*calls; }); }
    };
    Timed& timed = child.addComponent<Timed>(&timerCalls);
    timed.invoke("Tick", 0.5f);
    // The counter is passed as a parameter, which is copied into the coroutine's frame. A capture
    // would live in the lambda object instead, and that object would have to outlive the routine.
    auto counting = [](int* steps) -> Routine {
        for (;;) {
            ++*steps;
            co_await nextFrame();
        }
    };
    b.startRoutine(counting(&routineSteps));
    EXPECT_EQ(routineSteps, 1); // the first step ran at once
    engine.step(kFrame);
    EXPECT_EQ(routineSteps, 2);
    take();

    root.setActive(false);
    EXPECT_EQ(take(), (Events{"root:onDisable", "child:onDisable"}));
    // Deactivating the parent ended the child's routine for good, rather than holding it until
    // reactivation.
    EXPECT_EQ(b.runningRoutineCount(), 0);
    engine.run(40, kFrame); // 0.66 s: the timer falls due while its object is inactive
    EXPECT_EQ(routineSteps, 2);
    // The timer was set for 0.5 s and survives the deactivation that ended the routine. It fires
    // once and does not repeat.
    EXPECT_EQ(timerCalls, 1);
    EXPECT_TRUE(take().empty()); // no updates while inactive
    (void)a;
}

TEST_F(LifecycleTest, DisablingAComponentStopsUpdatesButNotItsRoutines) {
    GameObject& o = engine.activeScene().createObject("O");
    Spy& spy = o.addComponent<Spy>("s");
    int steps = 0;
    auto counting = [](int* n) -> Routine {
        for (;;) {
            ++*n;
            co_await nextFrame();
        }
    };
    spy.startRoutine(counting(&steps));
    engine.step(kFrame);
    take();
    spy.setEnabled(false);
    EXPECT_EQ(take(), (Events{"s:onDisable"}));
    engine.run(3, kFrame);
    EXPECT_TRUE(take().empty());
    // One step when the routine started, one in the first frame and three in the frames while the
    // component was disabled.
    EXPECT_EQ(steps, 5);
    spy.setEnabled(true);
    engine.step(kFrame);
    // start() already ran in the first frame, so enabling again brings only onEnable and the
    // normal passes.
    EXPECT_EQ(take(), (Events{"s:onEnable", "s:update", "s:lateUpdate"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrameAndEmptiesReferences) {
    GameObject& victim = engine.activeScene().createObject("Victim");
    GameObject& child = engine.activeScene().createObject("Child", &victim.transform());
    Spy& spy = victim.addComponent<Spy>("v");
    child.addComponent<Spy>("c");
    // These references do not keep their targets alive; they turn empty when the targets are
    // removed.
    Ref<GameObject> objectRef(victim);
    Ref<Spy> componentRef(spy);
    Ref<GameObject> childRef(child);

    GameObject& killer = engine.activeScene().createObject("Killer");
    Spy& k = killer.addComponent<Spy>("k");
    bool sawDestroyedButResolvable = false;
    engine.step(kFrame);
    take();
    k.onUpdate = [&](Spy&) {
        // The hook runs in every update of this spy, and once the victim has been removed there is
        // nothing left to destroy.
        if (!objectRef) return;
        objectRef->destroy();
        objectRef->destroy(); // a second call does nothing
        // In the middle of the frame the object is marked as destroyed, but it and its component
        // can still be reached.
        sawDestroyedButResolvable = objectRef && objectRef->isDestroyed() && componentRef;
    };
    engine.step(kFrame);
    EXPECT_TRUE(sawDestroyedButResolvable);
    const Events events = take();
    // One onDestroy each, despite the two destroy() calls, and the child goes with its parent.
    EXPECT_EQ(std::count(events.begin(), events.end(), "v:onDestroy"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "c:onDestroy"), 1);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(engine.find("Victim"), nullptr);
}

TEST_F(LifecycleTest, DestroyedObjectsSkipTheRestOfTheFrameAndGetDisableThenDestroy) {
    GameObject& victim = engine.activeScene().createObject("Victim");
    victim.addComponent<Spy>("v");
    GameObject& killer = engine.activeScene().createObject("Killer");
    Spy& k = killer.addComponent<Spy>("k");
    Ref<GameObject> target(victim);
    engine.step(kFrame);
    take();
    k.onUpdate = [&](Spy&) {
        if (target) target->destroy();
    };
    engine.step(kFrame);
    // v updated before the killer ran; its lateUpdate is skipped; then the sweep.
    EXPECT_EQ(take(), (Events{"v:update", "k:update", "k:lateUpdate", "v:onDisable", "v:onDestroy"}));
}

TEST_F(LifecycleTest, ObjectsCreatedDuringAPassFirstUpdateInTheNextFrame) {
    GameObject& spawner = engine.activeScene().createObject("Spawner");
    Spy& s = spawner.addComponent<Spy>("s");
    int spawned = 0;
    take();
    s.onUpdate = [&](Spy& self) {
        // The counter lets only the first update create an object; otherwise each frame would add
        // another one.
        if (spawned++ == 0) {
            GameObject& o = self.engine().activeScene().createObject("New");
            o.addComponent<Spy>("n");
        }
    };
    engine.step(kFrame);
    // The new component awakes and enables inside addComponent, while the spawner's update is
    // still running, but it is left out of this frame's late pass as well.
    EXPECT_EQ(take(), (Events{"s:start", "s:update", "n:awake", "n:onEnable", "s:lateUpdate"}));
    engine.step(kFrame);
    // The newcomer's start() runs before the whole update pass, so it comes even before the update
    // of the older component.
    EXPECT_EQ(take(), (Events{"n:start", "s:update", "n:update", "s:lateUpdate", "n:lateUpdate"}));
}

TEST_F(LifecycleTest, ComponentsWithoutPerFrameWorkLeaveThePasses) {
    GameObject& o = engine.activeScene().createObject("O");
    o.addComponent<Quiet>();
    Spy& spy = o.addComponent<Spy>("s");
    engine.run(3, kFrame);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "s:update"), 3);
    // Destroys the component alone; the object and its other component stay.
    spy.destroy();
    engine.run(2, kFrame);
    EXPECT_EQ(o.getComponent<Spy>(), nullptr);
    EXPECT_NE(o.getComponent<Quiet>(), nullptr);
}

TEST_F(LifecycleTest, BatchDefersAwakeUntilTheWholePrefabIsBuilt) {
    struct Needy : Behaviour {
        std::string seen;
        Ref<GameObject> partner;
        // Takes a note of what is wired at the moment of awaking. "nothing" would mean that
        // awake() ran inside addComponent, before the builder had set the partner.
        void awake() override { seen = partner ? partner->name() : "nothing"; }
    };
    engine.registerPrefab("Pair", [](Scene& scene, Transform* parent) -> GameObject& {
        GameObject& root = scene.createObject("Pair", parent);
        Needy& n = root.addComponent<Needy>();
        GameObject& other = scene.createObject("Partner", &root.transform());
        n.partner = other; // wired after the component was added
        return root;
    });
    GameObject* made = engine.instantiate("Pair", Vec3(1, 2, 3), Quat(1, 0, 0, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getComponent<Needy>()->seen, "Partner");
    // The position passed to instantiate is given to the prefab's root.
    EXPECT_EQ(made->transform().position(), Vec3(1, 2, 3));

    testing_support::LogCapture log;
    // An unknown prefab gives null and a log line with its name instead of an exception.
    EXPECT_EQ(engine.instantiate("Nope"), nullptr);
    EXPECT_TRUE(log.contains("Nope"));
}

TEST_F(LifecycleTest, ComponentLookupsInParentsAndChildren) {
    GameObject& root = engine.activeScene().createObject("Root");
    GameObject& mid = engine.activeScene().createObject("Mid", &root.transform());
    GameObject& leaf = engine.activeScene().createObject("Leaf", &mid.transform());
    Spy& top = root.addComponent<Spy>("top");
    Spy& low = leaf.addComponent<Spy>("low");
    // Both kinds of lookup begin at the object itself, so the leaf finds its own component before
    // the root's.
    EXPECT_EQ(leaf.getComponentInParent<Spy>(), &low);
    EXPECT_EQ(mid.getComponentInParent<Spy>(), &top);
    EXPECT_EQ(root.getComponentInChildren<Spy>(), &top);
    EXPECT_EQ(mid.getComponentInChildren<Spy>(), &low);
    mid.setActive(false);
    // An inactive object hides itself and everything below it unless inactive ones are asked for,
    // so from the root only the root's own component is counted.
    EXPECT_EQ(mid.getComponentInChildren<Spy>(), nullptr);
    EXPECT_EQ(mid.getComponentInChildren<Spy>(true), &low);
    EXPECT_EQ(root.getComponentsInChildren<Spy>().size(), 1u);
    EXPECT_EQ(root.getComponentsInChildren<Spy>(true).size(), 2u);
    EXPECT_EQ(root.transform().find("Mid/Leaf"), &leaf.transform());
    EXPECT_EQ(engine.find("Leaf"), nullptr); // inactive objects are not found
    mid.setActive(true);
    EXPECT_EQ(engine.find("Root/Mid/Leaf"), &leaf);
}

TEST_F(LifecycleTest, ExceptionInAnUpdateIsLoggedAndTheFrameGoesOn) {
    GameObject& o = engine.activeScene().createObject("Thrower");
    Spy& bad = o.addComponent<Spy>("bad");
    // The throwing object was created first and updates first, so the other one's update shows
    // that the pass went on after the exception.
    bad.onUpdate = [](Spy&) { throw std::runtime_error("boom"); };
    GameObject& p = engine.activeScene().createObject("Other");
    p.addComponent<Spy>("ok");
    testing_support::LogCapture log;
    engine.step(kFrame);
    EXPECT_TRUE(log.contains("boom"));
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "ok:update"), g_events.end());
}

} // namespace

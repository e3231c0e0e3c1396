// Scene registry, synchronous and asynchronous loads, held activation, survivors, scene checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/Engine.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Shared by every Marker in the process and alive longer than a test's engine, so SetUp empties it
// before a test records anything.
std::vector<std::string> g_events;

// Writes its lifecycle calls as "label:event" strings into one vector, so a test can compare the
// order of calls across different objects in a single equality check.
class Marker : public Behaviour {
public:
    explicit Marker(std::string label) : m_label(std::move(label)) {}
    Ref<GameObject> required;
    // Off by default, so a Marker that never sets `required` causes no report in the other tests.
    bool needsRequired = false;
    void checkReferences(ReferenceCheck& check) const override {
        if (needsRequired) check.require(*this, "required", required);
    }

protected:
    void awake() override { g_events.push_back(m_label + ":awake"); }
    void onDisable() override { g_events.push_back(m_label + ":onDisable"); }
    void onDestroy() override { g_events.push_back(m_label + ":onDestroy"); }

private:
    std::string m_label;
};

// A plain process-wide object, as game state is: no scene owns it.
struct PlainState {
    // The function-local static is built on the first call and lives until the process ends. Its
    // level carries over between tests too, so a test that reads it sets it first.
    static PlainState& instance() {
        static PlainState s;
        return s;
    }
    int level = 0;
};

// GoogleTest builds a new fixture, and with it a new engine, for each test. SetUp registers "menu"
// before "hunt", and that order decides their build indices, 0 and 1.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        engine.registerScene("menu", [](SceneBuild& b) {
            b.scene().createObject("MenuRoot").addComponent<Marker>("menu");
        });
        // Ten build steps, so an asynchronous load spreads over frames.
        engine.registerScene("hunt", [](SceneBuild& b) {
            // The root and its Marker are made while the builder itself runs; the trees are only
            // queued here. The finished scene holds 1 + 9 = 10 objects, Tree0 to Tree8 among them.
            GameObject& root = b.scene().createObject("HuntRoot");
            root.addComponent<Marker>("hunt");
            // Queued steps may run long after the loop has moved on, so i is captured by value.
            // The build object is captured by reference and has to outlive its steps.
            for (int i = 0; i < 9; ++i)
                b.step([&b, i] { b.scene().createObject("Tree" + std::to_string(i)); });
        });
        engine.setLoadBudget(0); // one step per frame
    }
    Engine engine;
};

TEST_F(SceneTest, LoadByNameAndByBuildIndex) {
    EXPECT_EQ(engine.sceneCount(), 2);
    EXPECT_EQ(engine.sceneIndex("hunt"), 1);
    EXPECT_EQ(engine.sceneName(0), "menu");
    ASSERT_TRUE(engine.loadScene("menu"));
    EXPECT_EQ(engine.activeScene().name(), ""); // applied at the next frame's scene point
    engine.step(kFrame);
    EXPECT_EQ(engine.activeScene().name(), "menu");
    EXPECT_NE(engine.find("MenuRoot"), nullptr);
    // The integer overload takes the build index, here that of "hunt".
    ASSERT_TRUE(engine.loadScene(1));
    engine.step(kFrame);
    EXPECT_EQ(engine.activeScene().name(), "hunt");
    EXPECT_EQ(engine.activeScene().buildIndex(), 1);
    EXPECT_EQ(engine.find("MenuRoot"), nullptr);
    // One frame was enough for all ten objects despite the budget of 0: a load that is not
    // asynchronous runs its queued steps to the end.
    EXPECT_EQ(engine.activeScene().objectCount(), 10);
}

TEST_F(SceneTest, AsyncLoadReportsProgressHoldsAndThenReplacesTheOldScene) {
    // With true as second argument the load is applied inside the call, so "menu" is active
    // without a step.
    engine.loadScene("menu", true);
    GameObject& keeper = engine.activeScene().createObject("Keeper");
    keeper.addComponent<Marker>("keeper");
    // Takes Keeper out of the fate of "menu". Its Marker would add keeper:onDisable or
    // keeper:onDestroy to the events if the swap touched it.
    engine.keepAcrossLoads(keeper);
    PlainState::instance().level = 7;
    // Drops what the setup recorded, so the list compared at the end holds only what the load
    // causes.
    g_events.clear();

    auto load = engine.loadSceneAsync("hunt");
    ASSERT_NE(load, nullptr);
    // Has to be set before the build completes, or the swap could happen inside the loop below.
    load->allowSceneActivation = false;
    std::vector<float> progress;
    // Fifteen frames outlast the ten build steps, so the last readings come from a load that is
    // built but held.
    for (int i = 0; i < 15; ++i) {
        engine.step(kFrame);
        progress.push_back(load->progress());
        EXPECT_EQ(engine.activeScene().name(), "menu");
        EXPECT_NE(engine.find("MenuRoot"), nullptr);
    }
    EXPECT_GT(progress.front(), 0.0f);
    EXPECT_LT(progress.front(), 0.9f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 0.9f); // built and held
    EXPECT_FALSE(load->isDone());
    EXPECT_TRUE(g_events.empty()); // nothing of the new scene has awoken

    load->allowSceneActivation = true;
    engine.step(kFrame);
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(engine.activeScene().name(), "hunt");
    // The full order of a swap: the old scene is disabled, then destroyed, and only then does the
    // new one awake. No entry from Keeper may appear.
    EXPECT_EQ(g_events, (std::vector<std::string>{"menu:onDisable", "menu:onDestroy", "hunt:awake"}));
    EXPECT_NE(engine.find("Keeper"), nullptr);
    EXPECT_EQ(PlainState::instance().level, 7);
}

// A step that waits for work done elsewhere: an asynchronous load gives it one try per frame and
// moves its progress with the step's own share; a load that blocks waits for it at once.
TEST_F(SceneTest, AWaitingStepRunsAgainEachFrameAndMovesTheProgress) {
    // The registered builder stays in the engine, which outlives the test body, and it runs twice.
    // Shared ownership keeps the counter valid for the builder, its step and the test.
    auto tries = std::make_shared<int>(0);
    engine.registerScene("baking", [tries](SceneBuild& b) {
        b.scene().createObject("Before");
        // Returning false asks for another try, and share reports how far the step has come: 1/5
        // on the first try, 5/5 on the fifth, which also creates Baked and returns true.
        b.stepUntil([tries, &b](float& share) {
            ++*tries;
            share = static_cast<float>(*tries) / 5.0f;
            if (*tries < 5) return false;
            b.scene().createObject("Baked");
            return true;
        });
    });
    auto load = engine.loadSceneAsync("baking");
    ASSERT_NE(load, nullptr);
    std::vector<float> progress;
    // The cap of 20 frames turns a load that never finishes into a failed check rather than an
    // endless loop.
    while (!load->isDone() && progress.size() < 20) {
        engine.step(kFrame);
        progress.push_back(load->progress());
    }
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(*tries, 5) << "one try per frame";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // std::unique overwrites the vector, so it comes after the order check. More than 4 means at
    // least five distinct readings.
    EXPECT_GT(std::unique(progress.begin(), progress.end()) - progress.begin(), 4) << "the bar moves while it waits";
    EXPECT_NE(engine.find("Baked"), nullptr);

    *tries = 0;
    // No frame passes here, so all five tries happen inside the call. Without the reset above, the
    // first try would count 6 and succeed at once.
    ASSERT_TRUE(engine.loadScene("baking", true));
    EXPECT_EQ(*tries, 5);
    EXPECT_NE(engine.find("Baked"), nullptr);
}

TEST_F(SceneTest, UnknownSceneIsLoggedWithTheRegisteredNamesAndTheSceneGoesOn) {
    engine.loadScene("menu", true);
    // Created after the good load, so lines[0] belongs to the first failed request.
    testing_support::LogCapture log;
    EXPECT_FALSE(engine.loadScene("DemoScene 7"));
    EXPECT_EQ(engine.loadSceneAsync("nope"), nullptr);
    EXPECT_FALSE(engine.loadScene(12));
    engine.step(kFrame);
    EXPECT_EQ(engine.activeScene().name(), "menu");
    ASSERT_GE(log.lines.size(), 3u);
    EXPECT_NE(log.lines[0].text.find("\"DemoScene 7\""), std::string::npos);
    // The message lists the known scenes in registration order.
    EXPECT_NE(log.lines[0].text.find("\"menu\", \"hunt\""), std::string::npos);
}

TEST_F(SceneTest, AFailingBuilderLeavesTheCurrentSceneRunning) {
    engine.registerScene("broken", [](SceneBuild& b) {
        b.scene().createObject("Half");
        // The builder returns normally and the exception comes later, when the step runs inside
        // engine.run. The loader has to catch it, or it would escape into the test.
        b.step([] { throw std::runtime_error("bad level table: level 3, field \"time\""); });
    });
    engine.loadScene("menu", true);
    testing_support::LogCapture log;
    auto load = engine.loadSceneAsync("broken");
    engine.run(3, kFrame);
    // A failed load also counts as done, so isDone alone does not mean success; hasFailed has to
    // be asked as well.
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->hasFailed());
    EXPECT_EQ(engine.activeScene().name(), "menu");
    EXPECT_TRUE(log.contains("bad level table"));
    EXPECT_NE(engine.find("MenuRoot"), nullptr);
}

TEST_F(SceneTest, AFailedImmediateLoadIsReportedAsAFailure) {
    engine.registerScene("broken", [](SceneBuild& b) {
        b.step([] { throw std::runtime_error("bad level table: level 3, field \"time\""); });
    });
    // Throws in the builder itself, before any step is queued, while "broken" throws from a queued
    // step. Both must make the blocking load return false.
    engine.registerScene("throws", [](SceneBuild&) { throw std::runtime_error("no such table"); });
    engine.loadScene("menu", true);
    testing_support::LogCapture log;
    EXPECT_FALSE(engine.loadScene("broken", true));
    EXPECT_FALSE(engine.loadScene("throws", true));
    EXPECT_EQ(engine.activeScene().name(), "menu");
    EXPECT_TRUE(engine.loadScene("hunt", true)) << "a good scene still loads";
    // An asynchronous load after two failures shows that no failed state is left over for the next
    // request.
    auto good = engine.loadSceneAsync("menu");
    engine.run(3, kFrame);
    EXPECT_TRUE(good->isDone());
    EXPECT_FALSE(good->hasFailed());
}

TEST_F(SceneTest, MissingRequiredReferencesAreReportedByPathComponentAndField) {
    engine.registerScene("wired", [](SceneBuild& b) {
        GameObject& root = b.scene().createObject("Scripts");
        GameObject& child = b.scene().createObject("Panel", &root.transform());
        Marker& m = child.addComponent<Marker>("m");
        // Set after addComponent and still seen, because the check runs once the scene is built.
        // `required` stays empty, which makes it the one missing reference.
        m.needsRequired = true;
    });
    testing_support::LogCapture log;
    engine.loadScene("wired", true);
    EXPECT_TRUE(log.contains("Scripts/Panel"));
    EXPECT_TRUE(log.contains("Marker.required"));
    // The check can be repeated on demand and returns its findings, here a single entry.
    EXPECT_EQ(engine.activeScene().checkReferences().size(), 1u);
}

TEST_F(SceneTest, FindsByTagAcrossActiveAndPersistentScenes) {
    engine.loadScene("menu", true);
    GameObject& a = engine.activeScene().createObject("A");
    a.setTag("Player");
    GameObject& b = engine.activeScene().createObject("B");
    b.setTag("Player");
    // B now lives outside the active scene while A stays in it, so the searches below have to
    // cover both places.
    engine.keepAcrossLoads(b);
    EXPECT_EQ(engine.findWithTag("Player"), &a);
    EXPECT_EQ(engine.findAllWithTag("Player").size(), 2u);
    // An inactive object is passed over by the tag search, which leaves B as the first match.
    a.setActive(false);
    EXPECT_EQ(engine.findWithTag("Player"), &b);
    EXPECT_EQ(engine.findWithTag("Nobody"), nullptr);
}

} // namespace

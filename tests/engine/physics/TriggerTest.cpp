// Trigger enter and leave: once per entry, to both objects, whatever moves the collider, and on
// disabling and destruction.
#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

class TriggerTest : public PhysicsTest {
public:
    // A trigger zone 2 m wide at the origin.
    GameObject& zone() {
        GameObject& z = object("Zone");
        z.addComponent<BoxCollider>(BoxColliderDesc{.size = Vec3(2), .isTrigger = true});
        spy(z, "zone");
        return z;
    }
};

using Log = std::vector<std::string>;

// Moves its object along x by `speed` m/s in one of the frame's passes.
class Walker : public Component {
public:
    enum class Pass { Update, LateUpdate, FixedUpdate };
    Walker(Pass pass, float speed) : m_pass(pass), m_speed(speed) {}
    void update() override { step(Pass::Update, engine().clock().deltaTime()); }
    void lateUpdate() override { step(Pass::LateUpdate, engine().clock().deltaTime()); }
    void fixedUpdate() override { step(Pass::FixedUpdate, engine().clock().fixedDeltaTime()); }

private:
    void step(Pass pass, float dt) {
        if (pass != m_pass) return;
        if (auto* rb = gameObject().getComponent<Rigidbody>(); rb && rb->isKinematic())
            rb->movePosition(transform().position() + Vec3(m_speed * dt, 0, 0));
        else
            transform().translate(Vec3(m_speed * dt, 0, 0), true);
    }
    Pass m_pass;
    float m_speed;
};

struct MoverCase {
    const char* name;
    std::function<void(GameObject&)> setUp; // the mover starts at x = -5 and crosses the zone
};

class TriggerMoverTest : public TriggerTest, public ::testing::WithParamInterface<MoverCase> {};

TEST_P(TriggerMoverTest, EnterAndLeaveOncePerEntryOnBothObjects) {
    zone();
    GameObject& mover = sphere("Mover", Vec3(-5, 0, 0), 0.5f);
    spy(mover, "mover");
    GetParam().setUp(mover);
    frames(100); // 2 s at 5 m/s: through the zone and out
    EXPECT_GT(mover.transform().position().x, 3.0f);
    EXPECT_EQ(take(), (Log{"zone enter Mover", "mover enter Zone", "zone exit Mover", "mover exit Zone"}));
}

INSTANTIATE_TEST_SUITE_P(
    Movers, TriggerMoverTest,
    ::testing::Values(
        MoverCase{"GameCodeInUpdate", [](GameObject& o) { o.addComponent<Walker>(Walker::Pass::Update, 5); }},
        // Navigation agents move their objects after lateUpdate, like this.
        MoverCase{"AgentLikeInLateUpdate", [](GameObject& o) { o.addComponent<Walker>(Walker::Pass::LateUpdate, 5); }},
        MoverCase{"KinematicBody",
                  [](GameObject& o) {
                      o.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true});
                      o.addComponent<Walker>(Walker::Pass::FixedUpdate, 5);
                  }},
        MoverCase{"DynamicBody",
                  [](GameObject& o) {
                      o.addComponent<Rigidbody>(RigidbodyDesc{.useGravity = false}).setVelocity(Vec3(5, 0, 0));
                  }},
        MoverCase{"Parent",
                  [](GameObject& o) {
                      GameObject& carrier = o.scene().createObject("Carrier");
                      carrier.addComponent<Walker>(Walker::Pass::Update, 5);
                      o.transform().setParent(&carrier.transform(), true);
                  }}),
    [](const ::testing::TestParamInfo<MoverCase>& p) { return std::string(p.param.name); });

TEST_F(TriggerTest, AWarpInAndOutCountsOnce) {
    zone();
    GameObject& mover = sphere("Mover", Vec3(-5, 0, 0), 0.5f);
    spy(mover, "mover");
    frames(2);
    EXPECT_TRUE(take().empty());
    mover.transform().setPosition(Vec3(0.2f, 0, 0));
    frames(3);
    mover.transform().setPosition(Vec3(0.5f, 0, 0)); // moving inside is no new entry
    frames(3);
    EXPECT_EQ(take(), (Log{"zone enter Mover", "mover enter Zone"}));
    mover.transform().setPosition(Vec3(10, 0, 0));
    frames(1);
    EXPECT_EQ(take(), (Log{"zone exit Mover", "mover exit Zone"}));
    mover.transform().setPosition(Vec3(0, 0, 0)); // a second entry
    frames(1);
    EXPECT_EQ(take(), (Log{"zone enter Mover", "mover enter Zone"}));
}

TEST_F(TriggerTest, RestingOnTheFaceDoesNotFlicker) {
    zone();
    // A box whose face lies exactly on the zone's face, jittered by far less than a centimetre.
    GameObject& mover = box("Mover", Vec3(1.6f, 0, 0), Vec3(1));
    frames(1);
    ASSERT_TRUE(take().empty());
    mover.transform().setPosition(Vec3(1.49f, 0, 0));
    frames(1);
    ASSERT_EQ(take(), (Log{"zone enter Mover"}));
    for (int i = 0; i < 20; ++i) {
        mover.transform().setPosition(Vec3(i % 2 ? 1.497f : 1.503f, 0, 0));
        frames(1);
    }
    EXPECT_TRUE(take().empty());
    mover.transform().setPosition(Vec3(1.6f, 0, 0));
    frames(1);
    EXPECT_EQ(take(), (Log{"zone exit Mover"}));
}

// Each way of taking the collider inside out of play delivers leave to both sides, while both
// still exist, and no more events afterwards.
struct LeaveCase {
    const char* name;
    std::function<void(GameObject& mover)> remove;
    Log expected;
};

class TriggerLeaveTest : public TriggerTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(TriggerLeaveTest, LeaveIsDeliveredWhenTheColliderInsideGoes) {
    GameObject& z = zone();
    GameObject& mover = sphere("Mover", Vec3(0), 0.5f);
    spy(mover, "mover");
    frames(1);
    ASSERT_EQ(take(), (Log{"zone enter Mover", "mover enter Zone"}));
    // The zone's callback reads the leaving collider: it must still be there.
    std::string seen;
    z.getComponent<ContactSpy>()->onExit = [&](Collider& other) { seen = other.gameObject().path(); };

    GetParam().remove(mover);
    frames(1); // delivered by the end of this frame at the latest
    EXPECT_EQ(take(), GetParam().expected);
    EXPECT_EQ(seen, "Mover");
    frames(5);
    EXPECT_TRUE(take().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerLeaveTest,
    ::testing::Values(
        LeaveCase{"DisableCollider", [](GameObject& o) { o.getComponent<SphereCollider>()->setEnabled(false); },
                  Log{"zone exit Mover", "mover exit Zone"}},
        // A deactivated object gets no callbacks; the zone does.
        LeaveCase{"DeactivateObject", [](GameObject& o) { o.setActive(false); }, Log{"zone exit Mover"}},
        LeaveCase{"DestroyCollider", [](GameObject& o) { o.getComponent<SphereCollider>()->destroy(); },
                  Log{"zone exit Mover", "mover exit Zone"}},
        // A destroyed object's components get nothing; the zone does, before the mover is deleted.
        LeaveCase{"DestroyObject", [](GameObject& o) { o.destroy(); }, Log{"zone exit Mover"}}),
    [](const ::testing::TestParamInfo<LeaveCase>& p) { return std::string(p.param.name); });

TEST_F(TriggerTest, LeaveFromDisablingOutsideAFrameComesBeforeTheNextStep) {
    zone();
    GameObject& mover = sphere("Mover", Vec3(0), 0.5f);
    frames(1);
    ASSERT_EQ(take(), (Log{"zone enter Mover"}));
    mover.getComponent<SphereCollider>()->setEnabled(false);
    mover.getComponent<SphereCollider>()->setEnabled(true);
    frames(1);
    EXPECT_EQ(take(), (Log{"zone exit Mover", "zone enter Mover"}));
}

TEST_F(TriggerTest, DisablingTheTriggerDeliversLeaveToo) {
    GameObject& z = zone();
    GameObject& mover = sphere("Mover", Vec3(0), 0.5f);
    spy(mover, "mover");
    frames(1);
    take();
    z.getComponent<BoxCollider>()->setEnabled(false);
    frames(1);
    EXPECT_EQ(take(), (Log{"zone exit Mover", "mover exit Zone"}));
    z.getComponent<BoxCollider>()->setEnabled(true);
    frames(1);
    EXPECT_EQ(take(), (Log{"zone enter Mover", "mover enter Zone"}));
}

TEST_F(TriggerTest, SceneChangeDeliversLeaveToSurvivors) {
    // A persistent object stands in a zone of the scene being replaced.
    engine.registerScene("Next", [](SceneBuild&) {});
    zone();
    GameObject& survivor = engine.persistentScene().createObject("Survivor");
    survivor.addComponent<SphereCollider>();
    spy(survivor, "survivor");
    frames(1);
    ASSERT_EQ(take(), (Log{"zone enter Survivor", "survivor enter Zone"}));
    ASSERT_TRUE(engine.loadScene("Next", true));
    frames(1);
    EXPECT_EQ(take(), (Log{"survivor exit Zone"}));
}

TEST_F(TriggerTest, CallbacksMayDestroyDisableAndMoveWhatTheyTouch) {
    GameObject& z = zone();
    GameObject& a = sphere("A", Vec3(0), 0.3f);
    GameObject& b = sphere("B", Vec3(0.5f, 0, 0), 0.3f);
    GameObject& c = sphere("C", Vec3(-0.5f, 0, 0), 0.3f);
    // On the first entry the zone destroys A, disables B's collider and moves C out.
    z.getComponent<ContactSpy>()->onEnter = [&](Collider& other) {
        if (other.gameObject().name() != "A") return;
        a.destroy();
        b.getComponent<SphereCollider>()->setEnabled(false);
        c.transform().setPosition(Vec3(50, 0, 0));
    };
    frames(3);
    const Log events = take();
    // Every entry is followed by exactly one leave, and nothing is delivered twice.
    auto count = [&](const std::string& e) { return std::count(events.begin(), events.end(), e); };
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_EQ(count(std::string("zone enter ") + name), 1) << name;
        EXPECT_EQ(count(std::string("zone exit ") + name), 1) << name;
    }
    frames(2);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(engine.find("A"), nullptr);
}

TEST_F(TriggerTest, ACallbackThatThrowsIsLoggedAndOthersStillRun) {
    class Thrower : public Component {
    public:
        void onTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
    };
    GameObject& z = object("Zone");
    z.addComponent<BoxCollider>(BoxColliderDesc{.size = Vec3(2), .isTrigger = true});
    z.addComponent<Thrower>();
    spy(z, "zone");
    sphere("Mover", Vec3(0), 0.5f);
    testing_support::LogCapture logs;
    frames(1);
    EXPECT_EQ(take(), (Log{"zone enter Mover"}));
    EXPECT_TRUE(logs.contains("onTriggerEnter threw: boom"));
}

TEST_F(TriggerTest, TriggersDoNotPushAndDoNotReportEachOther) {
    zone().transform().setPosition(Vec3(0, 2, 0));
    GameObject& other = object("OtherZone", Vec3(0.5f, 2, 0));
    other.addComponent<SphereCollider>(SphereColliderDesc{.radius = 1, .isTrigger = true});
    floor();
    GameObject& ball = sphere("Ball", Vec3(0, 5, 0), 0.25f);
    ball.addComponent<Rigidbody>();
    frames(100);
    // The ball fell through both zones onto the floor.
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.03f);
    const Log events = take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "zone enter OtherZone"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "zone enter Ball"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "zone exit Ball"), 1);
}

TEST_F(TriggerTest, TheBodysObjectHearsAboutItsChildColliders) {
    zone();
    GameObject& deer = object("Deer", Vec3(-5, 0, 0));
    deer.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true});
    deer.addComponent<Walker>(Walker::Pass::FixedUpdate, 5);
    spy(deer, "deer");
    sphere("Body", Vec3(0), 0.4f, &deer.transform());
    frames(100);
    EXPECT_EQ(take(), (Log{"zone enter Body", "deer enter Zone", "zone exit Body", "deer exit Zone"}));
}

TEST_F(TriggerTest, ATriggerRidingABodyMovesWithIt) {
    // A pickup's control zone: a trigger on a child of the moving body.
    GameObject& pickup = box("Pickup", Vec3(-10, 0, 0), Vec3(1));
    pickup.addComponent<Rigidbody>(RigidbodyDesc{.useGravity = false}).setVelocity(Vec3(5, 0, 0));
    GameObject& area = object("Area", Vec3(0), &pickup.transform());
    area.addComponent<SphereCollider>(SphereColliderDesc{.radius = 2, .isTrigger = true});
    spy(area, "area");
    sphere("Player", Vec3(0, 0, 2), 0.5f); // 2 m beside the pickup's path: inside the zone's reach
    frames(200);                           // 20 m: the zone passes the player
    EXPECT_EQ(take(), (Log{"area enter Player", "area exit Player"}));
    EXPECT_NEAR(pickup.transform().position().x, 10, 1e-3f) << "the trigger did not hold the body";
}

TEST_F(TriggerTest, ASolidColliderMadeATriggerLetsBodiesThrough) {
    GameObject& lid = box("Lid", Vec3(0, 1, 0), Vec3(4, 0.2f, 4));
    spy(lid, "lid");
    floor();
    GameObject& ball = sphere("Ball", Vec3(0, 3, 0), 0.25f);
    ball.addComponent<Rigidbody>();
    frames(80);
    EXPECT_NEAR(ball.transform().position().y, 1.35f, 0.05f) << "resting on the lid";
    EXPECT_EQ(take(), (Log{"lid hit Ball"}));
    lid.getComponent<BoxCollider>()->setTrigger(true);
    ball.getComponent<Rigidbody>()->wakeUp();
    frames(80);
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.05f) << "fell through onto the floor";
    EXPECT_EQ(take(), (Log{"lid enter Ball", "lid exit Ball"}));
}

TEST_F(TriggerTest, LayersThatDoNotTouchReportNothing) {
    GameObject& z = zone();
    z.setLayer(9);
    GameObject& mover = sphere("Mover", Vec3(0), 0.5f);
    mover.setLayer(10);
    physics().setLayerCollision(9, 10, false);
    EXPECT_FALSE(physics().layersCollide(10, 9));
    frames(2);
    EXPECT_TRUE(take().empty());
    physics().setLayerCollision(9, 10, true);
    frames(1);
    EXPECT_EQ(take(), (Log{"zone enter Mover"}));
}

TEST_F(TriggerTest, NothingHappensWhileTheGameClockIsStopped) {
    zone();
    GameObject& mover = sphere("Mover", Vec3(-5, 0, 0), 0.5f);
    engine.clock().setTimeScale(0);
    mover.transform().setPosition(Vec3(0));
    frames(10);
    EXPECT_TRUE(take().empty());
    engine.clock().setTimeScale(1);
    frames(1);
    EXPECT_EQ(take(), (Log{"zone enter Mover"}));
}

} // namespace
} // namespace physics_test

// deathCall: kill counting by the rifle's shot flags, colliders off after death, markers, and the
// kill camera 1.8 s of game time after the kill that meets the target.
#include "game/animals/deathCall.h"
#include "AnimalTestSupport.h"

namespace animals_test {
namespace {

using game::PlayerShooting;

class DeathCallTest : public AnimalTest {
protected:
    struct Animal {
        GameObject* root;
        GameObject* head;
        GameObject* body;
        GameObject* camera;
        GameObject* hidden;
        game::deathCall* death;
    };

    // A deer standing at `at`: its head zone 1.2 m up, its body zone lengthwise along z at the
    // origin, the kill camera as child 2 and antlers as child 3 (hidden at death).
    Animal animal(Vec3 at, bool withCamera = true) {
        GameObject& root = make("Deer", at);
        root.addComponent<BoxCollider>(BoxColliderDesc{.size = {1, 1, 1}});
        root.addComponent<Rigidbody>(RigidbodyDesc{.useGravity = false});
        root.addComponent<MinimapMarker>();
        root.addComponent<OffScreenIndicator>();
        auto& death = root.addComponent<game::deathCall>();
        GameObject& head = zone(root, "Head", "Head", {0, 1.2f, 0});
        head.addComponent<SphereCollider>(SphereColliderDesc{.radius = 0.3f});
        GameObject& body = zone(root, "Body", "Target", {0, 0, 0});
        body.addComponent<CapsuleCollider>(
            CapsuleColliderDesc{.radius = 0.4f, .height = 2, .direction = Axis::Z});
        GameObject* camera = withCamera ? &killCamera(root) : &make("NoCamera", Vec3{0}, &root.transform());
        if (!withCamera) camera->setActive(false);
        GameObject& hidden = make("Antlers", Vec3{0}, &root.transform());
        return {&root, &head, &body, camera, &hidden, &death};
    }

    // What the rifle does with a head or body zone it resolved: flag, DeerDeath, Dead.
    void rifleHit(Animal& a, const RaycastHit& hit, bool& flag) {
        flag = true;
        a.death->DeerDeath(hit);
        a.death->Dead();
    }

    RaycastHit firstHit(Vec3 origin) {
        auto hits = shoot(origin);
        EXPECT_EQ(hits.size(), 1u);
        return hits.empty() ? RaycastHit{} : hits[0];
    }
};

TEST_F(DeathCallTest, EachShotFlagRaisesItsOwnKillCounterAndIsCleared) {
    float x = 0;
    for (const ShotZone& c : shotZones()) {
        SCOPED_TRACE(c.what);
        game::resetProcess();
        gm().TotalDeerToKill = 4;
        Animal a = animal({x, 0, 0});
        frames(1);
        rifleHit(a, firstHit({x, 0, -10}), c.flag);
        EXPECT_FALSE(c.flag);
        EXPECT_EQ(gm().*c.counter, 1);
        EXPECT_EQ(gm().KillTotal(), 1) << "no other counter moves";
        x += 10;
    }
}

TEST_F(DeathCallTest, HeadShotCountsAHeadKillAndBodyShotABodyKill) {
    Animal deer = animal({0, 0, 0});
    Animal stag = animal({10, 0, 0});
    gm().TotalDeerToKill = 4;
    frames(1);

    const RaycastHit head = firstHit({0, 1.2f, -10});
    ASSERT_EQ(head.object, deer.head);
    rifleHit(deer, head, PlayerShooting::HeadSHOT);
    EXPECT_EQ(gm().TotalDeerToKillByHeadShot, 1);
    EXPECT_EQ(gm().DeerDied, 0);

    const RaycastHit body = firstHit({10, 0, -10});
    ASSERT_EQ(body.object, stag.body);
    rifleHit(stag, body, PlayerShooting::bodyShot);
    EXPECT_EQ(gm().TotalDeerToKillByHeadShot, 1);
    EXPECT_EQ(gm().DeerDied, 1);
}

TEST_F(DeathCallTest, AfterDeathASecondShotPassesThroughAndTheBodyStays) {
    Animal deer = animal({0, 0, 0});
    // A zone that is switched off at the moment of death must stay off when it comes back.
    GameObject& tail = zone(*deer.root, "Tail", "Target", {0, 0.5f, -1});
    auto& tailBox = tail.addComponent<BoxCollider>(BoxColliderDesc{.size = {0.2f, 0.2f, 0.2f}});
    tail.setActive(false);
    gm().TotalDeerToKill = 4;
    frames(1);

    rifleHit(deer, firstHit({0, 1.2f, -10}), PlayerShooting::HeadSHOT);
    frames(1);

    EXPECT_TRUE(shoot({0, 1.2f, -10}).empty());
    EXPECT_TRUE(shoot({0, 0, -10}).empty());
    for (Collider* c : deer.root->getComponentsInChildren<Collider>(true))
        EXPECT_FALSE(c->enabled()) << c->typeName();
    tail.setActive(true);
    EXPECT_FALSE(tailBox.enabled());
    EXPECT_TRUE(deer.root->getComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(deer.root->isDestroyed());

    // Nothing is counted twice: the flag of a later shot has no animal left to consume it.
    PlayerShooting::HeadSHOT = true;
    EXPECT_TRUE(shoot({0, 1.2f, -10}).empty());
    EXPECT_EQ(gm().TotalDeerToKillByHeadShot, 1);
}

TEST_F(DeathCallTest, DeathRemovesTheMarkersAndHidesChildThree) {
    Animal deer = animal({0, 0, 0});
    gm().TotalDeerToKill = 2; // not met by this kill
    frames(1);
    rifleHit(deer, firstHit({0, 0, -10}), PlayerShooting::bodyShot);

    EXPECT_FALSE(deer.root->getComponent<OffScreenIndicator>()->enabled());
    auto* marker = deer.root->getComponent<MinimapMarker>();
    EXPECT_FALSE(marker->isActive());
    EXPECT_TRUE(marker->enabled()) << "the marker is set inactive, not removed";
    EXPECT_FALSE(deer.hidden->activeSelf());
    EXPECT_FALSE(deer.death->isInvoking("Cameraa"));
    seconds(3);
    EXPECT_FALSE(deer.camera->activeSelf());
}

TEST_F(DeathCallTest, KillThatMeetsTheTargetShowsTheKillCamera1Point8SecondsAfterTheBulletCamera) {
    GameObject& rig = playerRig();
    Animal deer = animal({0, 0, 0});
    gm().TotalDeerToKill = 3;
    gm().DeerDied = 1;
    gm().TotalDeerToKillByHeadShot = 1;
    frames(1);

    rifleHit(deer, firstHit({0, 1.2f, -10}), PlayerShooting::HeadSHOT);
    EXPECT_TRUE(deer.death->isInvoking("Cameraa"));

    // The bullet camera stops the game clock while it flies (here 1.5 s of real time).
    engine.clock().setTimeScale(0);
    seconds(1.5f);
    EXPECT_FALSE(deer.camera->activeSelf());
    engine.clock().setTimeScale(1);

    frames(89); // 1.78 s of game time
    EXPECT_FALSE(deer.camera->activeSelf());
    EXPECT_TRUE(rig.activeSelf());
    frames(2);
    EXPECT_TRUE(deer.camera->activeSelf());
    EXPECT_FALSE(rig.activeSelf());
}

// A deer that also carries the deer animation handler falls through its death pose, but its body
// (and with it the kill camera, one of its children) must stay: clearing the body 2 s after the
// kill took the kill camera away 0.2 s into its moment.
TEST_F(DeathCallTest, AShotDeerFallsAndKeepsItsKillCameraThroughItsMoment) {
    playerRig();
    Animal deer = animal({0, 0, 0});
    auto& anim = deer.root->addComponent<Animation>(AnimationDesc{.playAutomatically = false});
    auto& handler = deer.root->addComponent<game::DeerDeathAndAnimHandler>();
    handler.Idle = stillClip("Idle", 2);
    handler.DeathAnim = stillClip("Death", 1);
    handler.IsUsingRandomAnims = true;
    gm().TotalDeerToKill = 1;
    frames(1);

    rifleHit(deer, firstHit({0, 1.2f, -10}), PlayerShooting::HeadSHOT);
    Ref<GameObject> body(deer.root), camera(deer.camera);
    frames(2);
    ASSERT_TRUE(anim.isPlaying("Death")) << "the deer falls";

    seconds(1.9f);
    ASSERT_TRUE(camera && camera->activeSelf()) << "the kill camera comes on 1.8 s after the kill";
    seconds(5);
    EXPECT_TRUE(body) << "the body stays where it fell";
    EXPECT_TRUE(camera && camera->activeInHierarchy()) << "the kill camera stays for its moment";
    EXPECT_TRUE(anim.isPlaying("Death"));
}

TEST_F(DeathCallTest, TargetMetOnAnAnimalWithoutACameraSchedulesNoKillCamera) {
    GameObject& rig = playerRig();
    Animal deer = animal({0, 0, 0}, /*withCamera=*/false);
    gm().TotalDeerToKill = 1;
    frames(1);
    rifleHit(deer, firstHit({0, 0, -10}), PlayerShooting::bodyShot);
    EXPECT_FALSE(deer.death->isInvoking("Cameraa"));
    seconds(3);
    EXPECT_FALSE(deer.camera->activeSelf());
    EXPECT_TRUE(rig.activeSelf());
}

TEST_F(DeathCallTest, SceneCheckNamesTheMissingMarkerAndChildren) {
    GameObject& bare = make("Bare");
    bare.addComponent<game::deathCall>();
    make("Only", Vec3{0}, &bare.transform());
    make("Two", Vec3{0}, &bare.transform());
    animal({10, 0, 0}); // fully rigged

    const std::vector<std::string> problems = scene().checkReferences();
    auto mentions = [&](const char* fragment) {
        for (const std::string& p : problems)
            if (p.find(fragment) != std::string::npos && p.find("Bare") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("minimap marker"));
    EXPECT_TRUE(mentions("child 2"));
    EXPECT_TRUE(mentions("child 3"));
    EXPECT_FALSE(mentions("child 1"));
    EXPECT_EQ(problems.size(), 3u);
}

TEST_F(DeathCallTest, DeathOfABadlyRiggedAnimalIsLoggedAndHarmless) {
    testing_support::LogCapture log;
    GameObject& bare = make("Bare");
    auto& death = bare.addComponent<game::deathCall>();
    gm().TotalDeerToKill = 1;
    frames(1);
    PlayerShooting::bodyShot = true;
    death.DeerDeath(RaycastHit{});
    death.Dead();
    death.Cameraa();
    frames(100);
    EXPECT_EQ(gm().DeerDied, 1);
    EXPECT_TRUE(log.contains("minimap marker"));
}

} // namespace
} // namespace animals_test

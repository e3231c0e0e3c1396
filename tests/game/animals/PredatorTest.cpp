// collRex: the predator's bite when the player walks into its trigger volume.
#include "AnimalTestSupport.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "game/animals/collRex.h"
#include "game/menus/SoundManager.h"

namespace animals_test {
namespace {

// Drives game::collRex through the physics engine and checks its effects on animators and sound.
// The constructor builds a sound manager and a predator with a trigger sphere, and each test then
// adds a walker and steps frames so that the overlap is noticed. Results are read back in two
// ways: as triggers taken from the animators, and as clip starts noted by the recording audio
// backend.
class PredatorTest : public AnimalTest {
protected:
    // The backend is installed in the initializer list, so it is in place before the body creates
    // the first audio source.
    PredatorTest() : recorder(engine.subsystem<AudioSystem>().emplaceBackend<RecordingAudioBackend>()) {
        GameObject& sounds = make("Sounds");
        sounds.addComponent<AudioSource>();
        auto& dieSource = make("PlayerDieSource").addComponent<AudioSource>();
        auto& manager = sounds.addComponent<game::SoundManager>();
        manager.PlayerDiee = &dieSource;
        manager.playerdieSound = AudioClip::create(
            AudioClipDesc{.name = "playerDie", .samples16 = std::vector<int16_t>(4410, 100)});

        GameObject& rexObject = make("Rex", {0, 0, 0});
        // The sphere reaches z = 2 at height 1. A walker's box is 0.3 deep on each side, so at z =
        // 6 its near face is at 5.7, outside, while at z = 1.5 it overlaps.
        rexObject.addComponent<SphereCollider>(
            SphereColliderDesc{.center = {0, 1, 0}, .radius = 2, .isTrigger = true});
        rex = &rexObject.addComponent<Animator>(AnimatorDesc{.controller = triggerController()});
        rexObject.addComponent<game::collRex>();
    }

    // A walker with a body and a collider, standing `z` metres from the predator.
    GameObject& walker(const char* name, const char* tag, float z) {
        GameObject& o = make(name, {0, 0, z});
        o.setTag(tag);
        o.addComponent<BoxCollider>(BoxColliderDesc{.center = {0, 1, 0}, .size = {0.6f, 2, 0.6f}});
        o.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true});
        return o;
    }

    RecordingAudioBackend& recorder;
    Animator* rex = nullptr;
};

TEST_F(PredatorTest, PlayerWalkingIntoTheJawsIsAttackedAndDies) {
    GameObject& player = walker("Player", "Player", 6);
    // The player's animator sits on its model, below the rig that carries the collider.
    GameObject& model = make("Model", Vec3{0}, &player.transform());
    auto& victim = model.addComponent<Animator>(AnimatorDesc{.controller = triggerController()});
    frames(3);
    EXPECT_FALSE(takeTrigger(*rex, "Attack"));
    EXPECT_FALSE(takeTrigger(victim, "Die"));

    player.transform().setPosition({0, 0, 1.5f});
    frames(2);
    EXPECT_TRUE(takeTrigger(*rex, "Attack"));
    EXPECT_TRUE(takeTrigger(victim, "Die"));
    const auto deaths = recorder.startsOf("playerDie");
    // ASSERT rather than EXPECT, because the next checks index deaths[0].
    ASSERT_EQ(deaths.size(), 1u) << recorder.describe();
    EXPECT_EQ(deaths[0].source, "PlayerDieSource");
    EXPECT_TRUE(deaths[0].oneShot);

    frames(10); // staying inside bites no more
    EXPECT_FALSE(takeTrigger(*rex, "Attack"));
    EXPECT_EQ(recorder.startsOf("playerDie").size(), 1u);
}

TEST_F(PredatorTest, OtherAnimalsPassUnharmed) {
    GameObject& deer = walker("Deer", "Untagged", 6);
    // The deer gets an animator of its own, so the missing "Die" below is down to the deer being
    // spared and not to a lack of anything to trigger.
    auto& animator = deer.addComponent<Animator>(AnimatorDesc{.controller = triggerController()});
    frames(1);
    deer.transform().setPosition({0, 0, 1});
    frames(3);
    EXPECT_FALSE(takeTrigger(*rex, "Attack"));
    EXPECT_FALSE(takeTrigger(animator, "Die"));
    EXPECT_TRUE(recorder.startsOf("playerDie").empty());
}

TEST_F(PredatorTest, PlayerWithoutAnAnimatorStillTriggersTheAttackAndTheSound) {
    // This walker starts inside the sphere, so the bite has to come from an overlap that exists
    // from the first frame.
    walker("Player", "Player", 1);
    frames(3);
    EXPECT_TRUE(takeTrigger(*rex, "Attack"));
    EXPECT_EQ(recorder.startsOf("playerDie").size(), 1u);
}

} // namespace
} // namespace animals_test

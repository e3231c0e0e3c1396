// The smaller animal helpers: the clip cycle of IdleDeerDamage, the deaths of IdleDeerDamage and
// RunOnShoot, DieIDle's kill camera, DeerDamageManager's colliders, and ondino's model choice.
#include "AnimalTestSupport.h"
#include "game/animals/DeerDamageManager.h"
#include "game/animals/DieIDle.h"
#include "game/animals/IdleDeerDamage.h"
#include "game/animals/RunOnShoot.h"
#include "game/animals/ondino.h"

namespace animals_test {
namespace {

// Checks the small animal components by stepping frames and reading what they leave behind: clip
// weights, routine counts, triggers, tags, colliders and the shared kill counters. Most of the
// tests add a component, fill in its public fields and only then run the first frame, so that it
// starts with its settings. A second fixture covers the model picker, which works when its object
// is switched on instead of over time, so those tests step no frames.
class SceneryAnimalsTest : public AnimalTest {
protected:
    // Names the first listed clip that plays at practically full weight. During a cross-fade no
    // clip may have reached 0.999, and the result is then empty, so callers must sample outside
    // the fades. The hasClip check keeps state() from being asked about a clip the component never
    // added.
    static std::string fullClip(Animation& anim, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const AnimationState* s = anim.hasClip(name) ? anim.state(name) : nullptr;
            if (s && s->isPlaying() && s->weight() >= 0.999f) return name;
        }
        return "";
    }
};

TEST_F(SceneryAnimalsTest, IdleDeerDamageCyclesItsClipsInOrderOneAndAHalfSecondsEach) {
    GameObject& o = make("Doe");
    auto& anim = o.addComponent<Animation>(AnimationDesc{.playAutomatically = false});
    auto& idle = o.addComponent<game::IdleDeerDamage>();
    idle.IsUsingRandomAnims = true;
    idle.randomAnims = {stillClip("A", 3), stillClip("B", 3), stillClip("C", 3)};
    frames(1);
    // Each clip is fully in from 0.3 s (the fade) to 1.5 s after it was asked for, plus one frame
    // for the 0.01 s hand-over of each pass.
    const char* expected[] = {"A", "B", "C", "A", "B"};
    float now = 0;
    for (int k = 0; k < 5; ++k) {
        // Samples each pass one second after it began. With frames of 0.02 s, pass 2 begins at 2 x
        // 1.52 = 3.04 s and is read at 4.04 s, well between the end of its fade and the next
        // change.
        const float at = static_cast<float>(k) * (1.5f + kFrame) + 1.0f;
        // Advances only by the difference from the last sample, since the game clock carries on
        // between passes.
        seconds(at - now);
        now = at;
        EXPECT_EQ(fullClip(anim, {"A", "B", "C"}), expected[k]) << "pass " << k;
    }
    // After several passes there is still a single routine, so restarting the cycle does not pile
    // routines up.
    EXPECT_EQ(idle.runningRoutineCount(), 1);
}

TEST_F(SceneryAnimalsTest, IdleDeerDamageWithoutClipsShowsNothingAndKeepsRestarting) {
    GameObject& o = make("Doe");
    auto& anim = o.addComponent<Animation>(AnimationDesc{.playAutomatically = false});
    auto& idle = o.addComponent<game::IdleDeerDamage>();
    idle.IsUsingRandomAnims = true;
    frames(1);
    // Checked on each frame and not just at the end: an empty clip list must neither end the cycle
    // for good nor let a second routine build up, even for one frame.
    for (int k = 0; k < 50; ++k) {
        frames(1);
        ASSERT_EQ(idle.runningRoutineCount(), 1) << "frame " << k;
    }
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(idle.i, 0);
}

TEST_F(SceneryAnimalsTest, IdleDeerDamageStopsExtraPassesOfItsCycle) {
    GameObject& o = make("Doe");
    o.addComponent<Animation>(AnimationDesc{.playAutomatically = false});
    auto& idle = o.addComponent<game::IdleDeerDamage>();
    idle.IsUsingRandomAnims = true;
    idle.randomAnims = {stillClip("A"), stillClip("B")};
    frames(1);
    idle.startRoutine("Animation"); // a scene binding starting a second pass
    // Starting the routine by name adds to the one already running and does not replace it. The
    // surplus is gone two seconds later, after at least one pass has ended.
    EXPECT_EQ(idle.runningRoutineCount(), 2);
    seconds(2);
    EXPECT_EQ(idle.runningRoutineCount(), 1);
}

TEST_F(SceneryAnimalsTest, IdleDeerDamageDeathPlaysTheDeathClipCountsOnceAndEndsTheCycle) {
    GameObject& o = make("Doe");
    auto& anim = o.addComponent<Animation>(AnimationDesc{.playAutomatically = false});
    auto& idle = o.addComponent<game::IdleDeerDamage>();
    idle.IsUsingRandomAnims = true;
    idle.randomAnims = {stillClip("A"), stillClip("B")};
    idle.DeathAnim = stillClip("Death");
    // Ten frames are 0.2 s, so death arrives while the first clip is still fading in.
    frames(10);
    EXPECT_TRUE(idle.call("DeerDeath")); // bound by name, as an animation event would be
    // The second death call must not raise the kill counter again.
    idle.DeerDeath();
    EXPECT_EQ(gm().DeerDied, 1);
    // Five seconds would hold three more passes of 1.5 s, so a cycle that survived the death would
    // have faded another clip over "Death" by now.
    seconds(5);
    EXPECT_EQ(fullClip(anim, {"A", "B", "Death"}), "Death");
    EXPECT_EQ(idle.runningRoutineCount(), 0);
}

TEST_F(SceneryAnimalsTest, RunOnShootPlaysDeath1AndCountsABodyKillOnce) {
    GameObject& o = make("Boar");
    auto& anim = o.addComponent<Animation>(AnimationDesc{.playAutomatically = false});
    auto& run = o.addComponent<game::RunOnShoot>();
    run.Death1 = stillClip("Death1");
    frames(1);
    // The test never assigns Anim, so a match shows that the component looked it up on its own
    // object during the first frame.
    EXPECT_EQ(run.Anim.get(), &anim) << "taken from its own object";
    run.DeerDeath();
    run.DeerDeath();
    seconds(1);
    EXPECT_TRUE(anim.isPlaying("Death1"));
    EXPECT_EQ(gm().DeerDied, 1);
}

TEST_F(SceneryAnimalsTest, DieIDleSetsItsDeadTriggerAndTagAndShowsTheCameraWhenTheTargetIsMet) {
    // One row per way of reaching, or missing, the kill target. In the first row 1 + 1 meets a
    // target of 2. In the last, 1 + 0 stays short although five heart kills are also recorded.
    struct Case {
        const char* what;
        int deerDied, headKills, heartKills, target;
        bool camera;
    };
    const Case cases[] = {
        {"body and head kills meet the target", 1, 1, 0, 2, true},
        {"short of the target", 1, 0, 0, 2, false},
        {"heart kills are not in its sum", 1, 0, 5, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::resetProcess();
        GameObject& o = make("Raptor");
        auto& animator = o.addComponent<Animator>(AnimatorDesc{.controller = triggerController()});
        auto& die = o.addComponent<game::DieIDle>();
        die.Anim = &animator;
        // Made before the camera, so these two take child positions 0 and 1 of the Raptor.
        make("c0", Vec3{0}, &o.transform());
        make("c1", Vec3{0}, &o.transform());
        GameObject& cam = killCamera(o);
        frames(1);
        EXPECT_FALSE(takeTrigger(animator, "Dead"));
        EXPECT_EQ(o.tag(), "Untagged");

        // The counters are filled in while Dead is still false, so the component finds the final
        // numbers on its first dead frame.
        gm().DeerDied = c.deerDied;
        gm().TotalDeerToKillByHeadShot = c.headKills;
        gm().HeartShotDied = c.heartKills;
        gm().TotalDeerToKill = c.target;
        die.Dead = true;
        frames(1);
        EXPECT_TRUE(takeTrigger(animator, "Dead"));
        EXPECT_EQ(o.tag(), "Dead");
        frames(1);
        EXPECT_TRUE(takeTrigger(animator, "Dead")) << "set again on every dead frame";
        frames(87); // 1.76 s after the first dead frame
        EXPECT_FALSE(cam.activeSelf());
        // The count now stands at 91 frames, or 1.82 s, after the first dead frame. Together with
        // the check before it this places the camera's appearance between 1.76 s and 1.82 s.
        frames(3);
        EXPECT_EQ(cam.activeSelf(), c.camera);
        // The Raptor is destroyed and a frame is run before the next row builds another one.
        o.destroy();
        frames(1);
    }
}

TEST_F(SceneryAnimalsTest, DeerDamageManagerSwitchesOffOnlyItsOwnBoxColliders) {
    GameObject& o = make("Deer");
    // Two boxes on one object, so that switching off just the first one found would fail. The
    // sphere and the child's box mark the limits: other collider types and other objects stay as
    // they are.
    auto& boxA = o.addComponent<BoxCollider>();
    auto& boxB = o.addComponent<BoxCollider>(BoxColliderDesc{.center = {0, 1, 0}});
    auto& sphere = o.addComponent<SphereCollider>();
    GameObject& child = make("Leg", Vec3{0}, &o.transform());
    auto& childBox = child.addComponent<BoxCollider>();
    auto& anim = o.addComponent<Animation>(AnimationDesc{.playAutomatically = false});
    auto& manager = o.addComponent<game::DeerDamageManager>();
    frames(1);
    EXPECT_EQ(manager.Anim.get(), &anim);
    EXPECT_TRUE(manager.call("DisablingCmponent"));
    EXPECT_FALSE(boxA.enabled());
    EXPECT_FALSE(boxB.enabled());
    EXPECT_TRUE(sphere.enabled());
    EXPECT_TRUE(childBox.enabled());
}

// Builds a picker with a chosen number of models and sets the saved level it reads. Tests fill
// everything in first and then activate the holder, which is the moment the picker chooses.
class OndinoTest : public AnimalTest {
protected:
    game::ondino& dinoPicker(int models) {
        GameObject& holder = make("Dinos");
        // Switched off before the component is added, so enabling does not run while Dinos is
        // still empty.
        holder.setActive(false);
        auto& picker = holder.addComponent<game::ondino>();
        for (int k = 0; k < models; ++k) {
            GameObject& model = make(fmt::format("Dino{}", k), Vec3{0}, &holder.transform());
            picker.Dinos.push_back(&model);
        }
        return picker;
    }
    // Gives the index of the one active model, or -1 when none is active. It reads each model's
    // own flag, so the holder's state has no influence, and it fails the test if a second active
    // model turns up.
    static int shown(const game::ondino& picker) {
        int index = -1;
        for (size_t k = 0; k < picker.Dinos.size(); ++k)
            if (picker.Dinos[k]->activeSelf()) {
                EXPECT_EQ(index, -1) << "one model at a time";
                index = static_cast<int>(k);
            }
        return index;
    }
    // Raises the saved level one call at a time, so unlock(5) on a fresh save leads to level 5.
    void unlock(int level) {
        for (int k = 0; k < level; ++k)
            gm().SetLevelUnlock();
    }
};

TEST_F(OndinoTest, EnablingShowsTheModelOfTheUnlockedLevelCountedFromOneThenIndexesFromZero) {
    unlock(5);
    auto& picker = dinoPicker(10);
    picker.gameObject().setActive(true);
    EXPECT_EQ(shown(picker), 4);
    EXPECT_EQ(picker.num, 5);
    EXPECT_FALSE(picker.firstTime);

    EXPECT_TRUE(picker.call("OnSpecficDino", 5));
    // The same number now gives a different model. On enabling, level 5 meant index 4, but a
    // direct call with 5 takes it as the index itself, and num reads 5 in both cases.
    EXPECT_EQ(shown(picker), 5);
    EXPECT_EQ(picker.num, 5);
    picker.OnSpecficDino(0);
    EXPECT_EQ(shown(picker), 0);

    // Enabled again: back to the unlocked level, counted from 1.
    picker.gameObject().setActive(false);
    picker.gameObject().setActive(true);
    EXPECT_EQ(shown(picker), 4);
}

TEST_F(OndinoTest, AFreshSaveUnlocksLevelOneFirst) {
    auto& picker = dinoPicker(3);
    picker.gameObject().setActive(true);
    // No level was unlocked beforehand, so enabling the picker must itself raise the save from
    // nothing to 1, which selects index 0.
    EXPECT_EQ(gm().GetLevelUnlock(), 1);
    EXPECT_EQ(shown(picker), 0);
}

TEST_F(OndinoTest, AnIndexWithoutAModelShowsNoneAndIsLogged) {
    testing_support::LogCapture log;
    unlock(2);
    auto& picker = dinoPicker(2);
    picker.gameObject().setActive(true);
    EXPECT_EQ(shown(picker), 1);
    picker.OnSpecficDino(7);
    EXPECT_EQ(shown(picker), -1);
    // num keeps the index that was asked for even though no model matches it, so it cannot be
    // taken as proof that something is shown.
    EXPECT_EQ(picker.num, 7);
    EXPECT_TRUE(log.contains("Dinos has no model at index 7"));
    // A negative index is handled like one past the end: no model is active afterwards.
    picker.OnSpecficDino(-1);
    EXPECT_EQ(shown(picker), -1);
}

} // namespace
} // namespace animals_test

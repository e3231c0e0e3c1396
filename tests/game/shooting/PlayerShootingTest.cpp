// PlayerShooting: zone resolution and counters, ray order, the fire-rate rule, rifle clips, the
// button block and the routines on the game clock, the muzzle flash, aiming and outlines, combat
// agents, the bullet read-out, and the hand-over from the bullet launcher.
#include <climits>
#include <set>

#include "ShootingFixture.h"
#include "game/animals/deathCall.h"
#include "support/LogCapture.h"

using namespace game;

namespace shooting_test {
namespace {

// --- zones: a table over the five tags --------------------------------------------------------


struct ZoneExpectation {
    const char* tag;
    // A pointer to member, so that one test body can read whichever counter the row names from the
    // GameManager instance.
    int GameManager::*counter;
    // Points at a static of PlayerShooting, so the flag is shared by the whole process and not
    // tied to the fixture's component.
    bool* flag;
    const char* delayedSound; // "" for none
};

// One row per zone tag. Only Head and Target have a sound that follows the shot after a delay.
const ZoneExpectation kZones[] = {
    {"Head", &GameManager::HeadShotsCount, &PlayerShooting::HeadSHOT, "HeadShot"},
    {"Target", &GameManager::BodyShotsCount, &PlayerShooting::bodyShot, "BodyShot"},
    {"Heart", &GameManager::HeartShotsCount, &PlayerShooting::heartShot, ""},
    {"Lungs", &GameManager::LungShotsCount, &PlayerShooting::lungShot, ""},
    {"Brain", &GameManager::BrainShotsCount, &PlayerShooting::brainShot, ""},
};
// All five counters together, so a test can also check that a hit left the other four alone.
constexpr int GameManager::*kAllCounters[] = {&GameManager::HeadShotsCount, &GameManager::BodyShotsCount,
                                              &GameManager::HeartShotsCount, &GameManager::LungShotsCount,
                                              &GameManager::BrainShotsCount};

// Runs the same shot once for each row of kZones, on top of the common shooting scene.
class ZoneTest : public ShootingFixture, public ::testing::WithParamInterface<ZoneExpectation> {};

TEST_P(ZoneTest, ZoneRaisesItsCounterFlagAndSoundAndLaunchesTheBullet) {
    const ZoneExpectation& z = GetParam();
    GameObject& deer = animal("Deer", 30);
    GameObject& hit = zone(deer, z.tag);
    // Lets 0.4 s of started play pass, more than the 0.3 s fire interval. A shot within that
    // interval would cast no ray.
    warmUp();

    shooting->Shoot();
    const GameManager& gm = GameManager::Instance();
    for (auto counter : kAllCounters) EXPECT_EQ(gm.*counter, counter == z.counter ? 1 : 0);
    EXPECT_TRUE(*z.flag);
    // Counts the raised flags, because the check of the row's own flag would not notice a second
    // one left on.
    int flagsSet = 0;
    for (bool f : {PlayerShooting::HeadSHOT, PlayerShooting::bodyShot, PlayerShooting::heartShot,
                   PlayerShooting::lungShot, PlayerShooting::brainShot})
        flagsSet += f;
    EXPECT_EQ(flagsSet, 1);
    EXPECT_TRUE(shooting->FirstHit);
    EXPECT_EQ(shooting->obj.get(), &hit);
    // The animal stands at 30 and the front face of its zone lies 0.25 nearer, so the ray meets it
    // at 29.75.
    EXPECT_NEAR(shooting->shootHit.point.z, 30 - 0.25f, 1e-3);
    // The launcher flies from the barrel to the hit point with the game clock stopped.
    EXPECT_EQ(launcher->State, 1);
    EXPECT_NEAR(launcher->Distance, 30 - 0.25f, 1e-3);
    EXPECT_EQ(eng->clock().timeScale(), 0);

    // The flight has to end first: the delayed sounds wait on the game clock, which stands still
    // while the bullet flies.
    ASSERT_GT(stepUntilArrived(), 0);
    // One second of game time covers the 0.8 s delay of the head sound, so a missing sound is not
    // merely a late one.
    stepSeconds(1.0f);
    for (const char* sound : {"HeadShot", "BodyShot"})
        EXPECT_EQ(sounds(sound), std::string(z.delayedSound) == sound ? 1 : 0) << sound;
}

// The tag becomes part of the test name, so tags in the table must stay distinct and free of
// characters that GoogleTest does not accept in names.
INSTANTIATE_TEST_SUITE_P(Tags, ZoneTest, ::testing::ValuesIn(kZones),
                         [](const auto& p) { return std::string(p.param.tag); });

TEST_F(ShootingFixture, TheFirstZoneInRayOrderWinsAndOthersArePassedOver) {
    GameObject& deer = animal("Deer", 20);
    // The nearest of the four, 0.75 in front of the first zone with a tag, so the shot has to look
    // past it.
    GameObject& plain = zone(deer, "Untagged", -1.5f); // on the layer, without a zone tag
    zone(deer, "Target", -0.75f);
    zone(deer, "Heart", 0);
    zone(deer, "Head", 0.75f);
    warmUp();

    // The order the ray cast itself reports.
    const auto order = eng->subsystem<engine::PhysicsWorld>().raycastAll(
        barrel->transform().position(), barrel->transform().forward(), shooting->range, shooting->possibleTargetMask);
    ASSERT_EQ(order.size(), 4u);
    const engine::GameObject* first = nullptr;
    // Works out the expected winner from the cast's own order instead of fixing it to the nearest
    // tag, so the shot is compared with what the physics reports.
    for (const auto& h : order)
        if (h.object != &plain) {
            first = h.object;
            break;
        }
    ASSERT_NE(first, nullptr);

    shooting->Shoot();
    const GameManager& gm = GameManager::Instance();
    int total = 0;
    for (auto counter : kAllCounters) total += gm.*counter;
    EXPECT_EQ(total, 1);
    EXPECT_EQ(shooting->obj.get(), first);
    // Both sides must agree: the head counter is 1 exactly when the winning object is a head zone.
    EXPECT_EQ(PlayerShooting::zoneOf(first->tag()) == PlayerShooting::kHead, gm.HeadShotsCount == 1);
    // The full list of hits is kept, including the untagged collider and the zones behind the
    // winner.
    EXPECT_EQ(shooting->shootHits.size(), 4u);
}

// Two animals on one line: the head of the near one is what the shot meets, whichever animal the
// scene built first and however the broadphase tree holds them.
class TwoAnimalsOnOneLine : public ShootingFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoAnimalsOnOneLine, TheNearHeadWinsOverABodyBehindIt) {
    const bool farFirst = GetParam();
    // Filled in by nearAnimal, which captures it by reference. Both branches below call it, so it
    // is set before the checks use it.
    GameObject* head = nullptr;
    auto farAnimal = [&] { zone(animal("FarDeer", 30), "Target", 0, Vec3(1.5f)); };
    auto nearAnimal = [&] { head = &zone(animal("NearDeer", 10), "Head", 0, Vec3(0.3f)); };
    if (farFirst) {
        farAnimal();
        nearAnimal();
    } else {
        nearAnimal();
        farAnimal();
    }
    // Animals off the line, so the broadphase tree has some depth.
    for (int i = 0; i < 4; ++i) {
        GameObject& other = animal(fmt::format("Other{}", i), 5.0f + i * 2);
        // The four stand at x = -4, 4.1, -4.2 and 4.3 and at depths 5, 7, 9 and 11, on both sides
        // of the ray and both before and behind the near deer. None is on the line, so the cast
        // must still report two hits.
        other.transform().setPosition({(i % 2 ? 1.0f : -1.0f) * (4.0f + i * 0.1f), 1, 5.0f + i * 2});
        zone(other, "Target");
    }
    warmUp();

    const auto hits = eng->subsystem<engine::PhysicsWorld>().raycastAll(
        barrel->transform().position(), barrel->transform().forward(), shooting->range, shooting->possibleTargetMask);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object, head);
    EXPECT_LT(hits[0].distance, hits[1].distance);

    shooting->Shoot();
    const GameManager& gm = GameManager::Instance();
    // The body counter has to stay at 0 as well, because the ray also passes through the far
    // animal and a shot that scored every hit would raise both.
    EXPECT_EQ(gm.HeadShotsCount, 1);
    EXPECT_EQ(gm.BodyShotsCount, 0);
    EXPECT_TRUE(PlayerShooting::HeadSHOT);
    EXPECT_FALSE(PlayerShooting::bodyShot);
    EXPECT_EQ(shooting->obj.get(), head);
}

INSTANTIATE_TEST_SUITE_P(BuildOrder, TwoAnimalsOnOneLine, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "FarBuiltFirst" : "NearBuiltFirst"); });

TEST_F(ShootingFixture, AMissChangesNothingAndLaunchesNoBullet) {
    GameObject& deer = animal("Deer", 20);
    // The ray does meet this collider, which is why one hit is listed below, but without a zone
    // tag it counts as a miss.
    zone(deer, "Untagged");
    warmUp();
    shooting->Shoot();
    EXPECT_FALSE(shooting->FirstHit);
    EXPECT_EQ(shooting->shootHits.size(), 1u);
    EXPECT_FALSE(launcher->IsFired);
    // With no bullet in flight nothing stops the game clock, so play goes on at normal speed.
    EXPECT_EQ(eng->clock().timeScale(), 1);
    EXPECT_EQ(GameManager::Instance().HeadShotsCount + GameManager::Instance().BodyShotsCount, 0);
}

// --- the fire-rate rule --------------------------------------------------------------------------

TEST_F(ShootingFixture, ARequestWithinTheFireRateCastsNoRayButStillReloads) {
    GameObject& deer = animal("Deer", 20);
    zone(deer, "Target");
    // Keeps the first shot from launching a bullet, which would stop the game clock and with it
    // the timer this case depends on.
    deer.setActive(false); // the first shot goes into empty air
    warmUp();
    shooting->Shoot();
    // The timer restarts even when the ray met nothing, so a miss uses up the fire interval too.
    EXPECT_FLOAT_EQ(shooting->timer, 0);

    deer.setActive(true);
    // 0.2 s is short of the 0.3 s interval, so the next request comes too early.
    stepSeconds(0.2f);
    PlayerShooting::lungShot = true; // left over from an earlier shot
    shooting->Shoot();
    const GameManager& gm = GameManager::Instance();
    EXPECT_EQ(gm.BodyShotsCount, 0) << "cast within 0.3 s";
    EXPECT_FALSE(PlayerShooting::lungShot) << "every request clears the flags";
    EXPECT_FALSE(launcher->IsFired);
    EXPECT_TRUE(rigs[0]->isPlaying("Gun3_Fire"));
    EXPECT_FALSE(fireButton->interactable());

    // The reload started by the second request blocks the button for 2 s after it.
    stepSeconds(1.9f);
    // 2.1 s after the first shot but only 1.9 s after the second. The first reload alone would
    // have freed the button at 2.0 s, so it is the later one that counts.
    EXPECT_FALSE(fireButton->interactable());
    // Now 2.05 s after the second request, just past its two seconds.
    stepSeconds(0.15f);
    EXPECT_TRUE(fireButton->interactable());

    shooting->Shoot();
    EXPECT_EQ(gm.BodyShotsCount, 1);
}

TEST_F(ShootingFixture, TheTimerRunsOnlyInStartedPlay) {
    GameObject& deer = animal("Deer", 20);
    zone(deer, "Target");
    screen->IsGameStarted = false;
    // Taken as a base because the timer's value at this point is not assumed to be 0.
    const float before = shooting->timer;
    stepSeconds(1.0f);
    EXPECT_EQ(shooting->timer, before);
    shooting->Shoot();
    EXPECT_EQ(GameManager::Instance().BodyShotsCount, 0);

    screen->IsGameStarted = true;
    warmUp();
    // The timer goes on from the held value, with just the 0.4 s of warmUp added. Neither the
    // second spent outside play nor the refused shot has changed it.
    EXPECT_NEAR(shooting->timer, before + 0.4f, 1e-4);
    shooting->Shoot();
    EXPECT_EQ(GameManager::Instance().BodyShotsCount, 1);
}

// --- rifle clips ------------------------------------------------------------------------------------

struct ClipCase {
    // Also the index into the fixture's rigs, so a row needs a rig at that position.
    int weapon;
    const char* fire;   // "" for none
    const char* reload;
};

TEST_F(ShootingFixture, EachWeaponIndexPlaysItsOwnClips) {
    // The clip number does not follow from the index by one rule: 0 gives Gun3 and 3 gives Gun4,
    // while 1 and 2 give Gun1 and Gun2. Index 10 has a rig but no clips.
    const ClipCase cases[] = {
        {0, "Gun3_Fire", "Gun3_Reload"}, {1, "Gun1_Fire", "Gun1_Reload"}, {2, "Gun2_Fire", "Gun2_Reload"},
        {3, "Gun4_Fire", "Gun4_Reload"}, {9, "Gun10_Fire", "Gun10_Reload"}, {10, "", ""},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.weapon);
        setWeapon(c.weapon);
        engine::Animation& rig = *rigs[size_t(c.weapon)];
        shooting->Shoot();
        // Shooting also switches the current animation to the rig of the selected weapon.
        EXPECT_EQ(shooting->Anim.get(), &rig);
        if (*c.fire) {
            EXPECT_TRUE(rig.isPlaying(c.fire));
        } else {
            EXPECT_FALSE(rig.isPlaying());
        }
        // Just past the half second after which the fire clip gives way to the reload clip.
        stepSeconds(0.55f);
        if (*c.reload) {
            EXPECT_TRUE(rig.isPlaying(c.reload));
        } else {
            EXPECT_FALSE(rig.isPlaying());
        }
        // Brings the case to 2.15 s, past the two-second reload, so that no routine of this weapon
        // runs into the next case.
        stepSeconds(1.6f);
        rig.stop();
    }
    // The clip names themselves, for indexes without a model too.
    EXPECT_EQ(PlayerShooting::fireClip(0), "Gun3_Fire");
    EXPECT_EQ(PlayerShooting::reloadClip(3), "Gun4_Reload");
    EXPECT_EQ(PlayerShooting::fireClip(10), "");
    // An index on either side of the known ones gives an empty name, which the callers treat as
    // nothing to play.
    EXPECT_EQ(PlayerShooting::fireClip(-1), "");
}

TEST_F(ShootingFixture, AWeaponIndexOutsideTheRigsPlaysNothingAndIsReportedOnce) {
    testing_support::LogCapture log;
    setWeapon(42);
    shooting->Shoot();
    // Waits out the whole reload, so that the second shot is a complete one of its own and has its
    // own chance to report.
    stepSeconds(2.1f);
    shooting->Shoot();
    stepSeconds(2.1f);
    int reports = 0;
    // The comparison yields 0 or 1, so the sum is the number of matching log lines.
    for (const auto& l : log.lines) reports += l.text.find("outside PlayerWihWeapon") != std::string::npos;
    EXPECT_EQ(reports, 1);
    // A weapon without a rig must not break the reload: the button still comes back, or the player
    // could not fire again.
    EXPECT_TRUE(fireButton->interactable());
    for (engine::Animation* rig : rigs) EXPECT_FALSE(rig->isPlaying());
}

// --- the button block and the routines on the game clock ----------------------------------------------

TEST_F(ShootingFixture, ReloadBlocksTheButtonForTwoGameSecondsAndHoldsTheZoomOutForHalf) {
    shooting->Shoot();
    EXPECT_FALSE(fireButton->interactable());
    EXPECT_TRUE(PlayScreenController::OFFZoom);
    // The checks stand on both sides of the half-second mark, at 0.45 s and 0.55 s, with one frame
    // or more to spare.
    stepSeconds(0.45f);
    EXPECT_TRUE(PlayScreenController::OFFZoom);
    EXPECT_TRUE(rigs[0]->isPlaying("Gun3_Fire"));
    stepSeconds(0.1f);
    EXPECT_FALSE(PlayScreenController::OFFZoom);
    EXPECT_TRUE(rigs[0]->isPlaying("Gun3_Reload"));

    // A paused clock holds the reload.
    eng->clock().setTimeScale(0);
    // Five seconds of real time, well over the two of the reload, pass with no game time at all.
    stepSeconds(5);
    EXPECT_FALSE(fireButton->interactable());
    eng->clock().setTimeScale(1);
    // Game time is now 0.55 + 1.4 = 1.95 s, still inside the block; the next 0.1 s takes it to
    // 2.05 s and past the end.
    stepSeconds(1.4f);
    EXPECT_FALSE(fireButton->interactable());
    stepSeconds(0.1f);
    EXPECT_TRUE(fireButton->interactable());
}

TEST_F(ShootingFixture, RELOADGUNRunsTheReloadByName) {
    // Switched off by hand because no shot is fired here. That it comes back on then shows that
    // the reload called by name ran to its end.
    fireButton->setInteractable(false);
    shooting->call("RELOADGUN");
    stepSeconds(0.55f);
    EXPECT_TRUE(rigs[0]->isPlaying("Gun3_Reload"));
    stepSeconds(1.5f);
    EXPECT_TRUE(fireButton->interactable());
}

TEST_F(ShootingFixture, HeadShotSoundWaitsForTheBulletFlight) {
    // At 60 units the flight is long, so a delay that wrongly ran on real time would be over well
    // before the bullet arrives.
    GameObject& deer = animal("Deer", 60);
    zone(deer, "Head");
    warmUp();
    shooting->Shoot();
    // Real time, since the game clock stands still during the flight and would show no difference.
    const double shotAt = eng->clock().realTime();
    ASSERT_GT(stepUntilArrived(), 0);
    const double arrivedAt = eng->clock().realTime();
    EXPECT_GT(arrivedAt - shotAt, 3.9);
    EXPECT_EQ(sounds("HeadShot"), 0) << "the game clock stood still during the flight";
    // Together with the 0.2 s below this brackets the delay: silent 0.7 s after arrival, played by
    // 0.9 s. The last check narrows it to 0.8 s within two frames.
    stepSeconds(0.7f);
    EXPECT_EQ(sounds("HeadShot"), 0);
    stepSeconds(0.2f);
    ASSERT_EQ(sounds("HeadShot"), 1);
    EXPECT_NEAR(rec->startsOf("HeadShot")[0].realTime - arrivedAt, 0.8, 2 * kFrame);
}

struct MuzzleCase {
    const char* name;
    bool zoomed;
    bool onZone;
    bool flash;
};

TEST_F(ShootingFixture, MuzzleFlashOnlyUnzoomedAndOffZone) {
    const MuzzleCase cases[] = {
        {"plain", false, false, true},
        {"zoomed", true, false, false},
        {"crosshair on a zone", false, true, false},
    };
    for (const MuzzleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A static, so each row sets it explicitly. The last row leaves it false for whatever runs
        // next.
        PlayScreenController::zoom = c.zoomed;
        // Set directly, as the scene holds no zone to aim at. Shoot follows with no step between,
        // so it sees just this value.
        shooting->Detected = c.onZone;
        shooting->Shoot();
        EXPECT_EQ(muzzle->activeSelf(), c.flash);
        stepSeconds(0.55f);
        EXPECT_FALSE(muzzle->activeSelf());
        // Lets the two-second reload finish before the next case fires.
        stepSeconds(2);
    }
}

// --- animals -----------------------------------------------------------------------------------------

TEST_F(ShootingFixture, HeartShotReachesOnlyThePatrolAnimal) {
    GameObject& deer = animal("Deer", 25);
    // The component sits on the animal while the ray hits its zone, so the shot has to find the
    // owner from the collider's object.
    auto& patrol = deer.addComponent<Patrol>();
    zone(deer, "Heart");
    warmUp();

    shooting->Shoot();
    const GameManager& gm = GameManager::Instance();
    EXPECT_EQ(gm.HeartShotsCount, 1);
    EXPECT_TRUE(patrol.Dead);
    EXPECT_EQ(gm.HeartShotDied, 1) << "the patrol animal counted the kill by the heart flag";
    EXPECT_FALSE(PlayerShooting::heartShot) << "and consumed the flag";
    EXPECT_TRUE(launcher->IsFired);
    ASSERT_GT(stepUntilArrived(), 0);
    stepSeconds(1);
    // A full second after arrival is more than the delay of the head sound, so silence here means
    // that no sound was due.
    EXPECT_EQ(sounds("HeadShot") + sounds("BodyShot"), 0);
}

TEST_F(ShootingFixture, HeartShotPassesADeathCallAnimalBy) {
    GameObject& deer = animal("Deer", 25);
    // The same shot as with the patrol animal; only the death component differs. The hit is still
    // counted by zone, but no kill follows and the flag stays raised.
    deer.addComponent<deathCall>();
    zone(deer, "Heart");
    warmUp();
    shooting->Shoot();
    EXPECT_EQ(GameManager::Instance().HeartShotsCount, 1);
    EXPECT_EQ(GameManager::Instance().KillTotal(), 0);
    EXPECT_TRUE(PlayerShooting::heartShot) << "no death component consumed it";
}

TEST_F(ShootingFixture, HeadShotKillsADeathCallAnimal) {
    GameObject& deer = animal("Deer", 25);
    deer.addComponent<deathCall>();
    GameObject& head = zone(deer, "Head");
    warmUp();
    shooting->Shoot();
    // The death component picks the kill counter by the raised head flag and then clears the flag,
    // so that one shot cannot count twice.
    EXPECT_EQ(GameManager::Instance().TotalDeerToKillByHeadShot, 1);
    EXPECT_FALSE(PlayerShooting::HeadSHOT);
    EXPECT_FALSE(head.getComponent<engine::BoxCollider>()->enabled()) << "the dead animal's zones go off";
}

TEST_F(ShootingFixture, HeadAndBodyShotsDamageACombatAgent) {
    for (const char* tag : {"Head", "Target", "Heart"}) {
        SCOPED_TRACE(tag);
        GameObject& raptor = animal(std::string("Raptor") + tag, 30);
        GameObject& marker = object("HitPoints", &raptor.transform());
        // The animal stands at a height of 1, so the marker 2 above it is at (0, 3, 30), the place
        // where the damage text is expected.
        marker.transform().setLocalPosition({0, 2, 0});
        // Far more than the largest blow of 1000, so the agent lives through the hit and the case
        // shows damage only.
        auto& agent = raptor.addComponent<engine::CombatAgent>(engine::CombatAgentDesc{.hitPoints = 5000});
        agent.setHitPointMarker(&marker);
        GameObject& hit = zone(raptor, tag);
        auto& texts = eng->subsystem<engine::FloatingCombatText>();
        // The count keeps growing over the three cases, so each one compares with its own starting
        // value.
        const int shownBefore = texts.shownCount();

        warmUp();
        shooting->Shoot();
        if (std::string(tag) == "Heart") {
            EXPECT_EQ(agent.damageCount(), 0);
            EXPECT_EQ(texts.shownCount(), shownBefore);
        } else {
            // An assertion that ends the test, because the next line dereferences the last damage
            // and there is none without a blow.
            ASSERT_EQ(agent.damageCount(), 1);
            const engine::DamageEvent& blow = *agent.lastDamage();
            EXPECT_GE(blow.amount, 100);
            EXPECT_LE(blow.amount, 1000);
            EXPECT_EQ(blow.ragdollForce, 400);
            EXPECT_FALSE(blow.critical);
            EXPECT_EQ(blow.attackerType, engine::TargetType::Player);
            EXPECT_EQ(blow.attacker.get(), &hit) << "the attacker is the hit collider's own object";
            ASSERT_EQ(texts.shownCount(), shownBefore + 1);
            const engine::FloatingText& text = texts.liveTexts().back();
            EXPECT_EQ(text.amount, blow.amount);
            EXPECT_EQ(text.position, Vec3(0, 3, 30));
            EXPECT_FALSE(text.critical || text.healing || text.playerTakingDamage);
        }
        // Must come before the wait below: game time stands still until the bullet arrives, so the
        // reload could not run down.
        stepUntilArrived();
        // Takes the raptor off the line of fire, as the next one is placed at the same distance.
        raptor.destroy();
        stepSeconds(2.1f);
    }
}

TEST_F(ShootingFixture, DamageBoundsAreInclusive) {
    GameObject& raptor = animal("Raptor", 30);
    // 200 blows of at most 3 take 600 points, so the agent is far from dead until the last part.
    auto& agent = raptor.addComponent<engine::CombatAgent>(engine::CombatAgentDesc{.hitPoints = 1000000});
    GameObject& head = zone(raptor, "Head");
    // Built by hand with only the collider and the object filled in. Calling HitFoundNew directly
    // leaves out the ray, the fire rate and the bullet, which would make 200 shots slow.
    engine::RaycastHit hit;
    hit.collider = head.getComponent<engine::BoxCollider>();
    hit.object = &head;

    shooting->DamageAmountMin = 1;
    shooting->DamageAmountMax = 3;
    std::set<int> seen;
    int before = agent.hitPoints();
    // With three equally likely amounts, 200 draws miss one of them with a chance too small to
    // matter, so the set shows both ends of the range.
    for (int i = 0; i < 200; ++i) {
        shooting->HitFoundNew(hit, PlayerShooting::kHead);
        seen.insert(before - agent.hitPoints());
        before = agent.hitPoints();
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));

    // A range computed as maximum plus one would overflow here. With equal bounds the amount can
    // only be INT_MAX, which is far more than the agent has left.
    shooting->DamageAmountMin = shooting->DamageAmountMax = INT_MAX; // no overflow at the top
    shooting->HitFoundNew(hit, PlayerShooting::kBody);
    EXPECT_TRUE(agent.isDead());
}

// --- aiming -------------------------------------------------------------------------------------------

struct OutlineCase {
    const char* name;
    // Decides the last column: an outline on the hit collider goes off when the aim leaves, while
    // one found on the animal root stays on.
    bool outlineOnZone; // else on the animal root
    bool offAfterwards;
};

TEST_F(ShootingFixture, AimingSwitchesCrosshairAndOutline) {
    const OutlineCase cases[] = {
        {"outline on the heart collider", true, true},
        {"outline on the animal", false, false},
    };
    int n = 0;
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& deer = animal(fmt::format("Deer{}", n++), 20);
        GameObject& heart = zone(deer, "Heart");
        GameObject& carrier = c.outlineOnZone ? heart : deer;
        auto& outline = carrier.addComponent<engine::Outline>();
        // Starts off, so that finding it on after the step proves that aiming switched it.
        outline.setEnabled(false);

        // One frame without a shot is enough, since aiming follows the ray as the game runs.
        step();
        EXPECT_TRUE(shooting->Detected);
        EXPECT_FALSE(crossNormal->activeSelf());
        EXPECT_TRUE(crossDetected->activeSelf());
        EXPECT_EQ(aimImage->color(), (engine::Color{1, 0, 0, 1}));
        EXPECT_TRUE(outline.enabled());
        EXPECT_EQ(shooting->eNEMY2.get(), &heart);

        // The animal walks off; the ray now rests on terrain.
        deer.transform().setPosition({50, 1, 20});
        // The ray needs something to rest on: with nothing at all under the crosshair the aiming
        // state is kept, so moving the animal away would not be enough.
        GameObject& ground = object("Terrain");
        ground.transform().setPosition({0, 1, 30});
        ground.addComponent<engine::BoxCollider>(engine::BoxColliderDesc{.size = {10, 10, 1}});
        step();
        EXPECT_FALSE(shooting->Detected);
        EXPECT_TRUE(crossNormal->activeSelf());
        EXPECT_FALSE(crossDetected->activeSelf());
        EXPECT_EQ(aimImage->color(), (engine::Color{1, 1, 1, 1}));
        EXPECT_EQ(outline.enabled(), !c.offAfterwards);
        EXPECT_EQ(shooting->eNEMY2.get(), &heart) << "remembered objects are kept";

        // Nothing under the crosshair: everything stays as it is.
        ground.destroy();
        deer.destroy();
        // The crosshair was normal already and must stay so. Clearing both objects also leaves the
        // line empty for the next case.
        step();
        EXPECT_TRUE(crossNormal->activeSelf());
    }
}

TEST_F(ShootingFixture, HeadAndBodyRememberTheirOutlinedObjects) {
    GameObject& deer = animal("Deer", 20);
    auto& outline = deer.addComponent<engine::Outline>();
    outline.setEnabled(false);
    GameObject& head = zone(deer, "Head");
    step();
    EXPECT_EQ(shooting->eNEMY1.get(), &deer) << "head: the object carrying the outline";
    EXPECT_TRUE(outline.enabled());

    // The same collider becomes a body zone, so only the tag can account for a different field
    // being filled.
    head.setTag("Target");
    // Switched off again, so that the check below sees the body zone turn it on and not the
    // earlier head.
    outline.setEnabled(false);
    step();
    EXPECT_EQ(shooting->eNEMY.get(), &head) << "body: the collider's object";
    EXPECT_TRUE(outline.enabled());

    // A head zone without any outline is skipped.
    GameObject& bare = animal("Bare", 10);
    zone(bare, "Head");
    step();
    EXPECT_TRUE(shooting->Detected);
    EXPECT_EQ(shooting->eNEMY1.get(), &deer);
}

// --- the bullet read-out ----------------------------------------------------------------------------------

TEST_F(ShootingFixture, BulletCountClampsAndRecolours) {
    struct Case {
        int set;
        int stored;
    };
    // Values below, inside and above the range of 0 to 5, with both ends of int to show that
    // clamping does no arithmetic that could overflow.
    for (const Case c : {Case{-3, 0}, Case{2, 2}, Case{5, 5}, Case{9, 5}, Case{INT_MIN, 0}, Case{INT_MAX, 5}}) {
        SCOPED_TRACE(c.set);
        shooting->BulletCount(c.set);
        EXPECT_EQ(shooting->BulletCount(), c.stored);
        // Icons light up from the first one: a count of 2 leaves icons 0 and 1 white and turns 2,
        // 3 and 4 to faint black.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(readout[size_t(i)]->getComponent<engine::Image>()->color(),
                      i < c.stored ? (engine::Color{1, 1, 1, 1}) : (engine::Color{0, 0, 0, 0.3f}));
    }
    shooting->BulletCount(1);
    shooting->DecreaseBullet();
    // The second call would take the count from 0 to -1; it must stay at 0.
    shooting->DecreaseBullet();
    EXPECT_EQ(shooting->BulletCount(), 0);
}

TEST_F(ShootingFixture, AddBulletCancelsItsRepeatOnlyWhenAlreadyFull) {
    shooting->BulletCount(3);
    // The calls fall at 1, 2 and 3 s. They take the count from 3 to 4, then to 5, and the third
    // finds it full and ends the repeat.
    shooting->invokeRepeating("AddBullet", 1, 1);
    // The extra 0.01 s puts this and the later checks just behind a call instead of right on it.
    stepSeconds(1.01f);
    EXPECT_EQ(shooting->BulletCount(), 4);
    stepSeconds(1);
    EXPECT_EQ(shooting->BulletCount(), 5);
    EXPECT_TRUE(shooting->isInvoking("AddBullet")) << "the call that fills the read-out does not cancel";
    stepSeconds(1);
    EXPECT_EQ(shooting->BulletCount(), 5);
    EXPECT_FALSE(shooting->isInvoking("AddBullet"));
}

TEST_F(ShootingFixture, StartPutsOneBulletIconUnderTheFireButton) {
    const engine::Transform& holder = fireButton->transform();
    ASSERT_EQ(holder.childCount(), 1);
    EXPECT_EQ(holder.child(0)->gameObject().name(), "BulletIcon");
    // The mask has only the bit of the target layer set, so the shot's cast reports colliders on
    // that layer alone.
    EXPECT_EQ(shooting->possibleTargetMask, 1u << kTargetLayer);
}

TEST_F(ShootingFixture, MissingSceneReferencesAreNamed) {
    engine::ReferenceCheck complete;
    shooting->checkReferences(complete);
    // GoogleTest evaluates the streamed message only on failure, when the list has an entry, so
    // front() is not called on an empty one.
    EXPECT_TRUE(complete.problems().empty()) << complete.problems().front();

    // A second component with none of its references assigned, so each required field should be
    // reported.
    auto& bare = object("BareBarrel").addComponent<PlayerShooting>();
    engine::ReferenceCheck check;
    bare.checkReferences(check);
    std::string all;
    // The line break keeps the messages apart, so a field name cannot be matched across the end of
    // one and the start of the next.
    for (const std::string& p : check.problems()) all += p + "\n";
    for (const char* field : {"PlayScreenCtrl", "ZoomSlider", "BulletHolder", "Aim", "MuzleFlash", "CrossHairNormal",
                              "CrossHairDetected", "Bullet (prefab)", "Blood (prefab)"})
        EXPECT_NE(all.find(field), std::string::npos) << field;
}

// --- bullet arrival ----------------------------------------------------------------------------------------

TEST_F(ShootingFixture, ArrivalPlacesBloodZoomsOutAndPlaysTheDeathSound) {
    GameObject& deer = animal("Deer", 60);
    // Turned by 90 degrees so that the animal's axes differ from the world's, and a local rotation
    // mistaken for a world one would show.
    deer.transform().setRotation(engine::quatFromEulerDegrees({0, 90, 0}));
    GameObject& body = zone(deer, "Target");
    // Above the lowest value, so that the drop to 1 on arrival can be seen.
    zoomSlider->setValue(3);
    warmUp();
    shooting->Shoot();
    // A copy from the moment of the shot, to compare with the blood that is placed several seconds
    // later.
    const engine::RaycastHit shot = shooting->shootHit;
    EXPECT_NEAR(glm::distance(shot.normal, Vec3(0, 0, -1)), 0, 1e-4);

    // Nothing is placed while the bullet flies.
    stepSeconds(3.5f);
    // The bullet needs more than 3.9 s for this distance, so at 3.5 s it is still on its way.
    EXPECT_EQ(body.transform().childCount(), 0);
    EXPECT_EQ(sounds("DeerDeath"), 0);
    ASSERT_GT(stepUntilArrived(), 0);

    ASSERT_EQ(body.transform().childCount(), 1);
    const engine::Transform& blood = *body.transform().child(0);
    EXPECT_EQ(blood.gameObject().name(), "BloodFx");
    EXPECT_NEAR(glm::distance(blood.position(), shot.point), 0, 1e-4);
    const Vec3 localNormal = body.transform().inverseTransformPoint(shot.normal);
    const engine::Quat expected = engine::quatFromEulerDegrees(localNormal);
    // The absolute value accepts either sign of the quaternion, as both stand for the same
    // rotation.
    EXPECT_NEAR(std::abs(glm::dot(blood.localRotation(), expected)), 1, 1e-5);
    EXPECT_EQ(zoomSlider->value(), 1) << "zero clamps to the slider's lowest value";
    EXPECT_EQ(sounds("DeerDeath"), 1);
    EXPECT_FALSE(CreateBullet::EnemyHit);
}

TEST_F(ShootingFixture, ArrivalWaitsForStartedPlayAndSurvivesAGoneAnimal) {
    GameObject& deer = animal("Deer", 10);
    zone(deer, "Target");
    warmUp();
    shooting->Shoot();
    // Play is halted after the shot but before the arrival. The flight goes on regardless, and
    // only the reaction to the hit is held back.
    screen->IsGameStarted = false;
    // The frame limit ends the loop if the bullet should never arrive, and the assertion below
    // then reports it instead of the test hanging.
    for (int i = 0; i < 200 && launcher->State != 3; ++i) step();
    ASSERT_EQ(launcher->State, 3);
    step(3);
    EXPECT_TRUE(CreateBullet::EnemyHit) << "consumed only in started play";
    EXPECT_EQ(sounds("DeerDeath"), 0);

    // Removes the animal while the hit is still waiting, so the object that should carry the blood
    // is gone when play resumes.
    deer.destroy();
    step();
    testing_support::LogCapture log;
    screen->IsGameStarted = true;
    step();
    EXPECT_FALSE(CreateBullet::EnemyHit);
    // The sound does not depend on the animal still being there: the hit is consumed and heard,
    // and only the blood is left out.
    EXPECT_EQ(sounds("DeerDeath"), 1);
    EXPECT_TRUE(log.contains("no blood"));
}

} // namespace
} // namespace shooting_test

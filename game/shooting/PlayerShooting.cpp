// PlayerShooting
//   1. creation, start, scene checks
//   2. the fire request and the hit dispatch
//   3. every frame: aiming, fire-rate timer, bullet arrival
//   4. routines
//   5. the bullet read-out
#include "game/shooting/PlayerShooting.h"

#include <algorithm>
#include <climits>

#include "engine/ai/Combat.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Renderers.h"
#include "game/animals/Patrol.h"
#include "game/animals/deathCall.h"
#include "game/hunt/PlayScreenController.h"
#include "game/hunt/gameHandler.h"
#include "game/menus/SoundManager.h"
#include "game/shooting/CreateBullet.h"
#include "game/state/GameManager.h"
#include "game/state/SavedKeys.h"
#include "game/util/Scene.h"

namespace game {

bool PlayerShooting::HeadSHOT = false;
bool PlayerShooting::bodyShot = false;
bool PlayerShooting::heartShot = false;
bool PlayerShooting::lungShot = false;
bool PlayerShooting::brainShot = false;

namespace {
constexpr engine::Color kAimOnZone{1, 0, 0, 1};
constexpr engine::Color kAimOffZone{1, 1, 1, 1};
constexpr engine::Color kBulletShown{1, 1, 1, 1};
constexpr engine::Color kBulletSpent{0, 0, 0, 0.3f};
constexpr float kShotSoundDelay = 0.8f;
constexpr float kMuzzleSeconds = 0.5f;
// The two reload waits add up to the 2 s for which the fire button stays blocked: 0.5 s before the
// reload clip, then 1.5 s of rest. Changing either one changes the length of the block.
constexpr float kReloadClipDelay = 0.5f;
constexpr float kReloadRest = 1.5f;

// Weapon index to the number in its clip names: index 0 plays the "Gun3" clips.
constexpr int kClipNumber[] = {3, 1, 2, 4, 5, 6, 7, 8, 9, 10};

// Gives the object that owns the struck collider, or the record's own object when there is no
// collider. Both may be null, so callers test the result before they read its tag.
engine::GameObject* objectOf(const engine::RaycastHit& hit) {
    return hit.collider ? &hit.collider->gameObject() : hit.object;
}

// Takes null so that the result of a parent search can be passed straight in.
void enableOutline(engine::Outline* outline) {
    if (outline) outline->setEnabled(true);
}
} // namespace

// ---- 1. creation, start, scene checks ----------------------------------------------------------

PlayerShooting::PlayerShooting() {
    // Ops and routines are reached by these strings: Shoot() and RELOADGUN() start and stop
    // "PlayReload" by name, and AddBullet() cancels its own repeat as "AddBullet". A name changed
    // here has to change there too.
    registerOp("Shoot", [this] { Shoot(); });
    registerOp("RELOADGUN", [this] { RELOADGUN(); });
    registerOp("AddBullet", [this] { AddBullet(); });
    registerOp("DecreaseBullet", [this] { DecreaseBullet(); });
    registerRoutine("HeadShotDelay", [this] { return HeadShotDelay(); });
    registerRoutine("BodyShotDelay", [this] { return BodyShotDelay(); });
    registerRoutine("PlayMuzzle", [this] { return PlayMuzzle(); });
    registerRoutine("PlayReload", [this] { return PlayReload(); });
}

void PlayerShooting::awake() { possibleTargetMask = engine::layerMask({"PossibleTarget"}); }

void PlayerShooting::start() {
    if (engine::GameObject* holder = BulletHolder.get(); holder && !Bullet.empty())
        engine().instantiate(Bullet, &holder->transform());
}

void PlayerShooting::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "PlayScreenCtrl", PlayScreenCtrl);
    check.require(*this, "ZoomSlider", ZoomSlider);
    check.require(*this, "BulletHolder (with a button)", BulletHolder && BulletHolder->getComponent<engine::Button>());
    check.require(*this, "Aim (with an image)", Aim && Aim->getComponent<engine::Image>());
    check.require(*this, "MuzleFlash", MuzleFlash);
    check.require(*this, "CrossHairNormal", CrossHairNormal);
    check.require(*this, "CrossHairDetected", CrossHairDetected);
    check.require(*this, "Bullet (prefab)", !Bullet.empty() && engine().hasPrefab(Bullet));
    check.require(*this, "Blood (prefab)", !Blood.empty() && engine().hasPrefab(Blood));
}

// Logs each distinct text once per component: insert() yields true only for a text not yet in the
// set. update() may report the same problem every frame, which would otherwise flood the log.
// Texts that carry a weapon index count separately, so weapons 3 and 4 get a line each.
void PlayerShooting::reportOnce(const std::string& problem) {
    if (m_reported.insert(problem).second) engine::logError("PlayerShooting on '{}': {}", gameObject().path(), problem);
}

// Index 0 gives "Gun3_Fire" and index 3 gives "Gun4_Fire". An index outside the table gives an
// empty string, which callers take as "play nothing".
std::string PlayerShooting::fireClip(int weapon) {
    if (weapon < 0 || weapon >= int(std::size(kClipNumber))) return {};
    return fmt::format("Gun{}_Fire", kClipNumber[weapon]);
}

std::string PlayerShooting::reloadClip(int weapon) {
    if (weapon < 0 || weapon >= int(std::size(kClipNumber))) return {};
    return fmt::format("Gun{}_Reload", kClipNumber[weapon]);
}

int PlayerShooting::zoneOf(std::string_view tag) {
    if (tag == "Head") return kHead;
    if (tag == "Target") return kBody;
    if (tag == "Heart") return kHeart;
    if (tag == "Lungs") return kLungs;
    if (tag == "Brain") return kBrain;
    return 0;
}

int PlayerShooting::savedWeapon() const { return prefs().getInt(SavedKeys::Weapons, 0); }

// Reads the saved weapon on each call, so a changed selection takes effect at the next shot or
// reload. Returns null, after one report, when the level controller, the rig or its animation
// component is missing; a shot still goes on without its clip.
engine::Animation* PlayerShooting::activeRifleAnimation() {
    gameHandler* handler = gameHandler::_instancee.get();
    if (!handler) {
        reportOnce("no level controller; the rifle plays no clip");
        return nullptr;
    }
    const int weapon = savedWeapon();
    // The index comes from saved data and the rig list from the scene, so the two can disagree;
    // the test must stay ahead of the subscript below.
    if (weapon < 0 || weapon >= int(handler->PlayerWihWeapon.size())) {
        reportOnce(fmt::format("saved weapon index {} is outside PlayerWihWeapon ({} rigs)", weapon,
                               handler->PlayerWihWeapon.size()));
        return nullptr;
    }
    engine::GameObject* rig = handler->PlayerWihWeapon[size_t(weapon)].get();
    engine::Animation* animation = rig ? rig->getComponentInChildren<engine::Animation>(true) : nullptr;
    if (!animation) reportOnce(fmt::format("the rifle rig of weapon {} has no animation component", weapon));
    return animation;
}

void PlayerShooting::setFireButton(bool interactable) {
    engine::GameObject* holder = BulletHolder.get();
    engine::Button* button = holder ? holder->getComponent<engine::Button>() : nullptr;
    if (button)
        button->setInteractable(interactable);
    else
        reportOnce("BulletHolder has no button");
}

// ---- 2. the fire request and the hit dispatch ----------------------------------------------------

void PlayerShooting::Shoot() {
    // Everything from here to the timer test happens on each request, even one that comes too
    // early to cast a ray: the clip plays, the button is blocked and the reload restarts.
    FirstHit = false;
    setFireButton(false);

    Anim = activeRifleAnimation();
    if (engine::Animation* animation = Anim.get()) {
        const std::string clip = fireClip(savedWeapon());
        if (!clip.empty()) animation->play(clip);
    }
    // The flash is left out while zoomed or while the aiming ray rests on a zone. Detected is
    // whatever aim() last stored, not a fresh ray.
    if (!PlayScreenController::zoom && !Detected) startRoutine("PlayMuzzle");
    // Stays raised until PlayReload() lowers it 0.5 s later, just after it has started the reload
    // clip.
    PlayScreenController::OFFZoom = true;
    // A new request restarts the reload, so the button stays blocked for the whole 2 s after it.
    stopRoutine("PlayReload");
    startRoutine("PlayReload");

    // Clearing comes before the timer test, so a request that is too early also drops the flags of
    // the shot before it.
    HeadSHOT = bodyShot = heartShot = lungShot = brainShot = false;

    // The timer starts at 0 and grows only in started play, so the first shot needs that wait as
    // well. With the default 0.3, ten frames of 0.02 s give 0.2 and the request ends here; twenty
    // give 0.4 and the ray is cast.
    if (timer < timeBetweenBullets) return;
    timer = 0;
    shootRay = {transform().position(), transform().forward()};
    engine().subsystem<engine::PhysicsWorld>().raycastAll(shootRay.origin, shootRay.direction, range,
                                                           possibleTargetMask, shootHits);

    GameManager& state = GameManager::Instance();
    for (size_t i = 0; i < shootHits.size(); ++i) {
        // shootHit and obj are members because arrive() needs them frames later, when the bullet
        // lands, to place the blood.
        shootHit = shootHits[i];
        obj = objectOf(shootHit);
        const int no = obj ? zoneOf(obj->tag()) : 0;
        // Records without a zone tag are passed over, not treated as cover: an untagged object
        // listed first does not stop the shot from counting on a zone listed after it.
        if (no == 0) continue;
        switch (no) {
        case kHead:
            ++state.HeadShotsCount;
            // The sound is only scheduled here and plays 0.8 s later; of the five zones, head and
            // body alone have one.
            startRoutine("HeadShotDelay");
            HeadSHOT = true;
            break;
        case kBody:
            ++state.BodyShotsCount;
            startRoutine("BodyShotDelay");
            bodyShot = true;
            break;
        case kHeart:
            ++state.HeartShotsCount;
            heartShot = true;
            break;
        case kLungs:
            ++state.LungShotsCount;
            lungShot = true;
            break;
        default:
            ++state.BrainShotsCount;
            brainShot = true;
            break;
        }
        // Called after the counter and the flag are set, so that the animal's components already
        // see this shot's values when they handle the death.
        HitFoundNew(shootHit, no);

        engine::GameObject* launcherObject = engine().findWithTag("BulletScript");
        CreateBullet* launcher = launcherObject ? launcherObject->getComponent<CreateBullet>() : nullptr;
        if (launcher)
            launcher->FireBullet(transform().position(), shootHit.point, transform().rotation());
        else
            reportOnce("no bullet launcher on an object tagged \"BulletScript\"; the shot is not replayed");
        // One shot counts for one zone. With records tagged "Lungs" then "Target", only
        // LungShotsCount rises and only lungShot is raised.
        break;
    }
}

// Passes the hit to whatever components sit on the struck object or its parents. Head and body
// shots reach the combat agent and deathCall; Patrol is told for all five zones. The three lookups
// are independent, so an animal may carry any mix of them.
void PlayerShooting::HitFoundNew(const engine::RaycastHit& hit, int no) {
    FirstHit = true;
    engine::GameObject* hitObject = objectOf(hit);
    if (!hitObject) return;

    if (no == kHead || no == kBody) {
        if (hit.collider) {
            if (engine::CombatAgent* agent = hitObject->getComponentInParent<engine::CombatAgent>()) {
                // The upper bound of the range is exclusive.
                const int upper = DamageAmountMax < INT_MAX ? DamageAmountMax + 1 : DamageAmountMax;
                // With the defaults this is range(100, 1001), so 1000 can be drawn. At INT_MAX the
                // bound is not raised, since adding 1 would overflow.
                const int amount = engine().random().range(DamageAmountMin, upper);
                engine().subsystem<engine::FloatingCombatText>().show(amount, agent->hitPointMarker().position(),
                                                                       false, false, false);
                agent->damage(amount, engine::TargetType::Player, &hitObject->transform(), kRagdollForce, false);
            }
        }
        if (deathCall* death = hitObject->getComponentInParent<deathCall>()) {
            death->DeerDeath(hit);
            death->Dead();
        }
    }
    if (Patrol* patrol = hitObject->getComponentInParent<Patrol>()) {
        patrol->DeerDeath(hit);
        patrol->Dead = true;
    }
}

// Restarts the reload without a shot. If the button is blocked at that moment, it stays blocked
// for a full 2 s from now, because the stopped routine never reaches its last step.
void PlayerShooting::RELOADGUN() {
    stopRoutine("PlayReload");
    startRoutine("PlayReload");
}

// ---- 3. every frame ------------------------------------------------------------------------------

void PlayerShooting::update() {
    // Runs ahead of both tests below, so the crosshair and outlines also respond before play has
    // started.
    aim();

    PlayScreenController* screen = PlayScreenCtrl.get();
    if (!screen) {
        reportOnce("PlayScreenCtrl is not set; the fire-rate timer does not run");
        return;
    }
    if (!screen->IsGameStarted) return;
    timer += engine().clock().deltaTime();
    // Arrival is handled only in started play; until then the flag stays raised and waits.
    if (CreateBullet::EnemyHit) arrive();
}

// Takes the nearest hit on any layer, unlike the shot's ray, which sees only "PossibleTarget".
// Scenery in front of an animal therefore turns the crosshair back to normal.
void PlayerShooting::aim() {
    engine::RaycastHit hit;
    if (!engine().subsystem<engine::PhysicsWorld>().raycast(transform().position(), transform().forward(), kAimRange,
                                                            engine::kAllLayers, hit))
        return;
    engine::GameObject* target = objectOf(hit);
    if (!target) return;
    engine::Image* aimImage = Aim ? Aim->getComponent<engine::Image>() : nullptr;

    const int zone = zoneOf(target->tag());
    if (zone != 0) {
        Detected = true;
        hide(CrossHairNormal);
        show(CrossHairDetected);
        if (aimImage) aimImage->setColor(kAimOnZone);
        switch (zone) {
        case kBody:
            if (engine::Outline* own = target->getComponent<engine::Outline>()) {
                own->setEnabled(true);
                eNEMY = target;
            }
            if (engine::Outline* found = target->getComponentInParent<engine::Outline>()) {
                found->setEnabled(true);
                eNEMY = target;
            }
            break;
        case kHead:
            if (engine::Outline* found = target->getComponentInParent<engine::Outline>()) {
                // Remembers the object that owns the outline, not the head's collider, because the
                // loop that switches outlines off looks only on the remembered object itself.
                eNEMY1 = &found->gameObject();
                found->setEnabled(true);
            }
            break;
        case kHeart:
            enableOutline(target->getComponentInParent<engine::Outline>());
            eNEMY2 = target;
            break;
        case kLungs:
            enableOutline(target->getComponentInParent<engine::Outline>());
            eNEMY3 = target;
            break;
        default:
            enableOutline(target->getComponentInParent<engine::Outline>());
            eNEMY4 = target;
            break;
        }
        return;
    }

    Detected = false;
    show(CrossHairNormal);
    hide(CrossHairDetected);
    if (aimImage) aimImage->setColor(kAimOffZone);
    // Only an outline on the remembered object itself goes off; the objects stay remembered.
    for (const ObjectRef* remembered : {&eNEMY, &eNEMY1, &eNEMY2, &eNEMY3, &eNEMY4})
        if (engine::GameObject* o = remembered->get())
            if (engine::Outline* outline = o->getComponent<engine::Outline>()) outline->setEnabled(false);
}

void PlayerShooting::arrive() {
    // Lowered first, so that one arrival is handled once and not again on the next frame.
    CreateBullet::EnemyHit = false;
    // The animal may be gone by now (destroyed while the bullet flew): then there is nothing to
    // put the blood on, but the scope still zooms out and the death sound still plays.
    if (engine::GameObject* animal = obj.get(); animal && !animal->isDestroyed()) {
        if (engine::GameObject* blood = engine().instantiate(Blood, &animal->transform())) {
            const engine::Transform& frame = animal->transform();
            // The blood is a child of the animal, so the world-space hit point is converted into
            // the animal's own frame; the effect then moves with the animal.
            blood->transform().setLocalPosition(frame.inverseTransformPoint(shootHit.point));
            // The normal goes through the point conversion too, and its components are taken as
            // Euler angles in degrees.
            blood->transform().setLocalRotation(engine::quatFromEulerDegrees(frame.inverseTransformPoint(shootHit.normal)));
        }
    } else {
        engine::logWarning("PlayerShooting on '{}': the shot animal is gone; no blood is placed", gameObject().path());
    }
    if (engine::Slider* slider = ZoomSlider.get()) slider->setValue(0);
    SoundManager::instance().DeerDeathSound();
}

// ---- 4. routines ---------------------------------------------------------------------------------

engine::Routine PlayerShooting::HeadShotDelay() {
    co_await engine::seconds(kShotSoundDelay);
    SoundManager::instance().HeadShotSound();
}

engine::Routine PlayerShooting::BodyShotDelay() {
    co_await engine::seconds(kShotSoundDelay);
    SoundManager::instance().BodyShotSound();
}

engine::Routine PlayerShooting::PlayMuzzle() {
    show(MuzleFlash);
    co_await engine::seconds(kMuzzleSeconds);
    hide(MuzleFlash);
}

engine::Routine PlayerShooting::PlayReload() {
    // The player is looked up before the wait and tested again after it, since the rig may have
    // gone in between. Without one the clip is skipped, but the zoom flag and the button are still
    // restored.
    Anim = activeRifleAnimation();
    co_await engine::seconds(kReloadClipDelay);
    if (engine::Animation* animation = Anim.get()) {
        const std::string clip = reloadClip(savedWeapon());
        if (!clip.empty()) animation->play(clip);
    }
    PlayScreenController::OFFZoom = false;
    co_await engine::seconds(kReloadRest);
    setFireButton(true);
}

// ---- 5. the bullet read-out ----------------------------------------------------------------------

void PlayerShooting::BulletCount(int value) {
    // Clamping first keeps the count in step with the icons: with five icons, 7 becomes 5 and -1
    // becomes 0.
    bulletCount = std::clamp(value, 0, int(bullets.size()));
    for (size_t i = 0; i < bullets.size(); ++i) {
        engine::GameObject* icon = bullets[i].get();
        engine::Image* image = icon ? icon->getComponent<engine::Image>() : nullptr;
        // With five icons and a count of 3, icons 0 to 2 are white and 3 and 4 dimmed. An empty
        // slot is skipped but still takes up its position.
        if (image) image->setColor(int(i) < bulletCount ? kBulletShown : kBulletSpent);
    }
}

void PlayerShooting::AddBullet() {
    const int before = bulletCount;
    BulletCount(before + 1);
    // Tests the count from before the call, so a repeating invoke ends one call after the read-out
    // fills: with five icons, the call from 4 to 5 goes on, and the next finds 5 and cancels.
    if (before == int(bullets.size())) cancelInvoke("AddBullet");
}

// At 0 the clamp in BulletCount() holds the count at 0.
void PlayerShooting::DecreaseBullet() { BulletCount(bulletCount - 1); }

} // namespace game

#pragma once
// The rifle's firing component, on the barrel object tagged "WeaponBarrel", which points along the
// scope's line of sight.
//
// Shoot(): plays the rifle's fire clip, blocks the fire button for the 2 s reload (game clock),
// and -- at most once per timeBetweenBullets of started play -- casts one all-hits ray on the
// "PossibleTarget" layer. The first record, in the ray cast's own order, whose object carries a
// zone tag ("Head", "Target", "Heart", "Lungs", "Brain") is the shot: its counter in the game
// state rises, its static shot flag is raised, the animal's components get the hit (HitFoundNew),
// and the bullet launcher (CreateBullet on "BulletScript") replays it.
//
// Every frame: the aiming ray switches the crosshair and the outline of the animal under it; while
// play is started the fire-rate timer runs, and when the launcher reports arrival (EnemyHit) the
// blood effect is placed at the hit, the scope zooms out and the death sound plays.
//
// Clocks: the timer and the routines run on the game clock, so they hold while the bullet camera
// has stopped it.
//
// Hit zones are solid colliders: both rays pass through trigger colliders (escape volumes and the
// like), so a zone made a trigger would be neither aimed at nor hit.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/Physics.h"
#include "engine/render/Bounds.h"
#include "engine/ui/Widgets.h"

namespace game {

class PlayScreenController;

class PlayerShooting : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    // Hit-zone numbers, as passed to HitFoundNew.
    static constexpr int kHead = 1, kBody = 2, kHeart = 3, kLungs = 4, kBrain = 5;
    static constexpr float kRagdollForce = 400;
    static constexpr float kAimRange = 10000;

    PlayerShooting();

    // Scene-set and run-time fields.
    engine::Ref<PlayScreenController> PlayScreenCtrl; // IsGameStarted gates the timer and the blood
    float timeBetweenBullets = 0.3f;                  // game seconds of started play between shot casts
    float range = 100000;                             // metres of the shot ray
    engine::Ref<engine::Slider> ZoomSlider;           // set to 0 when a bullet reaches an animal
    float timer = 0;                                  // game seconds since the last shot cast (started play only)
    engine::ViewRay shootRay;
    engine::RaycastHit shootHit;                      // after a shot: the resolved record
    std::vector<engine::RaycastHit> shootHits;        // every record of the last shot cast
    uint32_t possibleTargetMask = 0;                  // the layer "PossibleTarget", set on creation
    std::string Bullet;                               // prefab: the bullet icon under BulletHolder
    ObjectRef BulletHolder;                           // the fire button's object
    std::vector<ObjectRef> bullets;                   // the bullet read-out, each with an image
    int bulletCount = 0;
    std::string Blood;                                // prefab: blood on the animal at arrival
    ObjectRef obj;                                    // object of shootHit's collider
    ObjectRef Aim;                                    // crosshair image: red on a zone, white otherwise
    engine::Ref<engine::Animation> Anim;              // the active rifle model's clip player
    ObjectRef MuzleFlash;                             // shown for 0.5 s
    ObjectRef CrossHairNormal, CrossHairDetected;
    bool FirstHit = false;                            // a zone was resolved in the current shot
    bool Detected = false;                            // the aiming ray rests on a zone
    ObjectRef eNEMY, eNEMY1, eNEMY2, eNEMY3, eNEMY4;  // outlined objects: body, head, heart, lungs, brain
    int DamageAmountMin = 100;                        // damage to a combat agent per head or body shot
    int DamageAmountMax = 1000;                       // inclusive

    // The shot flags, shared by the process: each fire request clears all five, a resolved zone
    // raises its own, and the animal component that counts the death clears the ones it finds.
    static bool HeadSHOT, bodyShot, heartShot, lungShot, brainShot;

    void Shoot();
    void HitFoundNew(const engine::RaycastHit& hit, int no);
    void RELOADGUN();
    int BulletCount() const { return bulletCount; }
    // Clamped to 0 .. the number of read-out images; images below the count are shown white,
    // the rest dimmed.
    void BulletCount(int value);
    void AddBullet();
    void DecreaseBullet();

    // Clips of a weapon index; "" for an index without clips.
    static std::string fireClip(int weapon);
    static std::string reloadClip(int weapon);
    // The zone number of a tag, 0 for none.
    static int zoneOf(std::string_view tag);

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    engine::Routine HeadShotDelay();
    engine::Routine BodyShotDelay();
    engine::Routine PlayMuzzle();
    engine::Routine PlayReload();

    void aim();
    void arrive();
    void setFireButton(bool interactable);
    int savedWeapon() const;
    engine::Animation* activeRifleAnimation();
    void reportOnce(const std::string& problem);

    std::unordered_set<std::string> m_reported;
};

} // namespace game

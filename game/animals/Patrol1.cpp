#include "game/animals/Patrol1.h"

#include "engine/core/Log.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "game/animals/KillCounting.h"
#include "game/animals/RouteWalk.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

bool Patrol1::Escape = false;

Patrol1::Patrol1() {
    registerOp("Cameraa", [this] { Cameraa(); });
    registerOp("GotoNextPoint", [this] { GotoNextPoint(); });
}

void Patrol1::start() {
    GameManager::Instance().IsFired = false;
    Anim = gameObject().getComponent<engine::Animator>();
    agent = animals::takeRouteAgent(*this);
    trigger("Walk");
    GotoNextPoint();
}

void Patrol1::trigger(const char* name) {
    if (engine::Animator* animator = Anim.get()) animator->setTrigger(name);
}

void Patrol1::GotoNextPoint() { animals::goToNextPoint(*this, points, destPoint, agent.get()); }

void Patrol1::update() {
    const GameManager& gm = GameManager::Instance();
    engine::NavMeshAgent* walker = agent.get();

    // 1. Arrival: the route loops. The distance is asked once a frame; after a new destination
    // it is asked again (a path still pending counts as far).
    const bool known = walker && !walker->pathPending();
    float remaining = known ? walker->remainingDistance() : 0;
    if (known && remaining < kArrivalDistance && !Dead) {
        GotoNextPoint();
        remaining = walker->pathPending() ? kRhythmDistance : walker->remainingDistance();
    }

    // 2. The walk, pause and run rhythm, only near the destination and while nobody has fired.
    if (known && remaining < kRhythmDistance && !Dead && !gm.IsFired && !gm.GAMESTOPED) {
        MoveTime += engine().clock().deltaTime();
        if (MoveTime <= kWalkUntil) {
            trigger("Walk");
            walker->setSpeed(kWalkSpeed);
        } else if (MoveTime <= kPauseUntil) {
            trigger("Idle");
            walker->setSpeed(0);
            walker->setAutoBraking(true);
        } else if (MoveTime <= kRunUntil) {
            trigger("Run");
            walker->setSpeed(kRunSpeed);
            walker->setAutoBraking(false);
        } else {
            trigger("Walk");
            walker->setSpeed(kWalkSpeed);
            MoveTime = 0;
        }
    }

    // 3. Death (raised by deathCall on this animal): once, then the component is off.
    if (Dead) {
        if (walker) {
            walker->setAutoBraking(true);
            walker->setSpeed(0);
        }
        trigger("Dead");
        gameObject().setTag("Dead");
        if (gm.DeerDied + gm.TotalDeerToKillByHeadShot >= gm.TotalDeerToKill)
            invoke("Cameraa", kKillCameraDelay);
        if (walker) walker->setEnabled(false);
        setEnabled(false);
        if (auto* body = gameObject().getComponent<engine::Rigidbody>()) body->setKinematic(true);
        return;
    }

    // 4. Flight: a runner heads for its escape point while the alert lasts.
    if (gm.IsFired && !gm.GAMESTOPED && Runner) {
        isOnRun = true;
        trigger("Run");
        if (walker) {
            walker->setAutoBraking(false);
            if (engine::GameObject* escape = EscapePoint.get())
                walker->setDestination(escape->transform().position());
            walker->setSpeed(kRunSpeed);
        }
    }
}

void Patrol1::Cameraa() {
    if (engine::GameObject* camera = animals::childObject(gameObject(), 2)) show(camera);
}

void Patrol1::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().compareTag("GameOver")) Escape = true;
}

} // namespace game

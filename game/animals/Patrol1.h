#pragma once
// A herd animal that walks its route in a loop with a 20 s rhythm (walk 10 s at speed 1, pause
// 5 s, run 5 s at speed 4). The rhythm clock runs only near its destination and while the player
// has not fired and the hunt goes on. Once the player has fired, a runner flees to its escape
// point. Killed through deathCall on the same object, which raises Dead: the animal then goes limp,
// stops its agent and switches itself off.
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Behaviour.h"

namespace engine {
class Collider;
class NavMeshAgent;
} // namespace engine

namespace game {

class Patrol1 : public engine::Behaviour {
public:
    Patrol1();

    // Scene-set.
    std::vector<engine::Ref<engine::GameObject>> points; // route, walked in a loop
    bool Runner = false;                                 // flees once the player has fired
    engine::Ref<engine::GameObject> EscapePoint;         // where a runner flees to

    // Run-time state.
    int destPoint = 0;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animator> Anim;
    float MoveTime = 0; // game seconds into the rhythm
    bool isOnRun = false;
    bool Dead = false;

    static bool Escape; // raised when a Patrol1 animal enters a "GameOver" volume

    void Cameraa();
    void GotoNextPoint();

    void onTriggerEnter(engine::Collider& other) override;

    static constexpr float kArrivalDistance = 0.5f;
    static constexpr float kRhythmDistance = 100;
    static constexpr float kWalkUntil = 10, kPauseUntil = 15, kRunUntil = 20; // seconds
    static constexpr float kWalkSpeed = 1, kRunSpeed = 4;
    static constexpr float kKillCameraDelay = 1.8f;

protected:
    void start() override;
    void update() override;

private:
    void trigger(const char* name);
};

} // namespace game

#pragma once
// A walker that loops over its waypoints at ground level: within 2 m of the current waypoint it
// moves on to the next (back to the first after the last), logging "criminal index" and the new
// index. Its destination is the waypoint of the start of the frame with its height set to 0.
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class NavMeshAgent;
}

namespace game {

class navemeshmanager : public engine::Behaviour {
public:
    navemeshmanager();

    std::vector<engine::Ref<engine::GameObject>> WayPonints; // scene-set
    engine::Ref<engine::NavMeshAgent> agent;
    int index = 0;

    static constexpr float kReachDistance = 2;

protected:
    void start() override;
    void update() override;

private:
    bool m_warned = false;
};

} // namespace game

/*
 * Steers a navigation agent round a list of waypoints. start() caches the agent, and each update()
 * picks the current waypoint, advances the index when the walker is close enough and sends the
 * agent to the waypoint picked.
 */
#include "game/animals/navemeshmanager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/Navigation.h"

namespace game {

navemeshmanager::navemeshmanager() = default;

void navemeshmanager::start() {
    // This is the clock of the whole game, so a slowed or stopped game runs at normal speed again
    // once this object starts.
    engine().clock().setTimeScale(1);
    agent = gameObject().getComponent<engine::NavMeshAgent>();
}

void navemeshmanager::update() {
    const int count = static_cast<int>(WayPonints.size());
    engine::NavMeshAgent* walker = agent.get();
    if (count == 0 || !walker) {
        if (!m_warned)
            engine::logWarning("navemeshmanager on '{}': {}", gameObject().path(),
                               count == 0 ? "no WayPonints; it stands still" : "no navigation agent");
        m_warned = true;
        return;
    }
    // The index is public and the list can change, so a value out of range restarts the loop at 0.
    if (index < 0 || index >= count) index = 0;
    engine::GameObject* waypoint = WayPonints[static_cast<size_t>(index)].get();
    if (!waypoint) {
        if (!m_warned)
            engine::logWarning("navemeshmanager on '{}': WayPonints[{}] is empty; skipped",
                               gameObject().path(), index);
        // One flag serves all the warnings here, so only the first problem met is logged.
        m_warned = true;
        index = (index + 1) % count;
        return;
    }
    const engine::Vec3 p = waypoint->transform().position();
    // The distance uses the waypoint's real height, not the 0 sent to the agent.
    if (glm::distance(transform().position(), p) <= kReachDistance) {
        index = (index + 1) % count;
        engine::logInfo("criminal index {}", index);
    }
    // The waypoint read at the start of the frame: a new one takes effect next frame.
    walker->setDestination(engine::Vec3{p.x, 0, p.z});
}

} // namespace game

/*
 * Gives patrolling animals their agent and their next destination, while the route index stays
 * with the caller and is updated through destPoint. One call sets at most one destination, so an
 * animal walks a whole route only if its owner keeps calling.
 */
#include "game/animals/RouteWalk.h"

#include "engine/core/Log.h"
#include "engine/nav/Navigation.h"

namespace game::animals {

engine::Ref<engine::NavMeshAgent> takeRouteAgent(engine::Behaviour& owner) {
    engine::NavMeshAgent* agent = owner.gameObject().getComponent<engine::NavMeshAgent>();
    if (agent)
        agent->setAutoBraking(false);
    else
        engine::logWarning("{} on '{}': no navigation agent; the animal stays where it is", owner.typeName(),
                           owner.gameObject().path());
    // May be null; goToNextPoint() accepts that and sets no destination.
    return agent;
}

void goToNextPoint(const engine::Behaviour& owner, const std::vector<engine::Ref<engine::GameObject>>& points,
                   int& destPoint, engine::NavMeshAgent* agent) {
    if (points.empty()) return;
    const int count = static_cast<int>(points.size());
    if (destPoint < 0 || destPoint >= count) destPoint = 0;
    engine::GameObject* point = points[static_cast<size_t>(destPoint)].get();
    if (!point)
        engine::logWarning("{} on '{}': points[{}] is empty; skipped", owner.typeName(), owner.gameObject().path(),
                           destPoint);
    else if (agent)
        agent->setDestination(point->transform().position());
    // Advances even past an empty point, so a gap cannot hold up the route; with 3 points, 2
    // becomes (2 + 1) % 3 = 0.
    destPoint = (destPoint + 1) % count;
}

} // namespace game::animals

#pragma once
// The route walking the patrolling animals share (Patrol, Patrol1): their agent, taken when they
// start, and the step to the next point of their route.
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class NavMeshAgent;
}

namespace game::animals {

// The navigation agent of `owner`'s object with auto-braking off, as a patrol starts; without one
// a warning names the animal, which then stays where it is.
engine::Ref<engine::NavMeshAgent> takeRouteAgent(engine::Behaviour& owner);

// Sends `agent` (when there is one) to points[destPoint] and moves destPoint on, wrapping at the
// end of the route; an index out of range starts over at 0, and an empty point is skipped with a
// warning. An empty route does nothing.
void goToNextPoint(const engine::Behaviour& owner, const std::vector<engine::Ref<engine::GameObject>>& points,
                   int& destPoint, engine::NavMeshAgent* agent);

} // namespace game::animals

#pragma once
// The one reset point of the game's process-wide state: the game state and every static flag,
// counter and instance slot that behaviours share across components and scenes. A static added
// anywhere in the game is added here too.
namespace game {

// The running level's counters and flags of the game state, as the level controller clears them
// when its scene is enabled: hit and kill counters, shot counter, target, and the stop and
// run-on-death flags. `IsFired`, `CurrentLevelNumber`, the allowance and the scope are not touched.
void resetLevelCounters();

// The level start proper (the level controller's start): the counters above, the play-started flag
// `ObjDone`, and every escape flag, since an escape belongs to the level it happened in.
void resetForLevelStart();

// Back to a fresh process: a new game state, and every static of the behaviours cleared (escape,
// fire and shot flags, zoom requests, the bullet's arrival, play-started and extra-bullet flags,
// the picker's choice, the instance slots). Tests call it between cases; the game never does.
void resetProcess();

} // namespace game

/*
 * Places both enemy groups from one delayed call: start() sets the timer, invoking() walks the two
 * lists, and placeAt() looks up one position and creates one copy there.
 */
#include "game/animals/EnemyInstentiator.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace game {

EnemyInstentiator::EnemyInstentiator() {
    // The timer finds its operation by this string, so it must match the one in invoke() and
    // cancelInvoke().
    registerOp("invoking", [this] { invoking(); });
}

void EnemyInstentiator::start() {
    invoke("invoking", kDelay);
}

void EnemyInstentiator::invoking() {
    if (!FollowEnemy.empty())
        for (size_t i = 0; i < FollowEnemy.size(); ++i)
            placeAt(FollowEnemy[0], i);
    // Positions restart at 0, so the first attacker shares level1Pos[0] with the first follower.
    for (size_t i = 0; i < AttackEnemy.size(); ++i)
        placeAt(AttackEnemy[i], i);
    cancelInvoke("invoking");
}

void EnemyInstentiator::placeAt(const std::string& prefab, size_t position) {
    // An index past the end and an empty reference both become null, so one error covers both.
    engine::GameObject* at = position < level1Pos.size() ? level1Pos[position].get() : nullptr;
    if (!at) {
        engine::logError(
            "EnemyInstentiator on '{}': level1Pos has no position {} ({} entries); \"{}\" not placed",
            gameObject().path(), position, level1Pos.size(), prefab);
        return;
    }
    engine::GameObject* parent = enemyParent.get();
    engine().instantiate(prefab, at->transform().position(), engine::Quat{1, 0, 0, 0},
                         parent ? &parent->transform() : nullptr);
}

void EnemyInstentiator::checkReferences(engine::ReferenceCheck& check) const {
    // The groups share positions, so the longer list decides: 3 and 5 entries need 5 positions,
    // not 8.
    const size_t needed = std::max(FollowEnemy.size(), AttackEnemy.size());
    check.require(*this, "level1Pos (one position per enemy)", level1Pos.size() >= needed);
}

} // namespace game

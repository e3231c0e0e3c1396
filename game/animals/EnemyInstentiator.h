#pragma once
// One second after it starts (named timer "invoking"), places two groups of animals under
// enemyParent: a copy of the first FollowEnemy template for each FollowEnemy entry, then a copy of
// each AttackEnemy template, both groups at level1Pos from its first position on. A position the
// list lacks is logged and its copy skipped.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class EnemyInstentiator : public engine::Behaviour {
public:
    EnemyInstentiator();

    std::vector<std::string> FollowEnemy; // prefabs; only the first is ever placed
    std::vector<std::string> AttackEnemy; // prefabs
    std::vector<engine::Ref<engine::GameObject>> level1Pos;
    engine::Ref<engine::GameObject> enemyParent;

    void invoking();

    static constexpr float kDelay = 1; // game seconds

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;

private:
    void placeAt(const std::string& prefab, size_t position);
};

} // namespace game

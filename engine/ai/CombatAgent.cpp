/*
 * Applies blows to an agent's hit points and reports them to listeners. damage() brings the hit
 * points, death flag, last blow and count up to date before it calls out, so a listener that
 * queries the agent sees the finished blow. A killing blow goes on to the death listeners and then
 * to the optional delayed destruction of the object.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/ai/Combat.h"
#include "engine/core/Log.h"

namespace engine {

CombatAgent::CombatAgent(CombatAgentDesc desc) : m_desc(desc) {
    if (m_desc.hitPoints < 1) {
        logWarning("combat agent: {} hit points is below the least of 1; using 1", m_desc.hitPoints);
        m_desc.hitPoints = 1;
    }
    m_hitPoints = m_desc.hitPoints;
}

Transform& CombatAgent::hitPointMarker() const {
    if (GameObject* marker = m_marker.get(); marker && !marker->isDestroyed()) return marker->transform();
    return transform();
}

void CombatAgent::damage(int amount, TargetType attackerType, Transform* attacker, float ragdollForce, bool critical) {
    if (m_dead) return;
    if (amount < 0) {
        if (!m_warnedNegative) {
            logWarning("combat agent on '{}': negative damage {} counts as 0", gameObject().path(), amount);
            m_warnedNegative = true;
        }
        amount = 0;
    }

    DamageEvent e;
    e.amount = amount;
    e.attackerType = attackerType;
    e.ragdollForce = std::isfinite(ragdollForce) ? ragdollForce : 0.0f;
    e.critical = critical;
    const Vec3 here = transform().position();
    e.attackerPosition = here;
    if (attacker) {
        e.attacker = &attacker->gameObject();
        e.attackerPosition = attacker->position();
        const Vec3 away = here - e.attackerPosition;
        const float length = glm::length(away);
        // Two objects at one point give no direction, so the impulse stays zero. With away = (3,
        // 0, 4), length 5 and force 400 the impulse is (240, 0, 320).
        if (length > 1e-6f) e.impulse = away / length * e.ragdollForce;
    }
    // 64-bit so that a huge blow on a small pool cannot wrap.
    const int64_t left = std::max<int64_t>(0, int64_t(m_hitPoints) - amount);
    m_hitPoints = int(left);
    e.hitPointsLeft = m_hitPoints;
    e.killed = m_hitPoints == 0;
    // Set before the listeners run: a damage() call from inside one then returns at the top, so
    // the death listeners cannot run twice.
    if (e.killed) m_dead = true;
    m_last = e;
    ++m_damageCount;

    // Copies: a listener may add listeners (they wait for the next blow) or deal more damage.
    const std::vector<Listener> onDamage = m_damageListeners;
    for (const Listener& l : onDamage) l(e);
    if (!e.killed) return;
    const std::vector<Listener> onDeath = m_deathListeners;
    for (const Listener& l : onDeath) l(e);
    // A delay of 0 counts as a request to destroy; a listener may have destroyed the object
    // already.
    if (m_desc.destroyAfterDeath >= 0 && !gameObject().isDestroyed())
        engine().destroy(gameObject(), m_desc.destroyAfterDeath);
}

void CombatAgent::addDamageListener(Listener listener) {
    if (listener) m_damageListeners.push_back(std::move(listener));
}

void CombatAgent::addDeathListener(Listener listener) {
    if (listener) m_deathListeners.push_back(std::move(listener));
}

} // namespace engine

/*
 * Keeps a list of rising texts for a drawer to read. show() appends at the back and drops from the
 * front when full, so the list stays oldest first; onPhase() moves the texts and removes expired
 * ones. A text copies its lifetime when shown, but rise speed is read each frame, so new settings
 * change the rise of live texts and not their duration.
 */
#include <algorithm>
#include <cmath>

#include "engine/ai/Combat.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr Color kNormal{1, 1, 1, 1};
constexpr Color kCritical{1, 0.85f, 0, 1};
constexpr Color kHealing{0.2f, 1, 0.2f, 1};
constexpr Color kPlayerHurt{1, 0.2f, 0.2f, 1};
} // namespace

FloatingCombatText::FloatingCombatText(Engine&) {}

void FloatingCombatText::setSettings(FloatingCombatTextSettings s) {
    if (!(s.lifetime > 0) || !std::isfinite(s.lifetime)) {
        logWarning("floating combat text: lifetime {} s must be above 0; using 1.2 s", s.lifetime);
        s.lifetime = 1.2f;
    }
    if (!std::isfinite(s.riseSpeed)) {
        logWarning("floating combat text: rise speed is not finite; using 1 m/s");
        s.riseSpeed = 1;
    }
    if (s.maxLive < 1) {
        logWarning("floating combat text: at most {} live texts is below 1; using 1", s.maxLive);
        s.maxLive = 1;
    }
    m_settings = s;
    // With 30 live texts and a new limit of 10, the first 20 go.
    if (int(m_live.size()) > m_settings.maxLive)
        m_live.erase(m_live.begin(), m_live.end() - m_settings.maxLive);
}

void FloatingCombatText::show(int amount, Vec3 worldPosition, bool critical, bool healing, bool playerTakingDamage) {
    if (!std::isfinite(worldPosition.x) || !std::isfinite(worldPosition.y) || !std::isfinite(worldPosition.z)) {
        logWarning("floating combat text: amount {} at a non-finite position is not shown", amount);
        return;
    }
    FloatingText t;
    t.amount = amount;
    t.text = healing ? fmt::format("+{}", amount) : fmt::format("{}", amount);
    t.position = worldPosition;
    // Healing wins over player damage, and that over critical: a critical hit on the player is
    // red, yet still drawn at scale 1.5.
    t.color = healing ? kHealing : playerTakingDamage ? kPlayerHurt : critical ? kCritical : kNormal;
    t.scale = critical ? 1.5f : 1.0f;
    t.critical = critical;
    t.healing = healing;
    t.playerTakingDamage = playerTakingDamage;
    t.remaining = m_settings.lifetime;
    t.lifetime = m_settings.lifetime;
    // One removal is enough, as setSettings() trims the list whenever the limit drops.
    if (int(m_live.size()) >= m_settings.maxLive) m_live.erase(m_live.begin());
    m_live.push_back(std::move(t));
    ++m_shown;
}

void FloatingCombatText::onPhase(FramePhase phase, float seconds) {
    // The Input phase opens each frame with the real frame time.
    if (phase != FramePhase::Input || m_live.empty()) return;
    for (FloatingText& t : m_live) {
        t.remaining -= seconds;
        t.position.y += m_settings.riseSpeed * seconds;
    }
    // The whole list is tested, because a lifetime shortened in between can make a newer text
    // expire before an older one.
    std::erase_if(m_live, [](const FloatingText& t) { return t.remaining <= 0; });
}

} // namespace engine

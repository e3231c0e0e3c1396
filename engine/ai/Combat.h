#pragma once
// Animals that fight back: a combat agent with hit points that takes damage and dies at zero, and
// the floating combat text that shows amounts over the world for a HUD drawer.
//
//   auto& agent = raptor.addComponent<engine::CombatAgent>(engine::CombatAgentDesc{.hitPoints = 500});
//   agent.setHitPointMarker(&headMarker);                         // where the numbers float from
//   agent.addDeathListener([&](const engine::DamageEvent&) { ... });
//   ...
//   auto& texts = engine.subsystem<engine::FloatingCombatText>();
//   texts.show(amount, agent.hitPointMarker().position(), false, false, false);
//   agent.damage(amount, engine::TargetType::Player, &rifle.transform(), 400, false);
//   for (const engine::FloatingText& t : texts.liveTexts()) draw(t);  // the HUD, every frame
//
// Game thread only. Damage is applied at once; listeners run inside damage().
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

// Who deals the damage.
enum class TargetType : uint8_t { Player, Ai, NonAi };

struct CombatAgentDesc {
    int hitPoints = 100;          // starting and greatest hit points. [Limit: >= 1]
    // Game seconds from death until the agent's object is destroyed; negative: never.
    float destroyAfterDeath = -1;
};

// One blow as the agent took it.
struct DamageEvent {
    int amount = 0;                     // hit points taken, after clamping to >= 0
    TargetType attackerType = TargetType::Player;
    Ref<GameObject> attacker{};         // the attacker's object; empty when none was given
    Vec3 attackerPosition{0};           // where the attacker stood (the agent's position without one)
    float ragdollForce = 0;             // newtons-seconds of the impulse a ragdoll takes on death
    // The impulse: from the attacker towards the agent, of length ragdollForce (zero without an
    // attacker or when both stand at the same point).
    Vec3 impulse{0};
    bool critical = false;
    int hitPointsLeft = 0;
    bool killed = false;                // this blow took the last hit points
};

class CombatAgent final : public Component {
public:
    using Listener = std::function<void(const DamageEvent&)>;

    explicit CombatAgent(CombatAgentDesc desc = {});

    int hitPoints() const { return m_hitPoints; }
    int maxHitPoints() const { return m_desc.hitPoints; }
    bool isDead() const { return m_dead; }

    // The anchor of the floating combat text: the marker object's transform, or the agent's own
    // transform while no marker is set (or the marker is gone).
    Transform& hitPointMarker() const;
    void setHitPointMarker(GameObject* marker) { m_marker = marker; }

    // Takes `amount` hit points (negative amounts count as 0, with a warning). At zero the agent
    // dies: the death listeners run once, and a dead agent ignores further damage. `attacker` may
    // be null.
    void damage(int amount, TargetType attackerType, Transform* attacker, float ragdollForce, bool critical);

    // Listeners run in the order added, after the hit points changed; the damage listeners first,
    // then (on the killing blow) the death listeners. Listeners added while one runs wait for the
    // next blow.
    void addDamageListener(Listener listener);
    void addDeathListener(Listener listener);

    // The last blow taken (nullopt before the first), and how many blows were taken (ignored ones
    // on a dead agent do not count).
    const std::optional<DamageEvent>& lastDamage() const { return m_last; }
    int damageCount() const { return m_damageCount; }

private:
    CombatAgentDesc m_desc;
    int m_hitPoints;
    bool m_dead = false;
    bool m_warnedNegative = false;
    int m_damageCount = 0;
    Ref<GameObject> m_marker;
    std::optional<DamageEvent> m_last;
    std::vector<Listener> m_damageListeners;
    std::vector<Listener> m_deathListeners;
};

// ---------------------------------------------------------------------------------------------
// Floating combat text

struct FloatingCombatTextSettings {
    float lifetime = 1.2f;  // real seconds a text stays. [Limit: > 0]
    float riseSpeed = 1.0f; // metres per real second the text drifts upwards
    int maxLive = 64;       // the oldest text makes room beyond this. [Limit: >= 1]
};

struct FloatingText {
    int amount = 0;
    std::string text{};     // the amount in decimal, "+" in front when healing
    Vec3 position{0};       // world position now (rises over its life)
    Color color{1, 1, 1, 1};
    float scale = 1;        // 1.5 for critical hits
    bool critical = false;
    bool healing = false;
    bool playerTakingDamage = false;
    float remaining = 0;    // real seconds left
    float lifetime = 0;     // real seconds it was given
};

// Keeps the live texts. They age on the real clock (so they float on while the game clock is
// stopped), at the start of each frame, so a text shown during a frame is drawn that frame with its
// whole lifetime left. A scene change clears them.
class FloatingCombatText final : public Subsystem {
public:
    explicit FloatingCombatText(Engine& engine);

    const FloatingCombatTextSettings& settings() const { return m_settings; }
    // Out-of-range values are fixed up with a warning.
    void setSettings(FloatingCombatTextSettings settings);

    // Shows `amount` at `worldPosition`. Colours: healing green, the player taking damage red,
    // critical yellow, otherwise white. A non-finite position is logged and nothing is shown.
    void show(int amount, Vec3 worldPosition, bool critical, bool healing, bool playerTakingDamage);

    // The live texts, oldest first. Valid until the next show() or frame.
    const std::vector<FloatingText>& liveTexts() const { return m_live; }
    // Texts shown since the engine started (for tests and statistics).
    int shownCount() const { return m_shown; }
    void clear() { m_live.clear(); }

    void onPhase(FramePhase phase, float seconds) override;
    void onSceneActivated(Scene&) override { clear(); }

private:
    FloatingCombatTextSettings m_settings;
    std::vector<FloatingText> m_live;
    int m_shown = 0;
};

} // namespace engine

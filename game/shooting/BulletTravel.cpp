/*
 * Moves the bullet forward and runs down its life each frame, while the fixed step measures how
 * far it is from its start. ActionCamera reads these values to choose steps and to end the
 * sequence; in turn, a contact handled here calls its ResetValue.
 */
#include "game/shooting/BulletTravel.h"

#include "engine/core/Engine.h"
#include "game/shooting/ActionCamera.h"
#include "game/state/GameManager.h"

namespace game {

void BulletTravel::start() { Startingpoint = transform().position(); }

void BulletTravel::update() {
    const float dt = engine().clock().deltaTime();
    transform().setPosition(transform().position() + transform().forward() * (BulletSpeed * dt));
    DestroyTime -= dt;
}

// Straight-line distance from the start point, not the length of the path flown.
void BulletTravel::fixedUpdate() { Distance = glm::distance(transform().position(), Startingpoint); }

void BulletTravel::onCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other) return;
    const std::string& tag = other->tag();
    // A tag that merely contains the word counts, so "Opponent2" matches, while "Enemy" must match
    // exactly.
    const bool opponent = tag.find("Opponent") != std::string::npos;

    if (tag == "Enemy" || opponent) {
        engine().clock().setTimeScale(DestroyTimeScale);
        BulletSpeed = 0;
        isLastPartActive = true;
        GameManager& state = GameManager::Instance();
        if (opponent)
            state.isOpponentDie = true;
        else
            ++state.DeerDied;
        state.IsHitted = true;
        if (!collision.contacts.empty() && !BloodPAaarticles.empty()) {
            const engine::ContactPoint& contact = collision.contacts.front();
            // Turns the effect's up axis onto the contact normal, so that it follows the slope of
            // the surface hit.
            engine().instantiate(BloodPAaarticles, contact.point, glm::rotation(engine::kUp, contact.normal));
        }
        if (ActionCamera* camera = engine().findObjectOfType<ActionCamera>()) camera->ResetValue();
        gameObject().setActive(false);
    }
    if (DestroyOnHit && (tag.find("Finish") != std::string::npos || other->name() == "Terrain")) {
        BulletSpeed = 0;
        if (ActionCamera* camera = engine().findObjectOfType<ActionCamera>()) camera->ResetValue();
    }
}

} // namespace game

/*
 * Switches one control button on or off from trigger events, letting the entering or leaving
 * collider's tag decide.
 */
#include "game/driving/controleHnadler.h"

#include "engine/physics/Physics.h"

namespace game {

namespace {
// The match is case-sensitive and may start anywhere in the tag; an empty tag never matches.
bool isPlayer(const engine::Collider& c) { return c.gameObject().tag().find("Player") != std::string::npos; }
} // namespace

void controleHnadler::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "ControleButton", ControleButton);
}

void controleHnadler::onTriggerEnter(engine::Collider& other) {
    if (isPlayer(other) && ControleButton) ControleButton->setActive(true);
}

void controleHnadler::onTriggerExit(engine::Collider& other) {
    if (isPlayer(other) && ControleButton) ControleButton->setActive(false);
}

} // namespace game

/*
 * Reads the car's speed, torque and steering each frame and turns them into engine sound, skid
 * sound and the speed text. It changes nothing on the car. The skid state is worked out afresh
 * each frame, before the skid source is started or stopped from it.
 */
#include "game/driving/PickupFeedback.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "game/driving/car.h"

namespace game {

void PickupFeedback::checkReferences(engine::ReferenceCheck& check) const { check.require(*this, "vehicle", vehicle); }

float PickupFeedback::enginePitch(float kmh, float throttle) {
    // At 55 km/h and full throttle this is 0.6 + 1 + 0.15 = 1.75; without throttle the cap of 2.6
    // is reached at 110 km/h.
    return std::clamp(0.6f + kmh / 55.0f + 0.15f * std::abs(throttle), engine::AudioSource::kMinPitch, 2.6f);
}

void PickupFeedback::update() {
    car* v = vehicle.get();
    const bool running = v && v->isActiveAndEnabled();
    if (engine::AudioSource* e = engineSound.get()) {
        if (running) {
            // car::control takes the drag off the torque when moving forwards, so adding it back
            // recovers the pedal position.
            const float throttle = v->maxTorque > 0 ? std::clamp((v->torque + v->Fdrag) / v->maxTorque, -1.0f, 1.0f) : 0.0f;
            e->setPitch(enginePitch(v->speed, throttle));
            e->setVolume(std::clamp(0.35f + v->speed / 140.0f + 0.25f * std::abs(throttle), 0.0f, 1.0f));
            if (!e->isPlaying()) e->play();
        } else if (e->isPlaying()) {
            e->stop();
        }
    }
    m_skidding = false;
    if (running) {
        // The lock the steering allows at this speed; past 60% of it at speed, the tyres give.
        const float factor = v->lowestSpeedAtSteer > 0 ? std::clamp(v->speed / 3.6f / v->lowestSpeedAtSteer, 0.0f, 1.0f) : 1.0f;
        const float lock = std::abs(v->lowSpeedSteerAngle + (v->highSpeedSteerAngle - v->lowSpeedSteerAngle) * factor);
        // With a lock of 30 degrees at this speed, a front wheel angle above 18 counts as hard.
        const bool hardTurn = v->speed > skidTurnSpeed && lock > 0 && std::abs(v->frontSteerAngle()) > 0.6f * lock;
        m_skidding = (v->braked && v->speed > skidBrakeSpeed) || hardTurn;
    }
    if (engine::AudioSource* s = skidSound.get()) {
        if (m_skidding) {
            s->setVolume(std::clamp(v->speed / 60.0f, 0.2f, 1.0f));
            if (!s->isPlaying()) s->play();
        } else if (s->isPlaying()) {
            s->stop();
        }
    }
    if (engine::Label* text = speedText.get(); text && v) text->setText(fmt::format("{} km/h", static_cast<int>(std::lround(v->speed))));
}

void PickupFeedback::onDisable() {
    if (engine::AudioSource* e = engineSound.get()) e->stop();
    if (engine::AudioSource* s = skidSound.get()) s->stop();
    m_skidding = false;
}

} // namespace game

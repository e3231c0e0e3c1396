#pragma once
// A small procedural animal for the animation tests: Deer / Body / Neck / Head, and four legs
// under Body, all at distinct rest poses.
#include <cmath>

#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"

namespace anim_test {

constexpr float kFrame = 0.125f; // exact in binary: sums of frames are exact

struct Model {
    engine::GameObject* root;
    engine::GameObject* body;
    engine::GameObject* neck;
    engine::GameObject* head;
    engine::GameObject* legs[4];
};

inline Model buildModel(engine::Engine& engine, const char* name = "Deer") {
    engine::Scene& scene = engine.activeScene();
    Model m{};
    m.root = &scene.createObject(name);
    m.body = &scene.createObject("Body", &m.root->transform());
    m.body->transform().setLocalPosition({0, 1, 0});
    m.neck = &scene.createObject("Neck", &m.body->transform());
    m.neck->transform().setLocalPosition({0, 0.3f, 0.6f});
    m.head = &scene.createObject("Head", &m.neck->transform());
    m.head->transform().setLocalPosition({0, 0.4f, 0.2f});
    const char* legNames[4] = {"LegFL", "LegFR", "LegBL", "LegBR"};
    for (int i = 0; i < 4; ++i) {
        m.legs[i] = &scene.createObject(legNames[i], &m.body->transform());
        m.legs[i]->transform().setLocalPosition({i % 2 ? 0.2f : -0.2f, -0.2f, i < 2 ? 0.5f : -0.5f});
    }
    return m;
}

// A clip holding one part's local x position constant (position y, z stay 0).
inline engine::ClipPtr constantX(const char* name, const char* path, float x, engine::WrapMode mode = engine::WrapMode::Loop) {
    auto clip = engine::AnimationClip::create({.name = name, .length = 1, .wrapMode = mode});
    clip->positionKey(path, 0, {x, 0, 0});
    return clip;
}

// A clip moving one part's local x from 0 to `to` over `length` seconds.
inline engine::ClipPtr rampX(const char* name, const char* path, float length, float to, engine::WrapMode mode) {
    auto clip = engine::AnimationClip::create({.name = name, .length = length, .wrapMode = mode});
    clip->positionKey(path, 0, {0, 0, 0}).positionKey(path, length, {to, 0, 0});
    return clip;
}

// Angle in degrees between two rotations.
inline float angleBetween(engine::Quat a, engine::Quat b) {
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2 * std::acos(d));
}

} // namespace anim_test

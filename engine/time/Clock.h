#pragma once
// The clocks of one engine: real (unscaled) time and game time (real time x time scale), and the
// fixed step with its accumulator.
#include <cstdint>

namespace engine {

class Clock {
public:
    static constexpr float kMaxFrameTime = 1.0f / 3.0f; // real frame time is clamped to this
    static constexpr float kFixedStep = 0.02f;          // game seconds per fixed step
    static constexpr int kMaxFixedStepsPerFrame = 50;   // catch-up cap; the rest is dropped

    // Game clock multiplier: 1 in play, 0 when paused. Negative values count as 0.
    float timeScale() const { return m_timeScale; }
    void setTimeScale(float scale);

    // Game seconds of this frame (or kFixedStep inside fixedUpdate).
    float deltaTime() const { return m_inFixedStep ? kFixedStep : m_deltaTime; }
    // Real seconds of this frame, clamped to kMaxFrameTime.
    float unscaledDeltaTime() const { return m_realDeltaTime; }
    float fixedDeltaTime() const { return kFixedStep; }
    // Seconds since the engine started, on each clock.
    double time() const { return m_time; }
    double realTime() const { return m_realTime; }
    uint64_t frameCount() const { return m_frameCount; }
    bool inFixedStep() const { return m_inFixedStep; }

    // Engine internals: begin a frame of `realSeconds`; returns the number of fixed steps due.
    int beginFrame(float realSeconds);
    void setInFixedStep(bool inside) { m_inFixedStep = inside; }

private:
    float m_timeScale = 1;
    float m_deltaTime = 0;
    float m_realDeltaTime = 0;
    double m_time = 0;
    double m_realTime = 0;
    double m_fixedAccumulator = 0;
    uint64_t m_frameCount = 0;
    bool m_inFixedStep = false;
};

} // namespace engine

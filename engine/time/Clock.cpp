#include "engine/time/Clock.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Clock::setTimeScale(float scale) { m_timeScale = std::max(0.0f, scale); }

int Clock::beginFrame(float realSeconds) {
    const float r = std::clamp(realSeconds, 0.0f, kMaxFrameTime);
    m_realDeltaTime = r;
    m_realTime += r;
    m_deltaTime = r * m_timeScale;
    m_time += m_deltaTime;
    ++m_frameCount;

    m_fixedAccumulator += m_deltaTime;
    // The small slack keeps 0.02 + 0.02 + ... from missing a step to rounding.
    int steps = static_cast<int>(std::floor((m_fixedAccumulator + 1e-9) / kFixedStep));
    if (steps > kMaxFixedStepsPerFrame) {
        m_fixedAccumulator = 0; // catching up further would only fall further behind
        return kMaxFixedStepsPerFrame;
    }
    m_fixedAccumulator = std::max(0.0, m_fixedAccumulator - steps * static_cast<double>(kFixedStep));
    return steps;
}

} // namespace engine

/*
 * Checks toast requests in the shared base class, then hands them to present(); LocalToast keeps a
 * single message there and counts it down in update().
 */
#include "engine/services/Toast.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/time/Clock.h"

namespace engine {
namespace {
// Remaining times at or below this count as run out (frame times summed in floating point).
constexpr float kTimeTolerance = 1e-5f;
} // namespace

void ToastService::show(std::string_view text, float seconds) {
    if (text.empty()) {
        logWarning("toast ({}): an empty message was not shown", name());
        return;
    }
    // Written as a negated comparison so that NaN is caught too; seconds <= 0 would let it
    // through.
    if (!(seconds > 0) || std::isinf(seconds)) {
        logWarning("toast ({}): '{}' asked for {} s; showing it for {} s", name(), text, seconds, kToastShortSeconds);
        seconds = kToastShortSeconds;
    }
    present(text, seconds);
}

void ToastService::show(std::string_view text, ToastLength length) {
    show(text, length == ToastLength::Long ? kToastLongSeconds : kToastShortSeconds);
}

void LocalToast::present(std::string_view text, float seconds) {
    logInfo("toast: {}", text);
    m_current = ToastMessage{.text = std::string(text), .seconds = seconds, .remaining = seconds};
    ++m_shown;
    if (m_desc.clock) m_shownFrame = m_desc.clock->frameCount();
}

void LocalToast::update(float realSeconds) {
    // A NaN step would make the remaining time NaN, which never compares as run out, so the
    // message would stay up. A negative step would lengthen it.
    if (!m_current || std::isnan(realSeconds) || realSeconds < 0) return;
    // A message shown in frame 10 is not shortened by frame 10's update; frame 11 takes the first
    // step off it.
    if (m_desc.clock && m_desc.clock->frameCount() == m_shownFrame) return;
    m_current->remaining -= realSeconds;
    if (m_current->remaining <= kTimeTolerance) m_current.reset();
}

} // namespace engine

/*
 * Counts the last whole number of a source label's text up from 0 whenever that text changes, and
 * shows the result on the label beside this component. update() compares the source with m_seen,
 * restarts m_elapsed on a difference and passes the eased progress to partway(), whose result
 * show() writes out.
 */
#include "engine/ui/CountUp.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

CountUp::CountUp(CountUpDesc desc) : m_desc(std::move(desc)) {
    if (!(m_desc.seconds > 0) || !std::isfinite(m_desc.seconds)) {
        logWarning("CountUp: {} seconds is not a duration; counting over 1 s", m_desc.seconds);
        m_desc.seconds = 1;
    }
    // Starts as finished, so the text found in awake() shows at once without a count.
    m_elapsed = m_desc.seconds;
}

std::string CountUp::partway(const std::string& text, float t) {
    size_t end = text.size();
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(text[end - 1]))) --end;
    if (end == 0) return text;
    size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(text[begin - 1]))) --begin;
    // Nine digits fit even a 32-bit long, so std::stol below cannot overflow.
    if (end - begin > 9) return text; // too long to be a count
    const long value = std::stol(text.substr(begin, end - begin));
    // "Wave 3: 250" at t 0.5 becomes "Wave 3: 125"; the 3 stays.
    const long now = std::lround(double(value) * double(std::clamp(t, 0.0f, 1.0f)));
    return text.substr(0, begin) + std::to_string(now) + text.substr(end);
}

void CountUp::awake() {
    if (Label* source = m_desc.source.get()) {
        source->setEnabled(false);
        m_seen = source->text();
    } else {
        logError("CountUp on {}: no label to count", gameObject().path());
    }
    m_shown = m_seen;
    show();
}

void CountUp::update() {
    Label* source = m_desc.source.get();
    if (!source) return;
    if (source->text() != m_seen) {
        m_seen = source->text();
        m_elapsed = 0;
    } else if (m_elapsed < m_desc.seconds) {
        m_elapsed += engine().clock().unscaledDeltaTime();
    }
    // Eased out: quick at first, settling on the value.
    const float t = std::min(m_elapsed / m_desc.seconds, 1.0f);
    // Halfway, t 0.5 eases to 0.75, so 200 shows as 150. The end uses m_seen itself, keeping
    // leading zeros that partway() would drop.
    m_shown = t >= 1 ? m_seen : partway(m_seen, 1 - (1 - t) * (1 - t));
    show();
}

void CountUp::show() {
    if (Label* own = gameObject().getComponent<Label>(); own && own->text() != m_shown) own->setText(m_shown);
}

} // namespace engine

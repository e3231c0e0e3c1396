/*
 * Keeps the chosen graphics level as an index into a list of names and tells listeners when that
 * index changes. The constructor guarantees a list with at least one name and a starting index
 * inside it; setLevel clamps later requests, so m_level can index the names without a check.
 */
#include "engine/services/Quality.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

QualitySettings::QualitySettings(QualityDesc desc) : m_desc(std::move(desc)) {
    if (m_desc.names.empty()) {
        logWarning("quality: no levels given; using the one level \"Default\"");
        m_desc.names = {"Default"};
    }
    // Must follow the empty-list fallback: with no names this would be -1, and std::clamp needs
    // its lower bound not to exceed its upper one.
    const int last = levelCount() - 1;
    if (m_desc.initialLevel < 0 || m_desc.initialLevel > last) {
        logWarning("quality: initial level {} is outside 0..{}; using {}", m_desc.initialLevel, last,
                   std::clamp(m_desc.initialLevel, 0, last));
    }
    m_level = std::clamp(m_desc.initialLevel, 0, last);
}

std::string_view QualitySettings::levelName(int level) const {
    if (level < 0 || level >= levelCount()) return {};
    return m_desc.names[static_cast<size_t>(level)];
}

int QualitySettings::levelFromName(std::string_view name) const {
    for (int i = 0; i < levelCount(); ++i)
        if (m_desc.names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

void QualitySettings::setLevel(int level) {
    const int last = levelCount() - 1;
    if (level < 0 || level > last) {
        logWarning("quality: level {} is outside 0..{}; using {}", level, last, std::clamp(level, 0, last));
        level = std::clamp(level, 0, last);
    }
    if (level == m_level) return;
    const int previous = m_level;
    m_level = level;
    logInfo("quality: {} ({})", levelName(level), level);
    // Walks a copy: a listener may add or remove listeners.
    const auto listeners = m_listeners;
    // m_level is already the new value here, so a listener that calls level() agrees with its
    // argument. A listener removed during the walk is still called this round; one added waits for
    // the next change.
    for (auto& [id, listener] : listeners) listener(level, previous);
}

ServiceListenerId QualitySettings::addChangeListener(ChangeListener listener) {
    if (!listener) {
        logWarning("quality: an empty change listener was not added");
        return 0;
    }
    // Ids count up from 1, which leaves 0 free to report a refused listener.
    m_listeners.emplace_back(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void QualitySettings::removeChangeListener(ServiceListenerId id) {
    std::erase_if(m_listeners, [&](auto& entry) { return entry.first == id; });
}

} // namespace engine

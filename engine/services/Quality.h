#pragma once
// Quality levels: an index into the list of graphics presets (0 Low, 1 Medium, 2 High by default).
// The renderer listens for changes; game code sets the level (the settings dialog does so every
// frame, so listeners hear only real changes).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/ServiceTypes.h"

namespace engine {

struct QualityDesc {
    std::vector<std::string> names{"Low", "Medium", "High"}; // at least one level
    int initialLevel = 2;                                     // 0..names.size()-1
};

class QualitySettings {
public:
    explicit QualitySettings(QualityDesc desc = {});
    QualitySettings(const QualitySettings&) = delete;
    QualitySettings& operator=(const QualitySettings&) = delete;

    int level() const { return m_level; }
    int levelCount() const { return static_cast<int>(m_desc.names.size()); }
    std::string_view levelName(int level) const; // "" outside the range
    int levelFromName(std::string_view name) const; // -1 when unknown
    // A level outside 0..levelCount()-1 is clamped into it, with a log line. Listeners are called
    // (in the order added) only when the level actually changes.
    void setLevel(int level);

    using ChangeListener = std::function<void(int level, int previous)>;
    ServiceListenerId addChangeListener(ChangeListener listener);
    void removeChangeListener(ServiceListenerId id);

private:
    QualityDesc m_desc;
    int m_level = 0;
    std::vector<std::pair<ServiceListenerId, ChangeListener>> m_listeners;
    ServiceListenerId m_nextListener = 1;
};

} // namespace engine

#pragma once
// Captures engine log lines for the life of the object.
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace testing_support {

class LogCapture {
public:
    LogCapture() {
        m_previous = engine::setLogSink([this](engine::LogLevel level, std::string_view text) {
            lines.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { engine::setLogSink(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;

    bool contains(std::string_view fragment) const {
        for (const Line& l : lines)
            if (l.text.find(fragment) != std::string::npos) return true;
        return false;
    }
    // Warning and error lines that contain `fragment` (information lines are not counted).
    int count(std::string_view fragment) const {
        int n = 0;
        for (const Line& l : lines) n += l.level != engine::LogLevel::Info && l.text.find(fragment) != std::string::npos;
        return n;
    }
    // The warning and error lines, in order.
    std::vector<std::string> problems() const {
        std::vector<std::string> out;
        for (const Line& l : lines)
            if (l.level != engine::LogLevel::Info) out.push_back(l.text);
        return out;
    }
    int errorCount() const {
        int n = 0;
        for (const Line& l : lines) n += l.level == engine::LogLevel::Error;
        return n;
    }

private:
    engine::LogSink m_previous;
};

} // namespace testing_support

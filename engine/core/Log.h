#pragma once
// The engine's log: one line per call, with a level. Tests capture lines through a sink.
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Receives every line. The default sink writes to stderr. Returns the previous sink.
using LogSink = std::function<void(LogLevel, std::string_view)>;
LogSink setLogSink(LogSink sink);

void logLine(LogLevel level, std::string_view text);

template <class... Args> void logInfo(fmt::format_string<Args...> f, Args&&... args) {
    logLine(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args> void logWarning(fmt::format_string<Args...> f, Args&&... args) {
    logLine(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args> void logError(fmt::format_string<Args...> f, Args&&... args) {
    logLine(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

} // namespace engine

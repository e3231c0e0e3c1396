/*
 * Sends each line to one replaceable process-wide sink, which starts as the stderr writer.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {
void defaultSink(LogLevel level, std::string_view text) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}
LogSink& sink() {
    static LogSink s = defaultSink;
    return s;
}
} // namespace

LogSink setLogSink(LogSink newSink) {
    LogSink old = std::move(sink());
    // An empty sink brings back the default, so logLine has a function to call. This assignment
    // also refills the moved-from sink.
    sink() = newSink ? std::move(newSink) : LogSink(defaultSink);
    return old;
}

void logLine(LogLevel level, std::string_view text) { sink()(level, text); }

} // namespace engine

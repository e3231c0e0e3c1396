/*
 * Turns each level event into one escaped, tab-separated line and appends it to a log file,
 * opening and closing that file every time. levelEvent() builds the line from the timestamp
 * callback and analyticsFields(), then hands it to write(), which reports failure through a return
 * value and a reason text. The outcome drives two counters and a flag that keeps a run of failures
 * down to one log entry.
 */
#include "engine/services/Analytics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {
namespace {
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        // Plain char may be signed, so a UTF-8 byte such as 0xC3 would compare as -61 and be
        // escaped as a control character; the unsigned copy lets it through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        // Escaping the backslash itself keeps a literal backslash followed by t distinct from an
        // escaped tab.
        case '\\': out += "\\\\"; break;
        default:
            if (byte < 0x20 || byte == 0x7f)
                out += fmt::format("\\x{:02x}", byte);
            else
                out += c;
        }
    }
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}
} // namespace

std::string analyticsFields(std::string_view group, std::string_view detail) {
    std::string out;
    out.reserve(group.size() + detail.size() + 1);
    appendEscaped(out, group);
    out += '\t';
    appendEscaped(out, detail);
    return out;
}

FileAnalytics::FileAnalytics(FileAnalyticsDesc desc) : m_desc(std::move(desc)) {
    if (!m_desc.timestamp) m_desc.timestamp = utcNow;
    if (m_desc.fileName.empty()) {
        logWarning("analytics: no file name given; using analytics.log");
        m_desc.fileName = "analytics.log";
    }
}

bool FileAnalytics::write(const std::string& line, std::string& error) {
    if (m_desc.folder.empty()) {
        error = "no data folder is set";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_desc.folder, ec);
    if (ec) {
        error = fmt::format("cannot create the folder: {}", ec.message());
        return false;
    }
    const std::filesystem::path path = filePath();
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        error = fmt::format("cannot open the file: {}", std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // Saved before fclose(), which may overwrite errno and hide why the write failed.
    const int writeErrno = errno;
    // fwrite() may only have filled the stream's buffer, so an error such as a full disk can first
    // show up here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = fmt::format("cannot write the file: {}", std::strerror(written ? errno : writeErrno));
        return false;
    }
    return true;
}

void FileAnalytics::levelEvent(std::string_view group, std::string_view detail) {
    std::string line = m_desc.timestamp();
    line += '\t';
    line += analyticsFields(group, detail);
    line += '\n';
    std::string error;
    if (write(line, error)) {
        ++m_written;
        m_failing = false;
        return;
    }
    ++m_failed;
    if (!m_failing)
        logError("analytics: event '{}' '{}' not written to {}: {} (further failures are not logged)", group, detail,
                 filePath().string(), error);
    m_failing = true;
}

} // namespace engine

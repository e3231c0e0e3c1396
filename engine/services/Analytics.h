#pragma once
// The analytics service: one level event of two texts, a group and a detail
// ("Start_L_", "12"; "MainMenu", "_Play").
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class AnalyticsService {
public:
    AnalyticsService() = default;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;
    virtual ~AnalyticsService() = default;
    virtual std::string_view name() const = 0;
    // Reports one event; returns at once. A report that cannot be made is logged and dropped.
    virtual void levelEvent(std::string_view group, std::string_view detail) = 0;
};

struct FileAnalyticsDesc {
    std::filesystem::path folder{};          // the app's data folder; created when missing
    std::string fileName = "analytics.log";
    // The first field of each line. Default: UTC wall-clock time, "2024-05-01T12:00:00Z".
    std::function<std::string()> timestamp{};
};

// Appends each event as one line "<timestamp>\t<group>\t<detail>\n" to folder/fileName, opening
// and closing the file per event so every line is on disk when levelEvent returns. Tabs, line
// breaks, other control characters and backslashes in the texts are escaped (\t, \n, \r, \\,
// \xHH), so one event is always one line. When the folder cannot be made or the file cannot be
// written, the first failure is logged with the path and the reason, later ones are counted
// quietly (until a write succeeds again), and the game goes on.
class FileAnalytics final : public AnalyticsService {
public:
    explicit FileAnalytics(FileAnalyticsDesc desc);
    std::string_view name() const override { return "file"; }
    void levelEvent(std::string_view group, std::string_view detail) override;

    std::filesystem::path filePath() const { return m_desc.folder / m_desc.fileName; }
    int writtenCount() const { return m_written; }
    int failedCount() const { return m_failed; }

private:
    bool write(const std::string& line, std::string& error);
    FileAnalyticsDesc m_desc;
    int m_written = 0;
    int m_failed = 0;
    bool m_failing = false;
};

// The line written for one event (without the timestamp field and the line break).
std::string analyticsFields(std::string_view group, std::string_view detail);

} // namespace engine

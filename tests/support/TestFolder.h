#pragma once
// A folder under the system's temporary folder that belongs to one test in one process.
// ctest runs many test processes at once (and several builds may share /tmp), so the name
// carries the process id and the full test name, parameters included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testing_support {

inline std::filesystem::path testFolder(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "-" + std::to_string(::getpid());
    if (info) name += std::string("-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
        if (c == '/' || c == ' ') c = '_';
    return std::filesystem::temp_directory_path() / name;
}

// Removes a test's folder; never throws from a tear-down.
inline void removeTestFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A test's own folder (testFolder), made empty at once and removed with everything in it when the
// object goes, also when the test stops early on a failed assertion.
class ScopedTestFolder {
public:
    explicit ScopedTestFolder(const std::string& prefix) : m_path(testFolder(prefix)) {
        removeTestFolder(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScopedTestFolder() { removeTestFolder(m_path); }
    ScopedTestFolder(const ScopedTestFolder&) = delete;
    ScopedTestFolder& operator=(const ScopedTestFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace testing_support

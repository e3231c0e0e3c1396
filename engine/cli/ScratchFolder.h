#pragma once
// A program run's scratch folder under the system's temporary folder, named after the program and
// its process id, removed however the run ends. Make it before the engine that writes into it, so
// that it goes after the engine: an engine still writes its files while it shuts down.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace engine::cli {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()))) {
        std::error_code ec;
        std::filesystem::create_directories(path_, ec);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace engine::cli

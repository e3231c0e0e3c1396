/*
 * Reads data files through one process-wide reader that can be swapped at run time. Each call
 * copies the installed reader under a mutex and runs the copy after the lock is released, so a
 * slow read does not hold up other threads. Where a callback is empty, the file system is used
 * instead, and its failures come back as error text.
 */
#include "engine/core/Files.h"

#include <fmt/format.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace engine {

namespace {
std::mutex& readerMutex() {
    static std::mutex m;
    return m;
}
FileReader& installedReader() {
    static FileReader reader;
    return reader;
}
FileReader currentReader() {
    std::lock_guard lock(readerMutex());
    return installedReader();
}
} // namespace

FileRead readFromFileSystem(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (!fs::exists(status)) return {std::nullopt, fmt::format("{}: cannot be read (no such file)", file.string())};
    if (!fs::is_regular_file(status))
        return {std::nullopt, fmt::format("{}: cannot be read (it is not a file)", file.string())};
    const auto size = fs::file_size(file, ec);
    if (ec) return {std::nullopt, fmt::format("{}: cannot be read ({})", file.string(), ec.message())};
    if (size > maxBytes)
        return {std::nullopt, fmt::format("{}: cannot be read ({} bytes is more than it may hold, {})", file.string(),
                                          size, maxBytes)};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Only `in` is tested: inserting an empty file sets failbit on `text`, not on `in`, so an
    // empty file counts as read and gives an empty string.
    if (!in || in.bad()) return {std::nullopt, fmt::format("{}: cannot be read", file.string())};
    std::string bytes = std::move(text).str();
    // The file may have grown between the size check and the read.
    if (bytes.size() > maxBytes)
        return {std::nullopt, fmt::format("{}: cannot be read (more than it may hold, {} bytes)", file.string(), maxBytes)};
    return {std::move(bytes), {}};
}

FileRead readWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    const FileReader reader = currentReader();
    return reader.read ? reader.read(file, maxBytes) : readFromFileSystem(file, maxBytes);
}

bool isReadableFile(const std::filesystem::path& file) {
    const FileReader reader = currentReader();
    if (reader.exists) return reader.exists(file);
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

// `read` and `exists` fall back separately, so set both or neither if they are to look in the same
// place. Calls already under way finish with the copy they took.
void setFileReader(FileReader reader) {
    std::lock_guard lock(readerMutex());
    installedReader() = std::move(reader);
}

} // namespace engine

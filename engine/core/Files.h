#pragma once
// Reading whole data files: the game's tables and texts. On the desktop they come from the file
// system; on a phone they sit in the app's package, where only the platform can open them, so
// the platform may install a reader of its own (engine/platform/Storage.h: SDL's file streams,
// which open a phone's packaged assets by their relative path). Everything that reads the game's
// data goes through here.
//
//   auto read = engine::readWholeFile(folder / "levels.toml", 4 << 20);
//   if (!read) logError("{}", read.error);   // "<file>: cannot be read (why)"
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

struct FileRead {
    std::optional<std::string> bytes{}; // the whole file
    std::string error{};                // set when bytes is empty: "<file>: cannot be read (why)"
    explicit operator bool() const { return bytes.has_value(); }
};

// Reads `file` whole. A missing file, a folder, a file larger than `maxBytes` (refused before
// it is read) or a read error gives the error text instead.
FileRead readWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes);
// True when readWholeFile would find a file there (it may still fail to read).
bool isReadableFile(const std::filesystem::path& file);

struct FileReader {
    std::function<FileRead(const std::filesystem::path&, std::uintmax_t)> read;
    std::function<bool(const std::filesystem::path&)> exists;
};
// Replaces the reader for the whole process (the platform's, or a test's); an empty reader
// restores the file system's. Set it before the data is first read.
void setFileReader(FileReader reader);
// The file system's reader, which the default is.
FileRead readFromFileSystem(const std::filesystem::path& file, std::uintmax_t maxBytes);

} // namespace engine

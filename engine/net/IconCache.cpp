// The picture cache: safe keys, PNG checks with libspng, and crash-safe writes.
#include "engine/net/IconCache.h"

#include <fcntl.h>
#include <spng.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Explicit ASCII ranges keep the answer independent of the locale and reject the bytes of
// multi-byte UTF-8 characters. '/' is not in the set, so a key cannot name another folder.
bool isSafeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}
bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A short, printable form of outside text for a log line.
std::string shown(std::string_view text) {
    std::string out;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, compare
    // below 0x20 and turn into '?'. Control characters are replaced so that a newline in the text
    // cannot split the log line.
    for (char c : text.substr(0, 80)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (text.size() > 80) out += fmt::format("... ({} bytes)", text.size());
    return out;
}
} // namespace

// Accepts or refuses, never repairs: an accepted key comes back unchanged, so two different keys
// never become the same name. `why` may be null and is written only on refusal.
std::optional<std::string> safeFileKey(std::string_view key, std::string* why) {
    auto refuse = [&](std::string reason) -> std::optional<std::string> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (key.empty()) return refuse("empty name");
    if (key.size() > kMaxKeyLength) return refuse(fmt::format("{} characters (at most {})", key.size(), kMaxKeyLength));
    for (char c : key)
        if (!isSafeChar(c)) return refuse("a character other than letters, digits, '.', '_' and '-'");
    // Also keeps keys apart from the temporary files of store(), whose names begin with a dot.
    if (!isAlnum(key.front())) return refuse("does not start with a letter or digit");
    if (key.find("..") != std::string_view::npos) return refuse("contains \"..\"");
    return std::string(key);
}

// Checks run from cheap to costly: byte count, then header, then dimensions, and only then is
// pixel memory allocated. The result is RGBA8 whatever colour type the PNG uses.
std::optional<DecodedImage> decodePng(std::span<const uint8_t> bytes, const PngLimits& limits, std::string* why) {
    auto refuse = [&](std::string reason) -> std::optional<DecodedImage> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (bytes.empty()) return refuse("no bytes");
    if (bytes.size() > limits.maxBytes)
        return refuse(fmt::format("{} bytes (at most {})", bytes.size(), limits.maxBytes));
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) return refuse("no decoder");
    // Frees the decoder on every return below, so the refusals need no cleanup of their own.
    struct Free {
        spng_ctx* c;
        ~Free() { spng_ctx_free(c); }
    } freeLater{ctx};
    // A checksum mismatch is an error in critical and ancillary chunks alike.
    spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    spng_set_image_limits(ctx, static_cast<uint32_t>(limits.maxWidth), static_cast<uint32_t>(limits.maxHeight));
    spng_set_chunk_limits(ctx, limits.maxChunkBytes, limits.maxChunkBytes);
    // The decoder reads from the caller's bytes without copying them, so they must stay alive
    // until decoding ends.
    if (int e = spng_set_png_buffer(ctx, bytes.data(), bytes.size())) return refuse(spng_strerror(e));
    spng_ihdr ihdr{};
    if (int e = spng_get_ihdr(ctx, &ihdr)) return refuse(fmt::format("not a PNG: {}", spng_strerror(e)));
    if (ihdr.width == 0 || ihdr.height == 0 || ihdr.width > static_cast<uint32_t>(limits.maxWidth) ||
        ihdr.height > static_cast<uint32_t>(limits.maxHeight))
        return refuse(fmt::format("{} x {} pixels (at most {} x {})", ihdr.width, ihdr.height, limits.maxWidth,
                                  limits.maxHeight));
    // Four bytes per pixel: a 64 x 64 picture needs 16384.
    size_t size = 0;
    if (int e = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size)) return refuse(spng_strerror(e));
    DecodedImage image{.width = static_cast<int>(ihdr.width), .height = static_cast<int>(ihdr.height), .rgba = {}};
    image.rgba.resize(size);
    // SPNG_DECODE_TRNS applies the tRNS chunk, so palette and colour-key transparency reach the
    // alpha channel.
    if (int e = spng_decode_image(ctx, image.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        return refuse(fmt::format("bad PNG data: {}", spng_strerror(e)));
    return image;
}

// An empty result means failure, whether from inconsistent dimensions or from the encoder.
std::vector<uint8_t> encodePng(const DecodedImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return {};
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx) return {};
    // Must be set before encoding, or there is no internal buffer to fetch afterwards.
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(image.width);
    ihdr.height = static_cast<uint32_t>(image.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &ihdr);
    std::vector<uint8_t> out;
    if (spng_encode_image(ctx, image.rgba.data(), image.rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
        size_t size = 0;
        int error = 0;
        // Ownership of the buffer passes to this function, hence the free once it is copied.
        void* buffer = spng_get_png_buffer(ctx, &size, &error);
        if (buffer && !error) out.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
        std::free(buffer);
    }
    spng_ctx_free(ctx);
    return out;
}

IconCache::IconCache(std::filesystem::path folder, PngLimits limits) : m_folder(std::move(folder)), m_limits(limits) {}

std::optional<std::filesystem::path> IconCache::pathFor(std::string_view key) const {
    std::string why;
    const auto safe = safeFileKey(key, &why);
    if (!safe) {
        logWarning("icon cache: name \"{}\" refused: {}", shown(key), why);
        return std::nullopt;
    }
    return m_folder / (*safe + ".png");
}

// Unlike load(), this logs nothing for a refused key. True only says that a regular file exists;
// load() may still reject its contents.
bool IconCache::contains(std::string_view key) const {
    std::string why;
    const auto safe = safeFileKey(key, &why);
    if (!safe) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(m_folder / (*safe + ".png"), ec);
}

std::optional<DecodedImage> IconCache::load(std::string_view key) const {
    const auto path = pathFor(key);
    if (!path) return std::nullopt;
    std::error_code ec;
    const auto size = std::filesystem::file_size(*path, ec);
    // A missing file is an ordinary cache miss and returns without a log line.
    if (ec) return std::nullopt;
    // Checked before reading, so an oversized file is never pulled into memory.
    if (size > m_limits.maxBytes) {
        logWarning("icon cache: {} is {} bytes (at most {}); not used", path->string(), size, m_limits.maxBytes);
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        logWarning("icon cache: {} could not be read", path->string());
        return std::nullopt;
    }
    std::string why;
    auto image = decodePng(bytes, m_limits, &why);
    if (!image) logWarning("icon cache: {} is not a usable picture: {}", path->string(), why);
    return image;
}

// Writes the bytes as received, not re-encoded, and returns the picture only once the file is in
// place under its final name.
std::optional<DecodedImage> IconCache::store(std::string_view key, std::span<const uint8_t> bytes) const {
    const auto path = pathFor(key);
    if (!path) return std::nullopt;
    std::string why;
    // Decoding comes before any file work, so a bad picture cannot replace a good one.
    auto image = decodePng(bytes, m_limits, &why);
    if (!image) {
        logWarning("icon cache: picture for \"{}\" refused, nothing written: {}", *safeFileKey(key), why);
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    static std::atomic<unsigned> counter{0};
    // Process id and counter keep concurrent writers apart: key "sword" in process 812 gives
    // ".sword.png.812-0.tmp" first. Using the same folder keeps the rename within one file system.
    const auto temp = m_folder / fmt::format(".{}.png.{}-{}.tmp", *safeFileKey(key), ::getpid(), counter++);
    // O_EXCL makes the open fail if the name exists, rather than overwrite that file.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        logWarning("icon cache: {} could not be created: {}", temp.string(), std::strerror(errno));
        return std::nullopt;
    }
    size_t written = 0;
    bool ok = true;
    // write() may take only part: if 4096 of 10000 bytes go through, the next call starts at
    // offset 4096. An interrupted call is retried.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    const int writeErrno = errno;
    // Flushed before the rename, so that after a crash the final name does not point at data that
    // never reached the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok) {
        // The rename replaces any earlier file in one step; readers see the old picture or the new
        // one, never a partial one.
        std::filesystem::rename(temp, *path, ec);
        if (!ec) return image;
        logWarning("icon cache: {} could not be renamed to {}: {}", temp.string(), path->string(), ec.message());
    } else {
        logWarning("icon cache: {} could not be written: {}", temp.string(), std::strerror(writeErrno));
    }
    // Reached after a failed write or rename; the temporary file goes and any earlier picture
    // under this key stays.
    std::filesystem::remove(temp, ec);
    return std::nullopt;
}

} // namespace engine

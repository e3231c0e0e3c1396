/*
 * Checks that the buffer holds exactly width x height x 4 bytes, makes the target's folder if
 * needed and has stb_image_write encode the rows.
 */
#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {

bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width < 1 || height < 1 || rgba.size() != size_t(width) * size_t(height) * 4) {
        logError("png: {}: {} bytes do not make {} x {} RGBA pixels", file.string(), rgba.size(), width, height);
        return false;
    }
    // Not examined: without the folder, the write below fails and logs.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        logError("png: {} could not be written", file.string());
        return false;
    }
    return true;
}

} // namespace engine

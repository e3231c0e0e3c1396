#pragma once
// Which OpenGL the drawing tests ask for. CTest runs every drawing suite twice: as it is (desktop
// OpenGL 3.3 core) and with WS_GL_API=gles (OpenGL ES 3.0, the phones' path), so both renderers
// pass the same checks. The mobile build draws through OpenGL ES 3.0 in both runs.
#include <cstdlib>
#include <string_view>

#include "engine/platform/Platform.h"

namespace testsupport {

inline bool testsUseGles() {
    if (engine::WindowDesc::kGlesOnly) return true; // the mobile build has no other renderer
    const char* api = std::getenv("WS_GL_API");
    return api && std::string_view(api) == "gles";
}

} // namespace testsupport

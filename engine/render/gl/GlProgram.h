#pragma once
// Private to engine/render/gl: shader programs with cached uniform locations.
#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Math.h"

namespace engine::gl {

// True on an OpenGL ES context (phones, and `--gles` on the desktop), false on desktop OpenGL.
bool isEmbeddedContext();
// The #version line (and, on ES, the default precisions) that every shader source is compiled
// after. Needs a current context.
const char* versionHeader();

class Program {
public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    // Compiles (after versionHeader() and `defines`, "#define NAME value" lines that pick the
    // features of one variant) and links; false with a log line naming the program and the
    // compiler's message.
    bool build(std::string_view name, const char* vertex, const char* fragment, const std::string& defines = {});
    void use() const { glUseProgram(m_id); }
    GLuint id() const { return m_id; }

    // The context that held the program is gone: drop the name without deleting it.
    void forget() {
        m_id = 0;
        m_locations.clear();
    }

    GLint location(const char* name);
    void set(const char* name, int v) { glUniform1i(location(name), v); }
    void set(const char* name, float v) { glUniform1f(location(name), v); }
    void set(const char* name, Vec2 v) { glUniform2f(location(name), v.x, v.y); }
    void set(const char* name, Vec3 v) { glUniform3f(location(name), v.x, v.y, v.z); }
    void set(const char* name, Vec4 v) { glUniform4f(location(name), v.x, v.y, v.z, v.w); }
    void set(const char* name, const Mat4& m) { glUniformMatrix4fv(location(name), 1, GL_FALSE, &m[0][0]); }

private:
    GLuint m_id = 0;
    std::unordered_map<std::string, GLint> m_locations;
};

} // namespace engine::gl

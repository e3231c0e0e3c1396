/*
 * Builds GL programs from vertex and fragment sources for desktop GL and GL ES alike. Each source
 * is compiled behind a version header chosen for the context and the caller's defines, then the
 * pair is linked. Failures are logged with the driver's text and build() returns false. A GL
 * context must be current for all of it, including the destructor when a program exists.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

#include "engine/core/Log.h"

namespace engine::gl {

bool isEmbeddedContext() { return !epoxy_is_desktop_gl(); }

const char* versionHeader() {
    // ES has no default precision for floats in fragment shaders nor for shadow samplers; high
    // precision everywhere keeps both paths computing the same picture.
    static const char* const kDesktop = "#version 330 core\n";
    static const char* const kEmbedded = "#version 300 es\n"
                                         "precision highp float;\n"
                                         "precision highp int;\n"
                                         "precision highp sampler2D;\n"
                                         "precision highp sampler2DShadow;\n";
    return isEmbeddedContext() ? kEmbedded : kDesktop;
}

namespace {
GLuint compile(std::string_view program, GLenum kind, const char* source, const std::string& defines) {
    const GLuint shader = glCreateShader(kind);
    // GLSL wants #version ahead of any other code, so the header goes first and the defines follow
    // it.
    const char* parts[3] = {versionHeader(), defines.c_str(), source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char, so an empty log still prints as an empty string.
        std::vector<char> text(size_t(std::max(length, 1)));
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        logError("gl: {} {} shader does not compile: {}", program, kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
                 text.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

Program::~Program() {
    if (m_id) glDeleteProgram(m_id);
}

bool Program::build(std::string_view name, const char* vertex, const char* fragment, const std::string& defines) {
    const GLuint vs = compile(name, GL_VERTEX_SHADER, vertex, defines);
    const GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragment, defines);
    // Tested after both compiles, so errors in both shaders are logged in one run.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    m_id = glCreateProgram();
    glAttachShader(m_id, vs);
    glAttachShader(m_id, fs);
    glLinkProgram(m_id);
    // While attached, the shaders are only marked for deletion; GL frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(m_id, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(size_t(std::max(length, 1)));
        glGetProgramInfoLog(m_id, length, nullptr, text.data());
        logError("gl: {} program does not link: {}", name, text.data());
        glDeleteProgram(m_id);
        // Zero keeps the destructor from deleting the program a second time.
        m_id = 0;
        return false;
    }
    return true;
}

GLint Program::location(const char* name) {
    auto it = m_locations.find(name);
    if (it != m_locations.end()) return it->second;
    const GLint loc = glGetUniformLocation(m_id, name);
    // A missing uniform's -1 is cached as well; GL ignores uniform writes to location -1.
    m_locations.emplace(name, loc);
    return loc;
}

} // namespace engine::gl

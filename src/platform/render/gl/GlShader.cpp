/*
 * Splits the making of an OpenGL ES program in two: Build only stores the source pointers, and the
 * first Compile, called directly or through Id, IsValid, Use or Uniform, turns them into a linked
 * program. m_Program is 0 both before that and after a failure; m_Tried tells the two apart. The
 * GL context must be current whenever a program is compiled or deleted.
 */
#include "platform/render/gl/GlShader.h"

#include <vector>

#include "platform/core/Log.h"

namespace engine::gl {
namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The reported length counts the terminating null, so 1 means an empty log.
    if (length <= 1) return {};
    std::vector<char> text(static_cast<std::size_t>(length));
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return std::string(text.data());
}

GLuint CompileStage(const char* name, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    Log::Error(std::string("Shader '") + name + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               ") did not compile: " + InfoLog(shader, false));
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GlShader::~GlShader() {
    Release();
}

void GlShader::Release() {
    if (m_Program != 0) glDeleteProgram(m_Program);
    m_Program = 0;
    m_Source = nullptr;
    m_FragmentSource = nullptr;
    m_Tried = false;
}

bool GlShader::Build(const char* name, const char* vertexSource, const char* fragmentSource) {
    // Releasing first means that a Build refused for a missing source still drops the earlier
    // program.
    Release();
    if (vertexSource == nullptr || fragmentSource == nullptr) return false;
    m_Name = name != nullptr ? name : "";
    m_Source = vertexSource;
    m_FragmentSource = fragmentSource;
    return true;
}

bool GlShader::Compile() const {
    if (m_Tried || m_Source == nullptr) return m_Program != 0;
    // Set before the work, so a failed attempt is not repeated or logged again until Release
    // clears it.
    m_Tried = true;
    const GLuint vs = CompileStage(m_Name, GL_VERTEX_SHADER, m_Source);
    const GLuint fs = CompileStage(m_Name, GL_FRAGMENT_SHADER, m_FragmentSource);
    // Both stages have been compiled by now, so one attempt logs the errors of each.
    if (vs == 0 || fs == 0) {
        if (vs != 0) glDeleteShader(vs);
        if (fs != 0) glDeleteShader(fs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // While attached, the shaders are only marked for deletion; they go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        Log::Error(std::string("Shader '") + m_Name + "' did not link: " + InfoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    m_Program = program;
    return true;
}

}  // namespace engine::gl

#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace engine::gl {

// A linked GLSL ES 3.00 program. Attribute locations are fixed in the sources (layout qualifiers),
// so programs share vertex array set-ups.
class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    // False (with one error line naming `name`) when a stage fails to compile or link.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource);
    void Release();

    GLuint Id() const { return m_Program; }
    bool IsValid() const { return m_Program != 0; }
    void Use() const { glUseProgram(m_Program); }
    // -1 when the program has no such uniform (or the compiler dropped it).
    GLint Uniform(const char* name) const { return glGetUniformLocation(m_Program, name); }

private:
    GLuint m_Program = 0;
};

}  // namespace engine::gl

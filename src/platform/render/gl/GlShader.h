#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace engine::gl {

// A GLSL ES 3.00 program, compiled and linked when it is first used: a software driver takes
// tens of milliseconds per program, and the first frame needs only a few of them. Attribute
// locations are fixed in the sources (layout qualifiers), so programs share vertex array set-ups.
class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    // Keeps the sources (which must outlive the shader, as string literals do) for the first use;
    // false only when a source is missing. A program that then fails to compile or link says so in
    // one error line naming `name`, once, and draws nothing.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource);
    // Compiles and links now when not yet tried; false (with the error line) when that fails.
    bool Compile() const;
    // Whether the program is still waiting for its first use.
    bool Pending() const { return m_Source != nullptr && !m_Tried; }
    void Release();

    GLuint Id() const {
        Compile();
        return m_Program;
    }
    bool IsValid() const {
        Compile();
        return m_Program != 0;
    }
    void Use() const {
        Compile();
        glUseProgram(m_Program);
    }
    // -1 when the program has no such uniform (or the compiler dropped it, or it failed to build).
    GLint Uniform(const char* name) const {
        Compile();
        return m_Program != 0 ? glGetUniformLocation(m_Program, name) : -1;
    }

private:
    // Building on first use is not a change anyone sees, so it may happen through a const shader.
    mutable GLuint m_Program = 0;
    const char* m_Name = "";
    const char* m_Source = nullptr;  // vertex stage
    const char* m_FragmentSource = nullptr;
    mutable bool m_Tried = false;
};

}  // namespace engine::gl

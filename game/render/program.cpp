#include "render/program.h"

#include <GLES3/gl3.h>

#include <stdexcept>
#include <vector>

namespace zorv::render {

namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
    if (isProgram) glGetProgramInfoLog(object, length, nullptr, text.data());
    else glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

GLuint compile(GLenum type, std::string_view source, const std::string& prefix) {
    const GLuint shader = glCreateShader(type);
    const GLchar* text = source.data();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = infoLog(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error(prefix + log);
    }
    return shader;
}

}  // namespace

std::uint32_t linkProgram(std::string_view vertexSource, std::string_view fragmentSource,
                          const std::string& compilePrefix, const std::string& linkPrefix) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, compilePrefix);
    GLuint fs = 0;
    try {
        fs = compile(GL_FRAGMENT_SHADER, fragmentSource, compilePrefix);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The program keeps what it needs; the shader objects can go.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = infoLog(program, true);
        glDeleteProgram(program);
        throw std::runtime_error(linkPrefix + log);
    }
    return program;
}

ProgramRecord programFor(std::string_view vertexSource, std::string_view fragmentSource) {
    ProgramRecord record;
    record.program = linkProgram(vertexSource, fragmentSource, "Shader compile: ", "Shader link: ");
    for (int u = 0; u < static_cast<int>(Uniform::Count); ++u)
        record.loc[u] = glGetUniformLocation(record.program, kUniformNames[u]);
    glUseProgram(record.program);
    if (record.has(Uniform::Texture)) glUniform1i(record[Uniform::Texture], 0);
    if (record.has(Uniform::ShadowMap)) glUniform1i(record[Uniform::ShadowMap], 1);
    if (record.has(Uniform::FaceTex)) glUniform1i(record[Uniform::FaceTex], 2);
    if (record.has(Uniform::EyeCap)) glUniform1i(record[Uniform::EyeCap], 3);
    glUseProgram(0);
    return record;
}

}  // namespace zorv::render

/*
 * Compiles and links GPU programs in two halves so that compilation can overlap other work.
 * startProgram hands both shaders and the link to the driver without asking for results, and
 * programCompleted polls when parallel compilation is on. finishProgram reads the link status,
 * deletes the shader objects, and either returns the program or deletes it and throws with the
 * most telling log. linkProgram runs both halves at once. programRecord looks up every uniform
 * location of a linked program and fixes its sampler units.
 */
#include "render/program.h"

#include <GLES3/gl3.h>

#include <stdexcept>
#include <vector>

namespace zorv::render {

namespace {

// The log length is asked for first; the extra zero byte keeps the text terminated whatever the
// driver writes. An empty log gives an empty string.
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

// No status is read here; finishProgram inspects the compile status only after a failed link.
GLuint compile(GLenum type, std::string_view source) {
    const GLuint shader = glCreateShader(type);
    const GLchar* text = source.data();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    return shader;
}

// Parallel compilation's status query (KHR_parallel_shader_compile).
constexpr GLenum kCompletionStatus = 0x91B1;

}  // namespace

PendingProgram startProgram(std::string_view vertexSource, std::string_view fragmentSource) {
    PendingProgram p;
    p.vs = compile(GL_VERTEX_SHADER, vertexSource);
    p.fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    p.program = glCreateProgram();
    glAttachShader(p.program, p.vs);
    glAttachShader(p.program, p.fs);
    glLinkProgram(p.program);
    return p;
}

// Without parallel compilation, or for an empty pending program, this reports done at once, and
// finishProgram's status query then waits for the driver.
bool programCompleted(const PendingProgram& p, bool parallel) {
    if (!parallel || !p.program) return true;
    GLint done = GL_TRUE;
    glGetProgramiv(p.program, kCompletionStatus, &done);
    return done == GL_TRUE;
}

// Both shader handles are reported only if they failed to compile, the first failing one winning.
// p is emptied in every outcome, so it no longer holds handles to deleted objects.
std::uint32_t finishProgram(PendingProgram& p, const std::string& compilePrefix, const std::string& linkPrefix) {
    GLint ok = GL_FALSE;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    std::string failure;
    if (ok != GL_TRUE) {
        // A shader that did not compile explains the failed link better than the link log.
        for (const GLuint shader : {p.vs, p.fs}) {
            GLint compiled = GL_FALSE;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            if (compiled != GL_TRUE && failure.empty()) failure = compilePrefix + infoLog(shader, false);
        }
        if (failure.empty()) failure = linkPrefix + infoLog(p.program, true);
    }
    // The program keeps what it needs; the shader objects can go.
    glDeleteShader(p.vs);
    glDeleteShader(p.fs);
    const GLuint program = p.program;
    p = {};
    if (!failure.empty()) {
        glDeleteProgram(program);
        throw std::runtime_error(failure);
    }
    return program;
}

std::uint32_t linkProgram(std::string_view vertexSource, std::string_view fragmentSource,
                          const std::string& compilePrefix, const std::string& linkPrefix) {
    PendingProgram p = startProgram(vertexSource, fragmentSource);
    return finishProgram(p, compilePrefix, linkPrefix);
}

// Samplers are bound to units 0 to 3 while the program is current; uniforms the program lacks (-1)
// are skipped, and no program is current afterwards.
ProgramRecord programRecord(std::uint32_t program) {
    ProgramRecord record;
    record.program = program;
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

ProgramRecord programFor(std::string_view vertexSource, std::string_view fragmentSource) {
    return programRecord(linkProgram(vertexSource, fragmentSource, "Shader compile: ", "Shader link: "));
}

}  // namespace zorv::render

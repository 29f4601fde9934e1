#pragma once
// Linked GPU programs with their uniform locations looked up once.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorv::render {

// Every uniform of the lit and depth programs, in lookup order.
enum class Uniform : int {
    Model, VP, LightVP, Bones, DQReal, DQDual, Skin, Color, Camera, Fog, Texture, ShadowMap, UseTexture,
    ShadowOn, Kind, Emissive, Alpha, Flash, Time, Cloth, Legs, Face, FaceTex, FaceEye, FaceD, Gaze, EyeCap,
    EyeCapRect, LightDir, KeyCol, AmbLo, AmbHi, FillCol, FireCol, Fire,
    Count
};

inline constexpr std::array<const char*, static_cast<int>(Uniform::Count)> kUniformNames = {
    "uModel", "uVP", "uLightVP", "uBones[0]", "uDQReal[0]", "uDQDual[0]", "uSkin", "uColor", "uCamera", "uFog",
    "uTexture", "uShadowMap", "uUseTexture", "uShadowOn", "uKind", "uEmissive", "uAlpha", "uFlash", "uTime",
    "uCloth", "uLegs[0]", "uFace", "uFaceTex", "uFaceEye[0]", "uFaceD[0]", "uGaze", "uEyeCap", "uEyeCapRect",
    "uLightDir", "uKeyCol", "uAmbLo", "uAmbHi", "uFillCol", "uFireCol", "uFire"};

// A program and its uniform locations; -1 where the program does not use a uniform (setting
// it is then skipped).
struct ProgramRecord {
    std::uint32_t program = 0;
    std::array<int, static_cast<int>(Uniform::Count)> loc{};

    int operator[](Uniform u) const { return loc[static_cast<int>(u)]; }
    bool has(Uniform u) const { return (*this)[u] >= 0; }
};

// Compiles and links; throws std::runtime_error "Shader compile: " or "Shader link: " followed
// by the driver's log. Texture units are fixed once here: albedo 0, shadow map 1, face
// weights 2, eye capture 3.
ProgramRecord programFor(std::string_view vertexSource, std::string_view fragmentSource);

// A program whose shaders were handed to the driver and linked without asking for the result,
// so that compilation overlaps other work; finishProgram asks.
struct PendingProgram {
    std::uint32_t program = 0, vs = 0, fs = 0;
};
PendingProgram startProgram(std::string_view vertexSource, std::string_view fragmentSource);
// Whether the driver has finished compiling and linking. Only `parallel` compilation
// (KHR_parallel_shader_compile enabled) can say so without waiting; otherwise true.
bool programCompleted(const PendingProgram& p, bool parallel);
// Waits for the result if needed; returns the linked program or throws std::runtime_error with
// the compile prefix and the failing shader's log, or the link prefix and the program's log.
std::uint32_t finishProgram(PendingProgram& p, const std::string& compilePrefix, const std::string& linkPrefix);
// The uniform locations of a linked lit or depth program, with its texture units fixed.
ProgramRecord programRecord(std::uint32_t program);

// Shared by the post-processing programs: compiles and links with the given error prefixes
// (e.g. "Shader compile: ", "Shader link: "); throws std::runtime_error.
std::uint32_t linkProgram(std::string_view vertexSource, std::string_view fragmentSource,
                          const std::string& compilePrefix, const std::string& linkPrefix);

}  // namespace zorv::render

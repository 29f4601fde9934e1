/*
 * Creates the face rig's GPU textures. uploadFaceWeights copies the rig's texel rows into a new
 * nearest-filtered RGBA8 texture, and takeEyeCapture renders the head into an offscreen
 * framebuffer and returns its colour texture. Both return a texture name that the caller then
 * owns, and both leave the 2D texture binding at 0. takeEyeCapture saves and restores the
 * framebuffer binding, the viewport and the renderer fields it changes around the draw.
 */
#include "fighter/page/face_gpu.h"

#include <array>

#include <GLES3/gl3.h>

namespace zorv::fighter {

std::uint32_t uploadFaceWeights(const FaceRig& rig) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Alignment 1 reads rig.texels as tightly packed rows, and restoring 4 afterwards leaves the
    // default for later uploads. texels must hold width * height * 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rig.width, rig.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rig.texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Nearest filtering returns each fetched texel exactly, not blended with its neighbours.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return tex;
}

std::uint32_t takeEyeCapture(render::Renderer& r, const FaceRig& rig, const render::GpuMesh& head,
                             render::TextureHandle texture) {
    // Saved before any binding changes, so both can be put back on every path.
    GLint savedFramebuffer = 0;
    std::array<GLint, 4> savedViewport{};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
    glGetIntegerv(GL_VIEWPORT, savedViewport.data());

    GLuint colour = 0, depth = 0, fb = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kEyeCaptureWidth, kEyeCaptureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kEyeCaptureWidth, kEyeCaptureHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    // An incomplete target skips the draw but still goes through the restore and delete steps
    // below.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        const Mat4 savedVp = r.vp;
        const Vec3 savedEye = r.eye, savedAt = r.at, savedFog = r.fog;
        const bool savedShadows = r.shadows;
        const std::array<double, 4>& rect = rig.capRect;
        const double midY = rig.geometry.eyeMid().y;
        // Straight on from in front of the face: view x and y are rest x and y less the eyes' height.
        r.eye = {0, midY, 6};
        r.at = {0, midY, 0};
        r.fog = {0, 0, 0};
        r.shadows = false;
        // The bounds come from capRect as x, y, width, height in rest space, shifted down by midY:
        // with y 1.9, height 0.1 and midY 1.95, the view spans -0.05 to 0.05. The eye sits 6 in
        // front, so near 0.1 and far 20 cover z from 5.9 down to -14.
        r.vp = M::mul(M::ortho(rect[0], rect[0] + rect[2], rect[1] - midY, rect[1] + rect[3] - midY, 0.1, 20),
                      M::look(r.eye, r.at));
        render::DrawObject object;
        object.mesh = head;
        object.texture = texture;
        // Emissive 1 shows albedo × 1.55: this colour stores the texture's own albedo.
        object.color = {1 / 1.55, 1 / 1.55, 1 / 1.55};
        object.emissive = 1;
        object.cast = false;
        glViewport(0, 0, kEyeCaptureWidth, kEyeCaptureHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const render::DrawObject* list[] = {&object};
        r.draw(list, r.program, false);
        r.vp = savedVp, r.eye = savedEye, r.at = savedAt, r.fog = savedFog, r.shadows = savedShadows;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    // The framebuffer and depth buffer are needed only for the draw; the colour texture outlives
    // them as the result.
    glDeleteFramebuffers(1, &fb);
    glDeleteRenderbuffers(1, &depth);
    if (!complete) {
        glDeleteTextures(1, &colour);
        return 0;
    }
    return colour;
}

}  // namespace zorv::fighter

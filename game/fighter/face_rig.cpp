/*
 * Turns a head mesh and its landmarks into packed per-vertex face-region weights. faceGeometry
 * scales the face by eye distance and finds each landmark's depth with faceSurfaceDepth.
 * faceWeights shapes smoothstep falloffs round those points. buildFaceRig checks the mesh,
 * quantises each weight with faceByte and lays the bytes out for upload, and FaceRigCache builds
 * each key once and keeps the outcome.
 */
#include "fighter/face_rig.h"

#include <algorithm>
#include <cmath>

#include "sim/detmath.h"
#include "sim/geometry.h"

namespace zorv::fighter {

namespace {

// The tallest weight texture every WebGL2 device accepts.
constexpr int kMaxFaceRows = 2048;

// Smoothstep from a to b.
double sm(double a, double b, double x) { return smooth((x - a) / (b - a)); }

}  // namespace

double faceSurfaceDepth(const MeshData& head, double x, double y, double radius) {
    double best = kNoSurface;
    bool found = false;
    const std::size_t n = head.vertexCount();
    for (std::size_t k = 0; k < n; ++k) {
        const float* v = &head.v[k * kVertexFloats];
        if (dm::hypot(v[0] - x, v[1] - y) > radius) continue;
        // The first vertex in range sets best whatever its depth, so kNoSurface comes back only
        // when no vertex is in range.
        if (!found || v[2] > best) best = v[2];
        found = true;
    }
    return best;
}

FaceGeometry faceGeometry(const FaceLandmarks& lm, const MeshData& head) {
    FaceGeometry g;
    const double e1x = landmarkX(lm.eye1.u), e1y = landmarkY(lm.eye1.v);
    const double e2x = landmarkX(lm.eye2.u), e2y = landmarkY(lm.eye2.v);
    const double mx = landmarkX(lm.mouth.u), my = landmarkY(lm.mouth.v);
    // Eyes 0.084 m apart give s = 1; eyes 0.042 m apart give 0.5, which halves every distance
    // faceWeights uses.
    g.s = dm::hypot(e2x - e1x, e2y - e1y) / 0.084;
    g.eyes[0] = {e1x, e1y, faceSurfaceDepth(head, e1x, e1y, 0.004 * g.s)};
    g.eyes[1] = {e2x, e2y, faceSurfaceDepth(head, e2x, e2y, 0.004 * g.s)};
    g.mouth = {mx, my, faceSurfaceDepth(head, mx, my, 0.005 * g.s)};
    return g;
}

FaceWeights faceWeights(const FaceGeometry& g, const Vec3& p) {
    FaceWeights w{};
    const double s = g.s;
    for (int i = 0; i < 2; ++i) {
        const Vec3& e = g.eyes[static_cast<std::size_t>(i)];
        if (!(p.z > e.z - 0.02 * s)) continue;  // only the front of the face
        const double dx = std::abs(p.x - e.x), dy = p.y - e.y;
        // Between the lower lid margin and the brow: what the closing lid sweeps down.
        const double dl = dy + 0.0088 * s;
        w[kFaceLid1 + i] = dl > 0 ? (1 - sm(0.012 * s, 0.03 * s, dx)) * (1 - sm(0.0165 * s, 0.0245 * s, dl)) : 0;
        // The iris weight is full within 0.012 s across and 0.0042 s up or down, and gone by 0.019
        // s and 0.007 s.
        w[kFaceIris1 + i] = (1 - sm(0.012 * s, 0.019 * s, dx)) * (1 - sm(0.0042 * s, 0.007 * s, std::abs(dy)));
        // The brow band is centred 0.026 s above the eye; the cheek band on the next line is
        // centred 0.03 s below it.
        w[kFaceBrow1 + i] = (1 - sm(0.016 * s, 0.034 * s, dx)) * (1 - sm(0.006 * s, 0.017 * s, std::abs(p.y - (e.y + 0.026 * s))));
        w[kFaceCheek1 + i] = (1 - sm(0.012 * s, 0.026 * s, dx)) * (1 - sm(0.007 * s, 0.016 * s, std::abs(p.y - (e.y - 0.03 * s))));
    }
    const Vec3& m = g.mouth;
    if (p.z > m.z - 0.07 * s) {  // the lower lip, chin and beard
        // The jaw weight rises from 0.001 s above the mouth to full at 0.012 s below it. It fades
        // between 0.05 s and 0.095 s from a point 0.03 s under the mouth, with vertical distance
        // scaled by 0.8 so that it reaches farther up and down.
        w[kFaceJaw] = sm(-0.001 * s, 0.012 * s, m.y - p.y) *
                      (1 - sm(0.05 * s, 0.095 * s, dm::hypot(p.x - m.x, 0.8 * (p.y - (m.y - 0.03 * s)))));
    }
    if (p.z > m.z - 0.03 * s) {
        for (int c = 0; c < 2; ++c) {
            const double side = c == 0 ? -1 : 1;
            // The corners sit ±0.021 s from the mouth centre, and vertical distance counts 1.3
            // times. c = 0 writes kFaceCornerNeg and c = 1 writes kFaceCornerPos.
            w[kFaceCornerNeg + c] = 1 - sm(0.006 * s, 0.017 * s, dm::hypot(p.x - (m.x + 0.021 * s * side), 1.3 * (p.y - m.y)));
        }
    }
    return w;
}

std::uint8_t faceByte(double w) {
    // NaN counts as 0: clamp passes it through and lround of NaN is undefined.
    if (!(w > 0)) return 0;
    // Example: 0.5 gives lround(127.5) = 128, because halves round away from zero; anything ≥ 1
    // gives 255.
    return static_cast<std::uint8_t>(std::lround(std::min(w, 1.0) * 255));
}

std::shared_ptr<FaceRig> buildFaceRig(std::string_view key, const FaceLandmarks& lm, const MeshData& head,
                                      std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<FaceRig> {
        if (error) *error = why;
        return nullptr;
    };
    if (head.v.size() % kVertexFloats != 0) return fail("the vertex array is not whole vertices");
    const std::size_t n = head.vertexCount();
    if (n == 0) return fail("the head has no vertices");
    // Rows round up: 10,000 vertices need 30,000 texels, 7.3 rows, so 8.
    const std::size_t rows = (kFaceTexelsPerVertex * n + kFaceTextureWidth - 1) / kFaceTextureWidth;
    // 2048 rows hold at most 2048 · 4096 / 3 ≈ 2.79 million vertices.
    if (rows > kMaxFaceRows) return fail("the head has more vertices than a weight texture holds");
    for (std::size_t k = 0; k < n; ++k) {
        const float* v = &head.v[k * kVertexFloats];
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
            return fail("vertex " + std::to_string(k) + " is not finite");
        }
    }
    auto rig = std::make_shared<FaceRig>();
    rig->key = std::string(key);
    rig->geometry = faceGeometry(lm, head);
    const FaceGeometry& g = rig->geometry;
    if (!(g.s > 0) || !std::isfinite(g.s)) return fail("the eyes coincide");
    rig->vertices = static_cast<int>(n);
    rig->height = static_cast<int>(rows);
    // Each vertex fills 12 bytes, its three RGBA texels, back to back from the start; the twelfth
    // byte and the tail of the last row stay 0.
    rig->texels.assign(static_cast<std::size_t>(rig->width) * rows * 4, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const float* v = &head.v[k * kVertexFloats];
        const FaceWeights w = faceWeights(g, {v[0], v[1], v[2]});
        std::uint8_t* out = &rig->texels[k * kFaceChannels];
        for (int c = 0; c < kFaceRegions; ++c) out[c] = faceByte(w[static_cast<std::size_t>(c)]);
    }
    const double midY = 0.5 * (g.eyes[0].y + g.eyes[1].y);
    // The rectangle is centred on x = 0 and on the eyes' mean height, 0.16 s wide and 0.08 s tall.
    rig->capRect = {-0.08 * g.s, midY - 0.04 * g.s, 0.16 * g.s, 0.08 * g.s};
    return rig;
}

std::shared_ptr<FaceRig> buildFaceRig(std::string_view key, const MeshData& head, std::string* error) {
    const auto lm = landmarksFor(key);
    if (!lm) {
        // An empty error tells the caller that the head has no landmarks, not that a build failed.
        if (error) error->clear();
        return nullptr;
    }
    return buildFaceRig(key, *lm, head, error);
}

std::shared_ptr<FaceRig> FaceRigCache::get(const std::string& key, const MeshData* head) {
    const auto found = rigs_.find(key);
    // A stored null is answered too, so a failed or landmark-free key is never built again until
    // clear().
    if (found != rigs_.end()) return found->second;
    if (!landmarksFor(key)) return rigs_[key] = nullptr;
    // Nothing is stored and no build is counted, so the next call with a head tries again.
    if (!head) return nullptr;
    ++builds_;
    std::string error;
    std::shared_ptr<FaceRig> rig;
    try {
        rig = buildFaceRig(key, *head, &error);
    } catch (const std::exception& e) {
        // An exception's message becomes the reason for the warning, and the key is remembered as
        // null like any other failure.
        error = e.what();
    }
    if (!rig && warn) warn(key, error);
    return rigs_[key] = std::move(rig);
}

FaceRigCache& pageFaceRigs() {
    static FaceRigCache cache;
    return cache;
}

}  // namespace zorv::fighter

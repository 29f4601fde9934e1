#pragma once
// The face rig of a sculpted head: per-vertex weights of eleven regions (both eyelid bands,
// both irises, both brows, the jaw and beard, both mouth corners, both cheeks) measured from the
// head's landmarks, packed as three RGBA texels per vertex for the vertex stage. GL-free: the
// page uploads the texels and takes the eye capture, and keeps their GPU names on the rig.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fighter/landmarks.h"
#include "render/math/builder.h"
#include "render/math/math.h"

namespace zorv::fighter {

inline constexpr int kFaceTextureWidth = 4096;  // texels per row of the weight texture
inline constexpr int kFaceTexelsPerVertex = 3;
inline constexpr int kFaceChannels = 12;        // per vertex: eleven regions and a spare 0
inline constexpr int kFaceRegions = 11;
inline constexpr double kNoSurface = -9;        // surface depth where no vertex is near

// Channels of a vertex's three texels, in order.
enum FaceChannel : int {
    kFaceLid1 = 0,
    kFaceLid2 = 1,
    kFaceIris1 = 2,
    kFaceIris2 = 3,
    kFaceBrow1 = 4,
    kFaceBrow2 = 5,
    kFaceJaw = 6,
    kFaceCornerNeg = 7,  // mouth corner on the -X side
    kFaceCornerPos = 8,  // mouth corner on the +X side
    kFaceCheek1 = 9,
    kFaceCheek2 = 10,
};

// The landmarks in the normalised head's rest space (metres): each eye and the mouth at the
// head's surface depth there, and the face scale s (eye distance / 0.084).
struct FaceGeometry {
    std::array<Vec3, 2> eyes{};  // eye 1 on the -X side
    Vec3 mouth{};
    double s = 1;

    Vec3 eyeMid() const { return V::mul(V::add(eyes[0], eyes[1]), 0.5); }
};

using FaceWeights = std::array<double, kFaceRegions>;

// The largest z among the head's vertices within `radius` of (x, y) in the xy plane;
// kNoSurface when there is none.
double faceSurfaceDepth(const MeshData& head, double x, double y, double radius);
// The landmarks placed on the head: metres, surface depths (0.004 s round the eyes, 0.005 s
// round the mouth) and the scale.
FaceGeometry faceGeometry(const FaceLandmarks& lm, const MeshData& head);
// The region weights of one rest-space point, before clamping.
FaceWeights faceWeights(const FaceGeometry& g, const Vec3& p);
// A weight as stored: round(clamp(w, 0, 1) * 255).
std::uint8_t faceByte(double w);

struct FaceRig {
    std::string key;
    FaceGeometry geometry;
    int vertices = 0;
    int width = kFaceTextureWidth;
    int height = 0;                    // ceil(3 * vertices / width) rows
    std::vector<std::uint8_t> texels;  // width * height RGBA texels, row-major, first row first
    // The eye capture's rectangle in rest space: x, y, width, height.
    std::array<double, 4> capRect{};
    // GPU names the page gives the rig once it has uploaded the weights and taken the capture
    // (0 while there is none).
    std::uint32_t texture = 0;
    std::uint32_t capture = 0;
    bool captureTried = false;  // the capture is taken once (again after a texture change)

    // Channel c of vertex i as stored.
    std::uint8_t channel(int i, int c) const { return texels[static_cast<std::size_t>(i) * kFaceChannels + c]; }
};

// Builds the rig of a head from the given landmarks. Null with `error` set when the head
// cannot carry one (no vertices, a broken vertex array, non-finite positions, eyes that
// coincide).
std::shared_ptr<FaceRig> buildFaceRig(std::string_view key, const FaceLandmarks& lm, const MeshData& head,
                                      std::string* error = nullptr);
// The same from the landmark table; null with `error` left empty for a head without landmarks.
std::shared_ptr<FaceRig> buildFaceRig(std::string_view key, const MeshData& head, std::string* error = nullptr);

// Rigs per head key, built once on first use and kept: a head without landmarks or a failed
// build is remembered as null and never tried again.
class FaceRigCache {
public:
    using Warn = std::function<void(const std::string& key, const std::string& error)>;

    // The rig of `key`, built from `head` the first time. A null `head` (not loaded yet)
    // answers null without remembering anything.
    std::shared_ptr<FaceRig> get(const std::string& key, const MeshData* head);
    // Whether `key` has been decided (a rig or a remembered null).
    bool decided(const std::string& key) const { return rigs_.count(key) > 0; }
    const std::map<std::string, std::shared_ptr<FaceRig>>& entries() const { return rigs_; }
    int builds() const { return builds_; }
    void clear() { rigs_.clear(); }

    // Told of every failed build with the head key and the reason.
    Warn warn;

private:
    std::map<std::string, std::shared_ptr<FaceRig>> rigs_;
    int builds_ = 0;
};

// The page's cache.
FaceRigCache& pageFaceRigs();

}  // namespace zorv::fighter

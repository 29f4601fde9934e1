#pragma once
// Stage scenery: the six generated arenas as lists of pieces (meshes with their material), the
// animated pieces and how they move with the arena's clock, the galleys, the cave's firelight
// and the Colosseum's crowd. GL-free: the page uploads the pieces and applies each frame's
// states; native tests measure them.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "render/math/builder.h"
#include "render/math/math.h"
#include "stages/arena_geometry.h"

namespace zorv::stages {

// The scenery's random source: s = 1664525 s + 1013904223 (mod 2^32), value s / 2^32.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : s_(seed) {}
    double next() {
        s_ = 1664525u * s_ + 1013904223u;
        return s_ / 4294967296.0;
    }
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }

private:
    std::uint32_t s_;
};

// Seeds of the stages' layouts.
inline constexpr std::uint32_t kSeedAegean = 19419, kSeedEphesus = 54173, kSeedGiza = 77031;
inline constexpr std::uint32_t kSeedCave = 31337, kSeedAlexandria = 33113, kSeedColosseum = 72080;

// The two generated ground textures: 512 x 512 RGBA rows, top row first.
inline constexpr int kGroundTextureSize = 512;
std::vector<std::uint8_t> sandTexture();
std::vector<std::uint8_t> fieldTexture();

// ------------------------------------------------------------------------------- the galley

struct Galley {
    double x0, z, scale, speed, dir, phase;
};

struct ShipPose {
    double x, y, z, heading, roll, pitch, stroke;
};

inline constexpr int kOarsPerSide = 10;

// ((x + 57) mod 114) - 57 with a floored modulo, so westbound ships come back too.
double wrapShipX(double x);
ShipPose galleyPose(const Galley& g, double t);
// The ship's model matrix (position, heading, roll, pitch, scale).
Mat4 galleyModel(const Galley& g, const ShipPose& p);
// The hull's half-width at x along the keel (ship space), where the oars pivot.
double galleyHalfWidth(double x);
// The oars' 20 bone matrices (ship space) into a palette of 25 column-major matrices.
void galleyOarBones(const Galley& g, double t, float* palette);

// ------------------------------------------------------------------------------- the animation

enum class Anim : int {
    None = 0,
    ShipPart,   // a = galley index
    ShipOars,   // a = galley index; skinned, bones from galleyOarBones
    Foam,       // the meadow's breathing foam band
    SunHalo,    // Giza's halo
    Fire,       // a brazier / altar flame sphere: a = rate, b = base scale, p = centre
    CavePuff,   // a = puff index
    CaveGlow,
    Beacon,     // Pharos flame puff: a = puff index, p = base, b = scale
    BeaconGlow, // b = scale
    BeaconHalo, // b = scale
    Crowd,      // a = colour group
    FadeParapet,
    FadeLeft,
    FadeRight,
};

struct AnimatedPart {
    Anim kind = Anim::None;
    int a = 0;
    double b = 0;
    Vec3 p{};
};

// The cave's light record, the renderer's lighting fields.
struct SceneLight {
    Vec3 dir, key, ambLo, ambHi, fill, fireCol;
    std::array<float, 4> fire{};
};

// The default light and orthographic shadow projection of the renderer.
SceneLight defaultLight();
Mat4 defaultLightProjection();

// One whole arena: its pieces (ground first) with the animation of each, and what the tests
// and the note count.
struct Stage {
    std::string id;
    std::vector<ArenaPiece> pieces;
    std::vector<AnimatedPart> anims;        // one per piece
    std::vector<Galley> galleys;
    std::map<std::string, double> counts;  // numbered items of the layout, for tests and the note
};

// Builds stage `id` (an unknown id builds the meadow): ground, scenery and walls.
Stage buildStage(std::string_view id);

// The scenery terrain (never the fight floor): the meadow's shoreline z at x, and each stage's
// terrain height.
double shoreline(double x);
double terrainHeight(std::string_view id, double x, double z);

// What one frame sets on a piece.
struct PieceState {
    Mat4 model = M::id();
    float alpha = 1;
    float emissive = 0;
    bool visible = true;
    bool cast = true;
};

using Palette = std::array<float, 25 * 16>;

// The moving parts of one built stage, driven by the arena's clock only.
class StageAnimator {
public:
    explicit StageAnimator(const Stage& stage);
    // `time` is the arena's clock, `dt` the display step (0 while paused), `realDt` real seconds
    // since the last frame, `eye` the camera. Allocates nothing.
    void update(double time, double dt, double realDt, const Vec3& eye);

    const std::vector<int>& animated() const { return animated_; }  // piece indices that move
    const PieceState& state(std::size_t piece) const { return states_[piece]; }
    // The oar palette of a skinned piece, or null.
    const Palette* palette(std::size_t piece) const;
    std::size_t ships() const { return galleys_.size(); }
    ShipPose ship(std::size_t k) const { return galleyPose(galleys_[k], time_); }
    double time() const { return time_; }

    // The cave's light (only meaningful on the cave).
    bool lit() const { return cave_; }
    const SceneLight& light() const { return light_; }
    const Mat4& lightVP() const { return lightVP_; }
    double flicker() const { return flicker_; }
    double fade(int group) const { return fades_[group]; }  // 0 parapet, 1 left, 2 right

    // The Colosseum's crowd: an event raises the cheer to at least its level.
    void cheerFor(std::string_view type, double rank);
    void raiseCheer(double level);
    double cheer() const { return cheer_; }

private:
    std::vector<AnimatedPart> anims_;
    std::vector<Galley> galleys_;
    std::vector<Mat4> shipModels_;  // this frame's model of each galley, shared by its pieces
    std::vector<int> animated_;
    std::vector<PieceState> states_;
    std::vector<std::pair<int, Palette>> palettes_;
    bool cave_ = false;
    double time_ = 0;
    double cheer_ = 0;
    double flicker_ = 1;
    std::array<double, 3> fades_{1, 1, 1};
    SceneLight light_ = defaultLight();
    Mat4 lightVP_ = defaultLightProjection();
};

// Cheer level of a game event (0: none): K.O. 1, super 0.6, throw impact 0.5, a hit of rank
// 4 or more 0.45.
double cheerLevel(std::string_view type, double rank);

// The cave's flicker and its light and shadow projection at time t.
struct CaveFire {
    double flicker, sway;
    SceneLight light;
    Mat4 lightVP;
    Vec3 from;
};
CaveFire caveFire(double t);

// Smooth 1D value noise in 0..1.
double smoothNoise(double x, std::uint32_t seed);

// ------------------------------------------------------------------------------ building aids

// Pieces grouped by name: every primitive drawn in one material goes into one mesh. The
// builders it hands out stay valid while more are added.
class Batches {
public:
    Builder& at(const std::string& name, std::string_view colour, int kind = 0, float alpha = 1, float emissive = 0,
                int texture = kTexNone, bool cast = true);
    Builder& at(const std::string& name, const Vec3& colour, int kind = 0, float alpha = 1, float emissive = 0,
                int texture = kTexNone, bool cast = true);
    // Moves every non-empty batch into the stage as static pieces.
    void flushInto(Stage& stage);

private:
    std::deque<std::pair<ArenaPiece, Builder>> batches_;  // references stay valid as it grows
};

// Adds one animated piece and returns its index.
int addAnimated(Stage& stage, ArenaPiece piece, AnimatedPart animation);

// A height field over u, v in 0..1: `at(u, v)` gives the point; normals from the neighbours;
// UVs are world x, z divided by `uvScale`.
template <class F>
void paramGrid(Builder& b, int nu, int nv, F at, double uvScale, bool flip = false);
// A square pyramid standing on `base` (centre of its base) turned `yaw`.
void pyramid(Builder& b, const Vec3& base, double side, double height, double yaw);
// A thin box from a to b with the given cross-section.
void beam(Builder& b, const Vec3& a, const Vec3& c, double w, double h);
// A flat elliptical ring at height y.
void ellipseRing(Builder& b, double rx, double rz, double width, double y, int seg = 96);
// A flat elliptical disc at height y.
void ellipseDisc(Builder& b, double cx, double cz, double rx, double rz, double y, int seg = 48);

// The builders of each stage's scenery (ground included).
void buildAegean(Stage& s);
void buildGiza(Stage& s);
void buildEphesus(Stage& s);
void buildCave(Stage& s);
void buildAlexandria(Stage& s);
void buildColosseum(Stage& s);
// Adds the galley's pieces for g (index in the stage's galley list).
void addGalley(Stage& s, const Galley& g);

// ------------------------------------------------------------------------------ templates

template <class F>
void paramGrid(Builder& b, int nu, int nv, F at, double uvScale, bool flip) {
    const std::uint32_t start = b.vertexCount();
    const double du = 1.0 / nu, dv = 1.0 / nv;
    for (int j = 0; j <= nv; ++j) {
        for (int i = 0; i <= nu; ++i) {
            const double u = i * du, v = j * dv;
            const Vec3 p = at(u, v);
            const Vec3 pu = V::sub(at(std::min(1.0, u + du), v), at(std::max(0.0, u - du), v));
            const Vec3 pv = V::sub(at(u, std::min(1.0, v + dv)), at(u, std::max(0.0, v - dv)));
            Vec3 n = V::norm(V::cross(pv, pu));
            if (flip) n = V::mul(n, -1);
            b.vertex(p, n, UV{static_cast<float>(p.x / uvScale), static_cast<float>(p.z / uvScale)});
        }
    }
    const std::uint32_t row = static_cast<std::uint32_t>(nu) + 1;
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            const std::uint32_t a = start + j * row + i;
            if (flip) b.quad(a, a + 1, a + row + 1, a + row);
            else b.quad(a, a + row, a + row + 1, a + 1);
        }
    }
}

}  // namespace zorv::stages

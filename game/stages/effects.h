#pragma once
// Short-lived drawn things: hit and block sparks, dust, elemental and contact trails,
// projectile sprites, the guard aura, every fighter's signature and victory effects, ambient
// motes and the surface particles kicked up at the fighters' feet; and the two screen-wide
// values `shake` (camera jitter, metres) and `flash` (white screen flash, 0..1).
//
// GL-free. It reads the game and the drawn joints and writes neither; it has a random
// generator of its own, so a game runs identically whether its effects are drawn or not.
// Every list is a fixed pool written in place: after the first frames nothing allocates.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "render/math/math.h"

namespace zorv {
class FightGame;
class GameEvent;
struct Fighter;
struct LimbCapture;
}  // namespace zorv

namespace zorv::fx {

// The effects' own generator (xorshift32): uniform numbers in [0, 1).
class FxRandom {
public:
    explicit FxRandom(std::uint32_t seed = 0x9e3779b9u) : s_(seed ? seed : 1) {}
    double next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_ / 4294967296.0;
    }
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }
    double signedUnit() { return 2 * next() - 1; }  // -1 .. 1

private:
    std::uint32_t s_;
};

// Shared meshes the page uploads once: unit sphere "orb" (18 x 12), unit torus "ring" (tube
// 0.07), unit box "spark", double-sided triangle "tri"; `ghost` is a fighter's posed body (the
// record's `fighter`), `nun` the picture over a held rival (a screen-facing quad).
enum class Mesh : std::uint8_t { Orb, Ring, Spark, Tri, Ghost, Nun };
inline constexpr std::array<const char*, 6> MESH_NAMES = {"orb", "ring", "spark", "tri", "ghost", "nun"};

struct DrawRecord {
    Mesh mesh = Mesh::Orb;
    Mat4 model = M::id();
    Vec3 color{1, 1, 1};
    float alpha = 1;
    float emissive = 1;
    bool additive = true;
    bool cast = false;
    bool lit = false;   // drawn lit like the scene (surface particles); glowing otherwise
    std::int8_t fighter = -1;  // Ghost: whose body
};

struct Particle {
    double x = 0, y = 0, z = 0, vx = 0, vy = 0, vz = 0;
    double life = 0, max = 1, size = 0.02;
    Vec3 color{1, 1, 1};
    bool flame = false;
    bool ring = false;
};

enum class SurfaceKind : std::uint8_t { Dust, Grain, Chip, Blade, Mote };
inline constexpr std::array<const char*, 5> SURFACE_KIND_NAMES = {"dust", "grain", "chip", "blade", "mote"};

struct SurfaceParticle {
    SurfaceKind kind = SurfaceKind::Dust;
    double x = 0, y = 0, z = 0, vx = 0, vy = 0, vz = 0;
    double life = 0, max = 1, size = 0.02, grow = 0, alpha = 1;
    Vec3 color{1, 1, 1};
    double grav = 0, drag = 0, bounce = 0;
    Vec3 spin{0, 0, 0};  // rates, rad/s
    Vec3 rot{0, 0, 0};   // integrated orientation
    double flutter = 0, len = 1;
    bool glow = false;
};

// A fixed-capacity list kept in place; `push` drops the oldest when full.
template <class T, std::size_t N>
class Pool {
public:
    static constexpr std::size_t capacity = N;
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    T& operator[](std::size_t i) { return items_[(head_ + i) % N]; }
    const T& operator[](std::size_t i) const { return items_[(head_ + i) % N]; }
    T& push() {
        if (n_ == N) {  // full: the oldest goes
            head_ = (head_ + 1) % N;
            --n_;
            ++dropped;
        }
        T& slot = items_[(head_ + n_) % N];
        ++n_;
        slot = T{};
        return slot;
    }
    void clear() { n_ = head_ = 0; }
    // Keeps the items for which keep(item) is true, in order.
    template <class F> void retain(F keep) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < n_; ++r) {
            T& item = (*this)[r];
            if (!keep(item)) continue;
            if (w != r) (*this)[w] = item;
            ++w;
        }
        n_ = w;
    }
    long dropped = 0;

private:
    std::array<T, N> items_{};
    std::size_t head_ = 0, n_ = 0;
};

// The surface a stage's floor throws up and its palette.
enum class SurfaceType : std::uint8_t { Sand, Marble, Grass };
struct SurfaceStyle {
    SurfaceType type = SurfaceType::Grass;
    std::array<Vec3, 3> dust{};
    std::array<Vec3, 5> bits{};  // grains (sand), chips (marble) or blades (grass)
    int bitCount = 3;
    std::array<Vec3, 3> clods{};
    std::array<Vec3, 2> motes{};
};
const SurfaceStyle& surfaceOf(std::string_view stage);

// What the drawing knows that the game does not: the drawn joints and the camera.
struct FrameView {
    const LimbCapture* limbs[2] = {nullptr, nullptr};
    Vec3 eye{0, 2.5, 8};
    // Eye points of each fighter in world space (left, right); when absent, taken from the
    // head segment of the drawn joints.
    bool hasEyes[2] = {false, false};
    Vec3 eyes[2][2]{};
};

// M::trs(p, r, s) (translate * ry * rx * rz * scale) from one 3 x 3 product, for many records.
Mat4 modelOf(const Vec3& p, const Vec3& r, const Vec3& s);

// Eye points without a drawn head bone (tests, a fighter not drawn yet): rest eye points
// carried by the head segment.
void eyePointsFromHead(const LimbCapture& limbs, double yaw, Vec3 out[2]);

class Effects {
public:
    static constexpr std::size_t kParticles = 2048;
    static constexpr std::size_t kSurface = 420;
    static constexpr std::size_t kRecords = 4096;
    static constexpr int kMotes = 18;
    static constexpr int kTrailPoints = 6;

    explicit Effects(std::uint32_t seed = 0x51f15e);

    double shake = 0;
    double flash = 0;

    // A simulation event (live or replayed). `game` (may be null) supplies what the event does
    // not carry: feet, states, the phase.
    void event(const GameEvent& e, const FightGame* game);
    void burst(double x, double y, bool blocked, double rank, double depth, std::string_view element);
    // Throws up the surface of `stage` at (x, z) with strength k and a floor bias (dx, dz).
    void kick(std::string_view stage, double x, double z, double k, double dx = 0, double dz = 0);
    // One drawn frame: advances by dt (0 while paused: nothing moves) and returns its records.
    const std::vector<DrawRecord>& update(double dt, const FightGame& game, double time, const FrameView& view);
    // The last update's records.
    const std::vector<DrawRecord>& records() const { return records_; }
    void clear();

    Pool<Particle, kParticles>& items() { return items_; }
    const Pool<Particle, kParticles>& items() const { return items_; }
    Pool<SurfaceParticle, kSurface>& surface() { return surface_; }
    const Pool<SurfaceParticle, kSurface>& surface() const { return surface_; }
    // Contact-trail points of a fighter, oldest first.
    int trailCount(int fighter) const { return trails_[fighter].count; }
    Vec3 trailPoint(int fighter, int i) const { return trails_[fighter].p[i]; }
    // The Nun picture over a held rival: where (world) and how opaque; alpha 0 when none.
    Vec3 nunAt{0, 0, 0};
    double nunSize = 0;
    double nunAlpha = 0;
    bool guarding = false;  // either fighter guards (the page's body class)
    std::size_t peakParticles = 0;
    std::size_t peakRecords = 0;
    long droppedRecords = 0;

private:
    struct Trail {
        std::array<Vec3, kTrailPoints> p{};
        std::array<double, kTrailPoints> life{};
        int count = 0;
        double lastFrame = -1;
    };
    struct Mote {
        Vec3 p;
        double phase = 0;
    };

    Particle& spawn();
    DrawRecord* record(Mesh mesh);
    void orb(const Vec3& p, const Vec3& s, const Vec3& color, double alpha, bool additive = true, double turn = 0);
    void ring(const Vec3& p, double scale, double tiltX, double turnY, const Vec3& color, double alpha);
    void tri(const Mat4& model, const Vec3& color, double alpha, bool additive, float emissive = 1);
    void thinBox(const Vec3& a, const Vec3& b, double thick, const Vec3& color, double alpha);
    void emit(int n, const Vec3& at, double spread, const Vec3& vlo, const Vec3& vhi, double lifeLo, double lifeHi,
              double max, double sizeLo, double sizeHi, const Vec3& c1, const Vec3& c2, double odds1, bool flame);

    void elementalTrails(const FightGame& game, const FrameView& view, double dt);
    void projectiles(const FightGame& game, double dt, double time);
    void particles(double dt, double time);
    void contactTrails(const FightGame& game, const FrameView& view, double dt);
    void motes(double time);
    void guardAura(const FightGame& game, double time);
    void signatures(const FightGame& game, const FrameView& view, double dt, double time, int steps);
    void surfaceUpdate(double dt, double time);
    void ringFilter();

    FxRandom rnd_;
    Pool<Particle, kParticles> items_;
    Pool<SurfaceParticle, kSurface> surface_;
    std::array<Trail, 2> trails_{};
    std::array<Mote, kMotes> motes_{};
    std::vector<DrawRecord> records_;
    double lastFrame_ = -1;  // the game's frame at the last update (steps since then)
    double wispClock_[2] = {0, 0};
};

}  // namespace zorv::fx

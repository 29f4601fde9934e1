/*
 * Builds and animates the stages' scenery. Seeded generators paint tiling sand and field textures,
 * and closed-form functions of time give the galleys' motion, the default light, the flickering
 * cave fire and crowd cheer levels. `StageAnimator` keeps one state per piece and, on each
 * `update`, rewrites model, opacity, visibility and shadow casting for the animated pieces only,
 * plus the oar bone palettes. `Batches` and the shape helpers gather geometry into named pieces.
 * `buildStage` runs the stage's builder, adds wall meshes, reorders pieces as ground, then solid,
 * then blended, and poses animated pieces at time zero through a temporary animator.
 */
#include "stages/scenery.h"

#include <algorithm>
#include <cmath>

#include "sim/stages.h"
#include "stages/stage_parts.h"

namespace zorv::stages {
namespace {

// The result lies in [0, 1) for negative inputs as well: fract(-0.25) = 0.75.
double fract(double x) { return x - std::floor(x); }

// Mixes all 32 bits with xor-shifts and multiplies, so neighbouring inputs give unrelated outputs.
// `smoothNoise` uses it for its lattice values.
std::uint32_t hash32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Rounds first, then clamps, so 300 becomes 255 and -4 becomes 0.
std::uint8_t byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Coordinates wrap modulo the texture size, negatives included, so -1 maps to n - 1 and strokes
// crossing an edge continue on the opposite side, which keeps the texture tiling. Alpha is always
// opaque.
void putPixel(std::vector<std::uint8_t>& px, int x, int y, double r, double g, double b) {
    const int n = kGroundTextureSize;
    x = ((x % n) + n) % n;
    y = ((y % n) + n) % n;
    std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * n + x) * 4;
    p[0] = byte(r);
    p[1] = byte(g);
    p[2] = byte(b);
    p[3] = 255;
}

}  // namespace

// ------------------------------------------------------------------------------- textures

std::vector<std::uint8_t> sandTexture() {
    const int n = kGroundTextureSize;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * n * 4);
    // A fixed seed gives the same texture on every run.
    Lcg rnd(911);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // A smooth ripple of about ±12 plus ±8 noise. The same offset goes on all three
            // channels, so it shifts brightness, not hue.
            const double ripple =
                9 * (std::sin(0.09 * x + 3.2 * std::sin(0.03 * y)) * 0.5 + 0.3 * std::sin(0.045 * y + 0.02 * x));
            const double v = ripple + (rnd.next() - 0.5) * 16;
            putPixel(px, x, y, 214 + v, 188 + v, 140 + v);
        }
    }
    // 2600 grit specks, dark or light on an even draw.
    for (int k = 0; k < 2600; ++k) {
        const int x = static_cast<int>(rnd.next() * n), y = static_cast<int>(rnd.next() * n);
        if (rnd.next() < 0.5) putPixel(px, x, y, 150, 126, 88);  // dark grit
        else putPixel(px, x, y, 240, 226, 192);                  // light grit
    }
    return px;
}

std::vector<std::uint8_t> fieldTexture() {
    const int n = kGroundTextureSize;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * n * 4);
    Lcg rnd(61);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double patch = 8 * (std::sin(0.023 * x) * std::sin(0.028 * y) + 0.4 * std::sin(0.06 * x + 0.04 * y));
            const double v = patch + (rnd.next() - 0.5) * 25;
            putPixel(px, x, y, 125 + v, 141 + v, 85 + v);
        }
    }
    // 12000 grass blades, each 2 to 5 pixels going up (y decreasing). Each step leans by up to
    // ±0.4 pixel, and blades wrap at the edges through `putPixel`.
    for (int k = 0; k < 12000; ++k) {
        const double x = rnd.next() * n, y = rnd.next() * n;
        const double lean = (rnd.next() - 0.5) * 0.8;
        const int length = 2 + static_cast<int>(rnd.next() * 4);
        const bool light = rnd.next() < 0.5;
        for (int s = 0; s < length; ++s) {
            const int px0 = static_cast<int>(x + lean * s), py0 = static_cast<int>(y - s);
            if (light) putPixel(px, px0, py0, 156, 172, 104);
            else putPixel(px, px0, py0, 92, 108, 60);
        }
    }
    return px;
}

// ------------------------------------------------------------------------------- the galley

double wrapShipX(double x) {
    // Wraps x into [-57, 57). Example: x = 60 gives m = 117, floor(117 / 114) = 1, and 117 - 114 -
    // 57 = -54.
    const double m = x + 57;
    return m - 114 * std::floor(m / 114) - 57;
}

ShipPose galleyPose(const Galley& g, double t) {
    ShipPose p;
    // Moves at `speed` along `dir` and wraps. The heading is 0 or pi by the sign of `dir`.
    p.x = wrapShipX(g.x0 + g.dir * g.speed * t);
    // Bob, roll, pitch and oar stroke all take the galley's `phase`, so several galleys stay out
    // of step.
    p.y = -0.84 + 0.04 * std::sin(0.92 * t + g.phase);
    p.z = g.z;
    p.heading = g.dir > 0 ? 0 : kPi;
    p.roll = 0.015 * std::sin(0.81 * t + g.phase);
    p.pitch = 0.008 * std::sin(0.69 * t + g.phase);
    p.stroke = std::sin(2.15 * t + g.phase);
    return p;
}

Mat4 galleyModel(const Galley& g, const ShipPose& p) {
    // Heading about the vertical, then roll about the keel (x) and pitch about the beam (z).
    Mat4 m = M::mul(M::translate(p.x, p.y, p.z), M::ry(p.heading));
    m = M::mul(m, M::rx(p.roll));
    m = M::mul(m, M::rz(p.pitch));
    // The scale sits nearest the vertices, so the ship is scaled in its own frame before pitch,
    // roll, heading and position apply.
    return M::mul(m, M::scale(g.scale));
}

// ------------------------------------------------------------------------------- light

SceneLight defaultLight() {
    // The fire colour and fire vector are zeroed here; `caveFire` is what sets them.
    SceneLight l;
    l.dir = {-0.45, 0.85, 0.65};
    l.key = {1.10, 0.94, 0.78};
    l.ambLo = {0.27, 0.245, 0.215};
    l.ambHi = {0.32, 0.37, 0.44};
    l.fill = {0.50, 0.67, 0.95};
    l.fireCol = {0, 0, 0};
    l.fire = {0, 0, 0, 0};
    return l;
}

// An orthographic light box seen from (-7, 13, 9) toward the origin.
Mat4 defaultLightProjection() { return M::mul(M::ortho(-9, 9, -6, 8, 0.1, 30), M::look({-7, 13, 9}, {0, 0, 0})); }

// Value noise: each integer gets a hashed value in [0, 1), and points between are eased with u =
// 3f² - 2f³. At x = 2.5, f = 0.5 and u = 0.5, halfway between the two values; at integers the
// result is the lattice value itself, so the curve is continuous.
double smoothNoise(double x, std::uint32_t seed) {
    const double i = std::floor(x);
    const double f = x - i;
    const auto at = [&](double k) {
        // The seed is xored in before hashing, so different seeds give different sequences. The
        // low 24 bits divided by 2^24 give a value in [0, 1).
        const std::uint32_t h = hash32(static_cast<std::uint32_t>(static_cast<std::int64_t>(k)) * 2654435761u ^ seed);
        return (h & 0xffffff) / 16777216.0;
    };
    const double u = f * f * (3 - 2 * f);
    return at(i) + (at(i + 1) - at(i)) * u;
}

CaveFire caveFire(double t) {
    CaveFire c;
    const double n1 = smoothNoise(t * 7.3, 101), n2 = smoothNoise(t * 4.1, 202);
    // Flicker stays around 0.82, within about ±0.21. It scales the key light, the fire strength
    // and, through the animator, the cave pieces.
    c.flicker = 0.82 + 0.1 * std::sin(9.1 * t) + 0.06 * std::sin(23.7 * t + 1.3) + 0.1 * (n1 - 0.5);
    c.sway = 0.028 * std::sin(3.3 * t) + 0.02 * (n2 - 0.5);
    SceneLight& l = c.light;
    l.dir = V::norm({c.sway, -0.05 + 0.01 * std::sin(5.1 * t), 1});
    l.key = V::mul({1.32, 0.74, 0.38}, c.flicker);
    l.ambLo = {0.06, 0.05, 0.045};
    l.ambHi = {0.24, 0.17, 0.11};
    l.fill = {0.1, 0.12, 0.17};
    l.fireCol = {1.0, 0.52, 0.2};
    // The fourth component grows with the flicker: 2.4 at flicker 1.
    l.fire = {0, 1.2f, 12.9f, static_cast<float>(2.4 * c.flicker)};
    c.from = {6 * c.sway, 0.38 + 0.04 * std::sin(7.3 * t), 12.5};
    // A perspective light near the fire, sliding sideways with the sway and looking into the cave
    // at (0, 2.8, -10.9).
    c.lightVP = M::mul(M::perspective(1.1, 1.75, 2.2, 30), M::look(c.from, {0, 2.8, -10.9}));
    return c;
}

// A KO gives 1, a super 0.6, a throw impact 0.5 and a hit of rank 4 or more 0.45. Anything else
// gives 0, which `cheerFor` ignores.
double cheerLevel(std::string_view type, double rank) {
    if (type == "ko") return 1;
    if (type == "super") return 0.6;
    if (type == "throwImpact") return 0.5;
    if (type == "hit" && rank >= 4) return 0.45;
    return 0;
}

// ------------------------------------------------------------------------------- animator

StageAnimator::StageAnimator(const Stage& stage)
    : anims_(stage.anims), galleys_(stage.galleys), shipModels_(stage.galleys.size()), states_(stage.pieces.size()) {
    cave_ = stage.id == "cave";
    for (std::size_t k = 0; k < stage.pieces.size(); ++k) {
        const ArenaPiece& p = stage.pieces[k];
        PieceState& s = states_[k];
        s.model = p.model;
        s.alpha = p.alpha;
        s.emissive = p.emissive;
        s.cast = p.cast;
        // Only these indices are touched by `update`. Pieces with `Anim::None` keep their
        // build-time state.
        if (anims_[k].kind != Anim::None) animated_.push_back(static_cast<int>(k));
        if (anims_[k].kind == Anim::ShipOars) {
            // Each oar piece gets its own palette of 25 identity matrices, 16 floats each, in the
            // same piece order as `animated_`.
            palettes_.emplace_back(static_cast<int>(k), Palette{});
            Palette& pal = palettes_.back().second;
            for (int b = 0; b < 25; ++b) {
                const Mat4 id = M::id();
                std::copy(id.begin(), id.end(), pal.begin() + b * 16);
            }
        }
    }
    // Poses every animated piece at time 0 with zero step and an eye at (0, 2.5, 8), so states are
    // valid before the first frame.
    update(0, 0, 0, {0, 2.5, 8});
}

// Linear search. Returns null for any piece without oars.
const Palette* StageAnimator::palette(std::size_t piece) const {
    for (const auto& [index, pal] : palettes_)
        if (index == static_cast<int>(piece)) return &pal;
    return nullptr;
}

// Keeps the larger value, clamped to 0..1, so a weaker event never lowers a louder cheer.
void StageAnimator::raiseCheer(double level) { cheer_ = std::max(cheer_, std::clamp(level, 0.0, 1.0)); }

void StageAnimator::cheerFor(std::string_view type, double rank) {
    const double level = cheerLevel(type, rank);
    if (level > 0) raiseCheer(level);
}

void StageAnimator::update(double time, double dt, double realDt, const Vec3& eye) {
    time_ = time;
    const double t = time;
    // Falls by 0.45 per second of game time, so a full cheer fades in about 2.2 s. Negative `dt`
    // is ignored.
    cheer_ = std::max(0.0, cheer_ - 0.45 * std::max(0.0, dt));

    if (cave_) {
        const CaveFire fire = caveFire(t);
        flicker_ = fire.flicker;
        light_ = fire.light;
        lightVP_ = fire.lightVP;
        // The parapet fades when the eye is beyond it; each side's ledges when the eye is out
        // past them on that side.
        const double step = std::min(1.0, 9 * std::max(realDt, 0.016));
        const double targets[3] = {eye.z > 9.25 ? 0.0 : 1.0, eye.x < -9.6 ? 0.0 : 1.0, eye.x > 9.6 ? 0.0 : 1.0};
        for (int g = 0; g < 3; ++g) fades_[g] += (targets[g] - fades_[g]) * step;
    }

    for (std::size_t g = 0; g < galleys_.size(); ++g) shipModels_[g] = galleyModel(galleys_[g], galleyPose(galleys_[g], t));
    // `palettes_` was filled in the same order as `animated_`, so the n-th oar piece here uses the
    // n-th palette.
    std::size_t paletteSlot = 0;
    for (const int index : animated_) {
        const AnimatedPart& a = anims_[index];
        PieceState& s = states_[index];
        switch (a.kind) {
            case Anim::ShipPart:
                s.model = shipModels_[a.a];
                break;
            case Anim::ShipOars:
                s.model = shipModels_[a.a];
                galleyOarBones(galleys_[a.a], t, palettes_[paletteSlot++].second.data());
                break;
            case Anim::Foam: {
                const double w = std::sin(0.85 * t);
                s.alpha = static_cast<float>(0.31 + 0.10 * w);
                s.model = M::translate(0, 0.015 * w, 0.06 * w);
                break;
            }
            case Anim::SunHalo:
                s.alpha = static_cast<float>(0.20 + 0.04 * std::sin(0.7 * t));
                break;
            case Anim::Fire: {
                // `a.a` sets the speed and the position offsets the phase, so fires differ. The
                // size factor stays within 1 ± 0.22, and the flame is 1.25 times taller than wide.
                const double tau = t * a.a / 10.0 + 1.7 * a.p.x + a.p.z;
                const double f = 1 + 0.14 * std::sin(tau) + 0.08 * std::sin(2.7 * tau);
                s.model = M::mul(M::translate(a.p), M::scale(a.b * f, a.b * f * 1.25, a.b * f));
                break;
            }
            case Anim::CavePuff: {
                const double fl = flicker_;
                // Each puff cycles at 0.85 per second with its own offset. Over a cycle it rises
                // 1.5 × flicker and shrinks from 0.34 to 0.14 × flicker. Opacity ramps in over the
                // first eighth, then fades: at phase 0.0625 it is 0.75 × 0.9375 × 0.5 ≈ 0.35.
                const double phase = fract(t * 0.85 + a.a / 13.0);
                const double x = 0.22 * std::sin(a.a * 2.4 + t * 1.7) * (1 - phase);
                const double z = 12.9 + 0.18 * std::cos(a.a * 1.9 + t * 1.3) * (1 - phase);
                const double r = (0.34 - 0.2 * phase) * fl;
                s.model = M::mul(M::translate(x, 0.3 + 1.5 * phase * fl, z), M::scale(r, r * 1.5, r));
                s.alpha = static_cast<float>(0.75 * (1 - phase) * std::min(1.0, phase * 8));
                s.visible = s.alpha > 0.01;
                break;
            }
            case Anim::CaveGlow: {
                const double fl = flicker_;
                s.model = M::mul(M::translate(0, 1.0, 12.9), M::scale(2.2 * fl, 1.8 * fl, 2.2 * fl));
                s.alpha = static_cast<float>(0.04 + 0.025 * fl);
                break;
            }
            case Anim::Beacon:
            case Anim::BeaconGlow:
            case Anim::BeaconHalo: {
                // All three beacon parts share one flicker. The flame cycles at 0.7 per second,
                // rising and shrinking as it fades.
                const double fl = 0.85 + 0.1 * std::sin(8.3 * t) + 0.06 * std::sin(19.1 * t + 1.1);
                if (a.kind == Anim::Beacon) {
                    const double phase = fract(t * 0.7 + a.a / 6.0);
                    const double r = a.b * (0.55 - 0.3 * phase) * fl;
                    s.model = M::mul(M::translate(a.p.x, a.p.y + a.b * 1.4 * phase, a.p.z), M::scale(r, r * 1.4, r));
                    s.alpha = static_cast<float>(0.8 * (1 - phase));
                } else if (a.kind == Anim::BeaconGlow) {
                    s.model = M::mul(M::translate(a.p), M::scale(a.b * 2.2 * fl));
                    s.alpha = static_cast<float>(0.16 * fl);
                } else {
                    s.model = M::mul(M::translate(a.p), M::scale(a.b * 6 * fl));
                    s.alpha = static_cast<float>(0.045 + 0.02 * std::sin(1.7 * t));
                }
                break;
            }
            case Anim::Crowd: {
                const double c = cheer_;
                // At cheer 0 the crowd bobs 0.012 at rate 3. At full cheer it bobs 0.102 at rate
                // 9. `fabs` keeps the bob above rest, and `a.a` offsets each section.
                const double bob = (0.012 + 0.09 * c) * std::fabs(std::sin(t * (3 + 6 * c) + 1.7 * a.a));
                s.model = M::translate(0, bob, 0);
                break;
            }
            case Anim::FadeParapet:
            case Anim::FadeLeft:
            case Anim::FadeRight: {
                // Index 0 is the parapet, 1 the left ledges and 2 the right. Opacity snaps to 1
                // above 0.99, the piece hides below 0.03, and it casts shadows only when fully
                // opaque.
                const double f = fades_[a.kind == Anim::FadeParapet ? 0 : (a.kind == Anim::FadeLeft ? 1 : 2)];
                s.alpha = f > 0.99 ? 1.0f : static_cast<float>(f);
                s.visible = f > 0.03;
                s.cast = s.alpha >= 1;
                break;
            }
            case Anim::None:
                break;
        }
    }
}

// ------------------------------------------------------------------------------ building aids

Builder& Batches::at(const std::string& name, const Vec3& colour, int kind, float alpha, float emissive, int texture,
                     bool cast) {
    // Looked up by name, so the first call fixes the piece's colour, kind, opacity, glow, texture
    // and shadow flag; later calls with that name return the same builder and ignore the other
    // arguments.
    for (auto& [piece, builder] : batches_)
        if (piece.name == name) return builder;
    ArenaPiece piece;
    piece.name = name;
    piece.color = colour;
    piece.kind = kind;
    piece.alpha = alpha;
    piece.emissive = emissive;
    piece.texture = texture;
    piece.cast = cast && alpha >= 1;
    batches_.emplace_back(std::move(piece), Builder{});
    return batches_.back().second;
}

Builder& Batches::at(const std::string& name, std::string_view colour, int kind, float alpha, float emissive,
                     int texture, bool cast) {
    // Same as the overload above, with the colour given as a hex string.
    return at(name, hex(colour), kind, alpha, emissive, texture, cast);
}

// Empty builders add no piece. Each flushed piece gets a default animation, keeping `pieces` and
// `anims` the same length, and the list is cleared for reuse.
void Batches::flushInto(Stage& stage) {
    for (auto& [piece, builder] : batches_) {
        if (builder.i.empty()) continue;
        piece.mesh = builder.data();
        stage.pieces.push_back(std::move(piece));
        stage.anims.push_back({});
    }
    batches_.clear();
}

// Returns the piece's index at this moment. `buildStage` later reorders pieces but carries each
// animation along with its piece.
int addAnimated(Stage& stage, ArenaPiece piece, AnimatedPart animation) {
    stage.pieces.push_back(std::move(piece));
    stage.anims.push_back(animation);
    return static_cast<int>(stage.pieces.size()) - 1;
}

// Four sloping faces, no base, each with a flat normal from (c - a) × (apex - a). For the front
// face this is (0, 2h², 2h·height), which points outward and up.
void pyramid(Builder& b, const Vec3& base, double side, double height, double yaw) {
    const double h = side / 2;
    const Mat4 m = M::mul(M::translate(base), M::ry(yaw));
    const Vec3 apex = M::point(m, {0, height, 0});
    const Vec3 corners[4] = {M::point(m, {-h, 0, h}), M::point(m, {h, 0, h}), M::point(m, {h, 0, -h}),
                             M::point(m, {-h, 0, -h})};
    for (int k = 0; k < 4; ++k) {
        const Vec3& a = corners[k];
        const Vec3& c = corners[(k + 1) % 4];
        const Vec3 n = V::norm(V::cross(V::sub(c, a), V::sub(apex, a)));
        const std::uint32_t i0 = b.vertex(a, n, {0, 0});
        const std::uint32_t i1 = b.vertex(c, n, {1, 0});
        const std::uint32_t i2 = b.vertex(apex, n, {0.5f, 1});
        b.tri(i0, i1, i2);
    }
}

// A box of width `w` and depth `h`, as long as the segment along its y axis. It is turned from +y
// onto the segment's direction and centred at the midpoint. A zero-length segment adds nothing.
void beam(Builder& b, const Vec3& a, const Vec3& c, double w, double h) {
    const Vec3 d = V::sub(c, a);
    const double length = V::len(d);
    if (length < 1e-9) return;
    Builder unit;
    unit.box({0, 0, 0}, {w, length, h});
    const Mat4 m = M::mul(M::translate(V::mul(V::add(a, c), 0.5)), M::fromTo({0, 1, 0}, V::mul(d, 1 / length)));
    b.append(unit, m);
}

// Builds seg + 1 inner and outer vertex pairs, the last repeating the first point so the texture's
// u can run 0 to 1. Each quad joins pair k to pair k + 1.
void ellipseRing(Builder& b, double rx, double rz, double width, double y, int seg) {
    const std::uint32_t start = b.vertexCount();
    for (int k = 0; k <= seg; ++k) {
        const double a = 2 * kPi * k / seg;
        const double c = std::cos(a), s = std::sin(a);
        b.vertex({(rx - width / 2) * c, y, (rz - width / 2) * s}, {0, 1, 0}, {float(k) / seg, 0});
        b.vertex({(rx + width / 2) * c, y, (rz + width / 2) * s}, {0, 1, 0}, {float(k) / seg, 1});
    }
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(seg); ++k) {
        const std::uint32_t a = start + 2 * k;
        b.quad(a, a + 2, a + 3, a + 1);
    }
}

// A fan with seg + 1 rim vertices, the first repeated at the end. The order centre, k + 1, k winds
// counter-clockwise seen from above, matching the +y normal.
void ellipseDisc(Builder& b, double cx, double cz, double rx, double rz, double y, int seg) {
    const std::uint32_t centre = b.vertex({cx, y, cz}, {0, 1, 0}, {0.5f, 0.5f});
    for (int k = 0; k <= seg; ++k) {
        const double a = 2 * kPi * k / seg;
        b.vertex({cx + rx * std::cos(a), y, cz + rz * std::sin(a)}, {0, 1, 0},
                 {float(0.5 + 0.5 * std::cos(a)), float(0.5 + 0.5 * std::sin(a))});
    }
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(seg); ++k) b.tri(centre, centre + 2 + k, centre + 1 + k);
}

// ------------------------------------------------------------------------------ stages

double terrainHeight(std::string_view id, double x, double z) {
    // The id goes through `stageById`, and heights follow the id it returns.
    const std::string_view stage = stageById(id).id;
    if (stage == "giza") return gizaHeight(x, z);
    if (stage == "ephesus") return ephesusHeight(x, z);
    if (stage == "cave") return caveHeight(x, z);
    if (stage == "aegean") return meadowHeight(x, z);
    return 0;  // the quay and the sand are flat
}

Stage buildStage(std::string_view id) {
    const StageInfo& info = stageById(id);
    Stage s;
    s.id = info.id;
    // Any other resolved id builds the Aegean stage.
    if (s.id == "giza") buildGiza(s);
    else if (s.id == "ephesus") buildEphesus(s);
    else if (s.id == "cave") buildCave(s);
    else if (s.id == "alexandria") buildAlexandria(s);
    else if (s.id == "colosseum") buildColosseum(s);
    else buildAegean(s);
    // The cave's rock walls, parapet and ledges are its scenery: its wall lines get no mesh.
    const WallDef* walls = wallsOf(s.id);
    if (walls && s.id != "cave") {
        for (ArenaPiece& piece : buildWalls(*walls)) {
            s.pieces.push_back(std::move(piece));
            s.anims.push_back({});
        }
    }
    // The ground first, then the solid pieces, then the blended ones (drawn over what stands
    // behind them).
    std::vector<std::size_t> order(s.pieces.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    const auto rank = [&](std::size_t k) {
        const std::string& name = s.pieces[k].name;
        // Names ending in " ground" rank 0, blended pieces (alpha below 1) rank 2 and the rest
        // rank 1. The stable sort keeps build order within each rank, so a solid piece built after
        // a blended one still moves ahead of it.
        if (name.size() >= 7 && name.compare(name.size() - 7, 7, " ground") == 0) return 0;
        return s.pieces[k].alpha < 1 ? 2 : 1;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
    std::vector<ArenaPiece> pieces;
    std::vector<AnimatedPart> anims;
    for (const std::size_t k : order) {
        // Animations move with their pieces, so each index still pairs a piece with its animation.
        pieces.push_back(std::move(s.pieces[k]));
        anims.push_back(s.anims[k]);
    }
    s.pieces = std::move(pieces);
    s.anims = std::move(anims);
    // Animated pieces start where the clock's zero puts them.
    const StageAnimator start(s);
    for (const int k : start.animated()) s.pieces[k].model = start.state(k).model;
    return s;
}

}  // namespace zorv::stages

#include "fighter/tunic_cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "sim/detmath.h"
#include "sim/geometry.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace zorv::fighter {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStep = 1.0 / 120;
constexpr double kFloor = 0.025;
constexpr double kNearALeg = -2;  // a leg clearance: found touching a leg this frame

Vec3 lerp3(const Vec3& a, const Vec3& b, double t) { return V::lerp(a, b, t); }

// Shape stiffness by row: the waist follows its goal firmly, the hem loosely.
double shapeStiffness(int row, double low) { return row <= 4 ? 100 : (row <= 8 ? 28 : low); }

// Two doubles side by side; arithmetic is lane by lane and IEEE-exact, so a pair computes
// exactly what two scalar passes would.
using Pair = double __attribute__((vector_size(16)));

Pair sqrtPair(Pair v) {
#if defined(__wasm_simd128__)
    return reinterpret_cast<Pair>(wasm_f64x2_sqrt(reinterpret_cast<v128_t>(v)));
#elif defined(__SSE2__)
    return __builtin_ia32_sqrtpd(v);
#else
    return Pair{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

// Four floats side by side, lane by lane IEEE-exact like Pair.
using Quad = float __attribute__((vector_size(16)));

Quad sqrtQuad(Quad v) {
#if defined(__wasm_simd128__)
    return reinterpret_cast<Quad>(wasm_f32x4_sqrt(reinterpret_cast<v128_t>(v)));
#elif defined(__SSE__)
    return __builtin_ia32_sqrtps(v);
#else
    return Quad{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

}  // namespace

TunicCloth::TunicCloth() {
    rest_.resize(kParticles);
    invMass_.resize(kParticles);
    for (int p = 0; p < kPanels; ++p) {
        for (int r = 0; r < kRows; ++r) {
            const double t = double(r) / (kRows - 1);
            double rx, rz;
            if (t < 0.34) {
                rx = lerp(0.205, 0.298, smooth(t / 0.34));
                rz = lerp(0.150, 0.242, smooth(t / 0.34));
            } else {
                rx = lerp(0.298, 0.398, (t - 0.34) / 0.66);
                rz = lerp(0.242, 0.322, (t - 0.34) / 0.66);
            }
            const double y = 1.264 - 0.59 * t;
            for (int c = 0; c < kCols; ++c) {
                const double u = double(c) / (kCols - 1);
                const double theta = -kPi / 2 - 0.10 + u * (kPi + 0.20) + p * kPi;
                const double fold = (0.002 + 0.006 * t) * dm::cos(16 * theta + 0.8 * t);
                const int i = index(p, c, r);
                rest_[i] = {(rx + fold) * dm::sin(theta), y, -0.012 + (rz + fold) * dm::cos(theta)};
                invMass_[i] = r == 0 ? 0 : (r == 1 ? 0.12 : 1);
            }
        }
    }
    auto link = [&](int a, int b, double k) {
        const double w = invMass_[a] + invMass_[b];
        if (w == 0) return;  // both ends pinned: nothing to solve
        constraints_.push_back({a, b, V::len(V::sub(rest_[a], rest_[b])), k * invMass_[a] / w, k * invMass_[b] / w});
    };
    for (int p = 0; p < kPanels; ++p) {
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                if (c + 1 < kCols) link(index(p, c, r), index(p, c + 1, r), 0.96);
                if (r + 1 < kRows) link(index(p, c, r), index(p, c, r + 1), 0.99);
                if (c + 1 < kCols && r + 1 < kRows) {
                    link(index(p, c, r), index(p, c + 1, r + 1), 0.45);
                    link(index(p, c + 1, r), index(p, c, r + 1), 0.45);
                }
                if (c + 2 < kCols) link(index(p, c, r), index(p, c + 2, r), 0.20);
                if (r + 2 < kRows) link(index(p, c, r), index(p, c, r + 2), 0.34);
            }
        }
    }
    // Side seams above the open slits of the bottom four rows.
    for (int r = 0; r <= 14; ++r) {
        const double k = r <= 7 ? 0.75 : 0.45;
        link(index(0, 0, r), index(1, kCols - 1, r), k);
        link(index(0, kCols - 1, r), index(1, 0, r), k);
    }
    orderForIndependence();
    pos_ = prev_ = goal_ = prevGoal_ = rest_;
    legCheckedAt_.assign(kParticles, Vec3{});
    legClearance2_.assign(kParticles, -1.0);

    // Render grid: each panel sampled bilinearly, cells and fractions fixed here. The columns
    // and rows of the render grid fall in the same particle columns and rows on every line, so
    // the sampling is kept per column and per row.
    for (int k = 0; k < kRenderCols; ++k) {
        const double gu = double(k) / (kRenderCols - 1) * (kCols - 1);
        const int c0 = std::min(int(gu), kCols - 2);
        renderColumns_[k] = {c0, float(gu - c0)};
    }
    for (int j = 0; j < kRenderRows; ++j) {
        const double gv = double(j) / (kRenderRows - 1) * (kRows - 1);
        const int r0 = std::min(int(gv), kRows - 2);
        renderRows_[j] = {r0, float(gv - r0)};
    }
    for (int p = 0; p < kPanels; ++p) {
        const std::uint32_t base = static_cast<std::uint32_t>(p * kRenderCols * kRenderRows);
        for (int j = 0; j + 1 < kRenderRows; ++j) {
            for (int k = 0; k + 1 < kRenderCols; ++k) {
                const std::uint32_t a = base + j * kRenderCols + k, b = a + 1, c = a + kRenderCols, d = c + 1;
                indices_.insert(indices_.end(), {a, c, b, b, c, d});
            }
        }
    }
    constexpr std::size_t kRenderVertices = std::size_t(kPanels) * kRenderCols * kRenderRows;
    rowsAcross_.resize(std::size_t(kPanels) * kRows * kRenderCols);
    renderPositions_.assign(kRenderVertices * 3, 0.0f);
    vertices_.assign(kRenderVertices * kVertexFloats, 0.0f);
    for (std::size_t n = 0; n < kRenderVertices; ++n) {
        const int p = int(n) / (kRenderCols * kRenderRows);
        const int local = int(n) % (kRenderCols * kRenderRows);
        const double u = double(local % kRenderCols) / (kRenderCols - 1);
        const double v = double(local / kRenderCols) / (kRenderRows - 1);
        float* out = &vertices_[n * kVertexFloats];
        out[6] = static_cast<float>(0.5 * p + 0.5 * u);
        out[7] = static_cast<float>(1 - v);
        out[12] = 1;  // joint 0, weight 1 (drawn unskinned)
    }
}

void TunicCloth::computeGoals(const ClothInput& in) {
    Mat4 b0, b1;
    std::copy_n(in.bones->begin(), 16, b0.begin());
    std::copy_n(in.bones->begin() + 16, 16, b1.begin());
    const Mat4 w0 = M::mul(in.root, b0), w1 = M::mul(in.root, b1);
    for (int i = 0; i < kParticles; ++i) {
        const double t = smooth((rest_[i].y - 1.10) / 0.25);
        Vec3 g = lerp3(M::point(w0, rest_[i]), M::point(w1, rest_[i]), t);
        g.y = std::max(g.y, kFloor);
        goal_[i] = g;
    }
    // Below the waist the skirt hangs from its waistband with a slight inward taper.
    const double W = in.calmFight ? 0.42 : 0.9;
    const double hem = in.menu || in.presenting ? 0.73 : 0.80;
    const Vec3 forward = M::vector(w0, {0, 0, 1});
    const double h = std::hypot(forward.x, forward.z);
    const double c = h > 1e-9 ? forward.z / h : 1, s = h > 1e-9 ? forward.x / h : 0;
    for (int p = 0; p < kPanels; ++p) {
        for (int col = 0; col < kCols; ++col) {
            const int top = index(p, col, 0);
            const Vec3 anchor = goal_[top];
            for (int r = 1; r < kRows; ++r) {
                const double t = double(r) / (kRows - 1);
                const double g = smooth((t - 0.08) / 0.55) * W;
                const int i = index(p, col, r);
                const double scale = lerp(1, hem, smooth((t - 0.2) / 0.8));
                const double ox = (rest_[i].x - rest_[top].x) * scale, oz = (rest_[i].z - rest_[top].z) * scale;
                const Vec3 hang{anchor.x + ox * c + oz * s,
                                std::max(kFloor, anchor.y - (rest_[top].y - rest_[i].y)),
                                anchor.z - ox * s + oz * c};
                goal_[i] = lerp3(goal_[i], hang, g);
            }
        }
    }
}

void TunicCloth::resetToGoal() {
    pos_ = goal_;
    prev_ = goal_;
    prevGoal_ = goal_;
    projectionPending_ = true;
}

// Solving constraints one after another in the order they were made chains each to the last
// (they share a particle), so every square root waits for the previous one. Regrouped so that
// neighbours in the list never share a particle, the processor overlaps them; the solve is
// still sequential, only its order changes.
void TunicCloth::orderForIndependence() {
    std::vector<std::vector<Constraint>> groups;
    std::vector<std::vector<bool>> used;
    for (const Constraint& c : constraints_) {
        std::size_t g = 0;
        while (g < groups.size() && (used[g][c.a] || used[g][c.b])) ++g;
        if (g == groups.size()) {
            groups.emplace_back();
            used.emplace_back(kParticles, false);
        }
        groups[g].push_back(c);
        used[g][c.a] = used[g][c.b] = true;
    }
    constraints_.clear();
    groupEnds_.clear();
    for (const auto& group : groups) {
        constraints_.insert(constraints_.end(), group.begin(), group.end());
        groupEnds_.push_back(constraints_.size());
    }
}

void TunicCloth::solveOne(const Constraint& c) {
    Vec3& pa = pos_[c.a];
    Vec3& pb = pos_[c.b];
    const double dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len < 1e-12) return;
    const double stretch = (len - c.rest) / len;
    const double ca = stretch * c.shareA, cb = stretch * c.shareB;
    pa.x += dx * ca, pa.y += dy * ca, pa.z += dz * ca;
    pb.x -= dx * cb, pb.y -= dy * cb, pb.z -= dz * cb;
}

// Two constraints of one group share no particle, so solving them side by side gives exactly
// the positions solving them in turn would; the square roots and divisions go two at a time.
void TunicCloth::solvePair(const Constraint& c0, const Constraint& c1) {
    Vec3& a0 = pos_[c0.a];
    Vec3& b0 = pos_[c0.b];
    Vec3& a1 = pos_[c1.a];
    Vec3& b1 = pos_[c1.b];
    const Pair dx = Pair{b0.x, b1.x} - Pair{a0.x, a1.x};
    const Pair dy = Pair{b0.y, b1.y} - Pair{a0.y, a1.y};
    const Pair dz = Pair{b0.z, b1.z} - Pair{a0.z, a1.z};
    const Pair len = sqrtPair(dx * dx + dy * dy + dz * dz);
    if (len[0] < 1e-12 || len[1] < 1e-12) {  // a collapsed link skips its correction
        solveOne(c0);
        solveOne(c1);
        return;
    }
    const Pair stretch = (len - Pair{c0.rest, c1.rest}) / len;
    const Pair ca = stretch * Pair{c0.shareA, c1.shareA}, cb = stretch * Pair{c0.shareB, c1.shareB};
    const Pair ax = Pair{a0.x, a1.x} + dx * ca, ay = Pair{a0.y, a1.y} + dy * ca, az = Pair{a0.z, a1.z} + dz * ca;
    const Pair bx = Pair{b0.x, b1.x} - dx * cb, by = Pair{b0.y, b1.y} - dy * cb, bz = Pair{b0.z, b1.z} - dz * cb;
    a0 = {ax[0], ay[0], az[0]};
    a1 = {ax[1], ay[1], az[1]};
    b0 = {bx[0], by[0], bz[0]};
    b1 = {bx[1], by[1], bz[1]};
}

void TunicCloth::solveConstraints() {
    std::size_t i = 0;
    for (const std::size_t end : groupEnds_) {
        if (pairedSolve_) {
            for (; i + 1 < end; i += 2) solvePair(constraints_[i], constraints_[i + 1]);
        }
        for (; i < end; ++i) solveOne(constraints_[i]);
    }
}

void TunicCloth::collide(bool initial) {
    const Vec3 ax = M::vector(root_, {1, 0, 0}), ay = M::vector(root_, {0, 1, 0}), az = M::vector(root_, {0, 0, 1});
    // Each leg segment with its bounding sphere (wider while seating: that rule reaches further)
    // and the height band the sphere covers: a shin's band lies below almost the whole skirt, a
    // thigh's below the waist rows, so one comparison settles most pairs.
    struct Leg {
        Vec3 a, ab, centre;
        double ra, rb, len2, bound2, band;
    };
    std::array<Leg, 4> legs;
    double top = -1e9;  // no leg reaches above this height
    for (int k = 0; k < 4; ++k) {
        const Capsule& cap = capsules_[k];
        const double b = 0.5 * V::len(V::sub(cap.b, cap.a)) + std::max(cap.ra, cap.rb) + (initial ? 0.35 : 0.001);
        const Vec3 ab = V::sub(cap.b, cap.a);
        legs[k] = {cap.a, ab, V::mul(V::add(cap.a, cap.b), 0.5), cap.ra, cap.rb, V::dot(ab, ab), b * b,
                   b + 1e-6};  // the margin keeps the band test from rejecting what the sphere keeps
        top = std::max(top, legs[k].centre.y + legs[k].band);
    }
    // How far a particle at p may move before it could be inside a leg, squared, or kNearALeg.
    // A leg's exact test measures the distance from the closest axis point less the radius
    // there; moving p by s changes that distance by at most s and the closest point's parameter
    // by at most s / length, so the difference by at most s (1 + |rb - ra| / length). Its value
    // divided by that factor is the clearance, short of a margin that dwarfs the rounding of
    // this and of the exact tests. A particle found near a leg is tested every time for the rest
    // of the frame instead of measured again.
    std::array<double, 4> taper;
    for (int k = 0; k < 4; ++k) taper[k] = 1 + (legs[k].len2 > 0 ? std::abs(legs[k].rb - legs[k].ra) / std::sqrt(legs[k].len2) : 0);
    auto clearanceSquared = [&](const Vec3& p) {
        double clearance = 1e9;
        for (int k = 0; k < 4; ++k) {
            const Leg& leg = legs[k];
            const Vec3 fromA = V::sub(p, leg.a);
            const double t = leg.len2 > 0 ? clamp(V::dot(fromA, leg.ab) / leg.len2, 0.0, 1.0) : 0;
            const Vec3 off = V::sub(fromA, V::mul(leg.ab, t));
            clearance = std::min(clearance, (std::sqrt(V::dot(off, off)) - lerp(leg.ra, leg.rb, t)) / taper[k]);
        }
        clearance -= 1e-6;
        return clearance > 0 ? clearance * clearance : kNearALeg;
    };
    // Nothing farther from the hip point than the ellipsoid's longest semi-axis (0.257, with a
    // margin for rounding) can be inside it; the root only rotates, so its axes stay orthonormal.
    constexpr double kHipReach2 = 0.26 * 0.26;
    for (int panel = 0; panel < kPanels; ++panel) {
        // Row 0 is pinned to the waistband.
        for (int i = index(panel, 0, 1), last = index(panel, 0, kRows); i < last; ++i) {
            Vec3 p = pos_[i];
            double ox = 0, oz = 0;
            if (initial) {
                const double dx = goal_[i].x - hip_.x, dz = goal_[i].z - hip_.z;
                const double n = std::hypot(dx, dz);
                if (n > 1e-9) ox = dx / n, oz = dz / n;
            }
            // A particle that has stayed within its measured clearance of every leg cannot have
            // entered one, so the tests below would leave it as it is.
            const Vec3 moved = V::sub(p, legCheckedAt_[i]);
            const bool clear = legClearance_ && !initial && V::dot(moved, moved) < legClearance2_[i];
            const bool measure = legClearance_ && !initial && !clear && legClearance2_[i] != kNearALeg;
            for (int k = 0; !clear && k < 4 && p.y <= top; ++k) {
                const Leg& leg = legs[k];
                // Most particles are nowhere near a given leg segment.
                if (std::abs(p.y - leg.centre.y) > leg.band) continue;
                const Vec3 fromCentre = V::sub(p, leg.centre);
                if (V::dot(fromCentre, fromCentre) > leg.bound2) continue;
                const double t = leg.len2 > 0 ? clamp(V::dot(V::sub(p, leg.a), leg.ab) / leg.len2, 0.0, 1.0) : 0;
                const Vec3 closest = V::add(leg.a, V::mul(leg.ab, t));
                const double radius = lerp(leg.ra, leg.rb, t);
                const Vec3 off = V::sub(p, closest);
                if (initial) {
                    // Seating a fresh skirt: a particle caught inside a leg goes to the leg's far
                    // side, away from the hip, instead of the nearest surface.
                    const double along = off.x * ox + off.z * oz;
                    const double perp2 = V::dot(off, off) - along * along;
                    const double legOut = (closest.x - hip_.x) * ox + (closest.z - hip_.z) * oz;
                    if (legOut > -0.008 && perp2 < radius * radius && along < 0.035 && along > -0.34) {
                        const double push = std::sqrt(radius * radius - perp2) - along + 0.006;
                        p.x += ox * push;
                        p.z += oz * push;
                        continue;
                    }
                }
                const double d2 = V::dot(off, off);
                if (d2 < radius * radius && d2 > 1e-18) {
                    const double d = std::sqrt(d2);
                    p = V::add(closest, V::mul(off, radius / d));
                }
            }
            if (measure) {
                legCheckedAt_[i] = p;
                legClearance2_[i] = clearanceSquared(p);
            }
            // The hips: an ellipsoid about the hip point along the root's axes.
            const Vec3 rel = V::sub(p, hip_);
            if (V::dot(rel, rel) < kHipReach2) {
                const double lx = V::dot(rel, ax) / 0.257, ly = V::dot(rel, ay) / 0.205, lz = V::dot(rel, az) / 0.190;
                const double q2 = lx * lx + ly * ly + lz * lz;
                if (q2 < 1 && q2 > 1e-18) p = V::add(hip_, V::mul(rel, 1 / std::sqrt(q2)));
            }
            if (p.y < kFloor) {
                p.y = kFloor;
                prev_[i].x += (p.x - prev_[i].x) * 0.3;
                prev_[i].z += (p.z - prev_[i].z) * 0.3;
            }
            pos_[i] = p;
        }
    }
}

void TunicCloth::update(const ClothInput& inRaw, double dtRaw) {
    ClothInput in = inRaw;
    double dt = std::min(dtRaw, 1.0 / 30);
    if (in.victory) dt = 1.0 / 60, in.quality = 0;
    quality_ = in.quality;
    root_ = in.root;
    computeGoals(in);
    time_ += std::max(dt, 0.0);

    const Vec3 rootPos{in.root[12], in.root[13], in.root[14]};
    const double rootYaw = dm::atan2(in.root[8], in.root[10]);
    const bool teleported = initialised_ && V::len(V::sub(rootPos, lastRootPos_)) > 1.1;
    const bool swung = initialised_ && in.menu && std::abs(wrapAngle(rootYaw - lastRootYaw_)) > 0.05;
    bool warmUp = false;
    if (!initialised_ || teleported || dt < 0) {
        resetToGoal();
        accumulator_ = 0;
        ++resets_;
        initialised_ = true;
        warmUp = in.menu;
    } else if (swung) {
        resetToGoal();
    }
    lastRootPos_ = rootPos;
    lastRootYaw_ = rootYaw;
    lastSubsteps_ = 0;

    if (in.quality <= 0) {
        pos_ = goal_;
        prev_ = goal_;
        prevGoal_ = goal_;
        projectionPending_ = false;
    } else {
        step(in, dt);
        if (warmUp && !warming_) {
            warming_ = true;
            for (int k = 0; k < 10; ++k) update(in, 0.05);
            warming_ = false;
        }
    }
    if (!warming_) buildRender(in.y);
}

void TunicCloth::step(const ClothInput& in, double dt) {
    const PoseTargets& j = *in.joints;
    const int legs[4][2] = {{11, 0}, {14, 0}, {12, 1}, {15, 1}};
    for (int k = 0; k < 4; ++k) {
        const Segment& s = j.seg[legs[k][0]];
        const bool thigh = legs[k][1] == 0;
        capsules_[k] = {M::point(in.root, s.start), M::point(in.root, s.end), thigh ? 0.159 : 0.116, thigh ? 0.130 : 0.094};
    }
    hip_ = M::point(in.root, V::add(j.seg[0].start, {0, 0.024, -0.012}));
    std::fill(legClearance2_.begin(), legClearance2_.end(), -1.0);  // measured against old legs
    if (projectionPending_) {
        collide(true);
        prev_ = pos_;
        projectionPending_ = false;
    }
    const double low = in.calmFight ? 18 : (in.menu ? 15 : 9);
    const double wind = in.menu ? 0.25 : 1;
    const int iterations = in.quality >= 2 ? 5 : 3;
    // How far each row may stray from its goal: the hem swings, the waist hardly moves.
    std::array<double, kRows> reachByRow;
    for (int row = 0; row < kRows; ++row) reachByRow[row] = 0.024 + 0.55 * row / double(kRows - 1);

    accumulator_ += clamp(dt, 0.0, 0.05);
    const int n = std::min(6, static_cast<int>(std::floor(accumulator_ * 120)));
    accumulator_ -= n * kStep;
    if (accumulator_ < 0) accumulator_ = 0;
    lastSubsteps_ = n;
    for (int sub = 0; sub < n; ++sub) {
        const double mix = double(sub + 1) / n;
        // The wind depends only on the row.
        std::array<double, kRows> windX, windZ, stiffness;
        for (int row = 0; row < kRows; ++row) {
            const double fr = double(row) / (kRows - 1);
            windX[row] = 0.6 * dm::sin(1.2 * time_ + 2 * fr) * wind;
            windZ[row] = 0.3 * dm::cos(0.9 * time_ + fr) * wind;
            stiffness[row] = shapeStiffness(row, low);
        }
        for (int panel = 0; panel < kPanels; ++panel) {
            for (int i = index(panel, 0, 0); i < index(panel, 0, 1); ++i) {
                pos_[i] = prev_[i] = lerp3(prevGoal_[i], goal_[i], mix);  // the pinned waistband
            }
            for (int row = 1; row < kRows; ++row) {
                const double k = stiffness[row];
                for (int i = index(panel, 0, row), end = i + kCols; i < end; ++i) {
                    const Vec3 acc{windX[row] + (goal_[i].x - pos_[i].x) * k, -9.81 + (goal_[i].y - pos_[i].y) * k,
                                   windZ[row] + (goal_[i].z - pos_[i].z) * k};
                    const Vec3 old = pos_[i];
                    const Vec3 vel{clamp(pos_[i].x - prev_[i].x, -0.072, 0.072) * 0.963,
                                   clamp(pos_[i].y - prev_[i].y, -0.072, 0.072) * 0.963,
                                   clamp(pos_[i].z - prev_[i].z, -0.072, 0.072) * 0.963};
                    pos_[i] = V::add(V::add(pos_[i], vel), V::mul(acc, kStep * kStep));
                    prev_[i] = old;
                }
            }
        }
        for (int it = 0; it < iterations; ++it) {
            solveConstraints();
            collide(false);
            for (int panel = 0; panel < kPanels; ++panel) {
                for (int row = 1; row < kRows; ++row) {
                    const double reach = reachByRow[row];
                    for (int i = index(panel, 0, row), end = i + kCols; i < end; ++i) {
                        const Vec3 off = V::sub(pos_[i], goal_[i]);
                        const double d2 = V::dot(off, off);
                        if (d2 > reach * reach) pos_[i] = V::add(goal_[i], V::mul(off, reach / std::sqrt(d2)));
                    }
                }
            }
        }
        collide(false);
    }
    prevGoal_ = goal_;
}

void TunicCloth::buildRender(double y) {
    // Positions: each particle row resampled at the render columns, then each render vertex
    // between the two resampled rows about it (the same bilinear blend, each edge blended once).
    for (int p = 0; p < kPanels; ++p) {
        for (int r = 0; r < kRows; ++r) {
            const Vec3* line = &pos_[index(p, 0, r)];
            Vec3* across = &rowsAcross_[std::size_t(p * kRows + r) * kRenderCols];
            for (int k = 0; k < kRenderCols; ++k) {
                const RenderSample& c = renderColumns_[k];
                across[k] = lerp3(line[c.cell], line[c.cell + 1], c.f);
            }
        }
    }
    // Kept in a float grid for the normals, each render row as its x, y and z runs, and written
    // into the interleaved vertices.
    float* grid = renderPositions_.data();
    for (int p = 0; p < kPanels; ++p) {
        for (int j = 0; j < kRenderRows; ++j) {
            const RenderSample& r = renderRows_[j];
            const Vec3* top = &rowsAcross_[std::size_t(p * kRows + r.cell) * kRenderCols];
            const Vec3* bottom = top + kRenderCols;
            const std::size_t first = std::size_t(p * kRenderRows + j) * kRenderCols;
            float* gx = grid + 3 * first;
            float* gy = gx + kRenderCols;
            float* gz = gy + kRenderCols;
            float* out = &vertices_[first * kVertexFloats];
            for (int k = 0; k < kRenderCols; ++k, out += kVertexFloats) {
                const Vec3 at = lerp3(top[k], bottom[k], r.f);
                out[0] = gx[k] = static_cast<float>(at.x);
                out[1] = gy[k] = static_cast<float>(at.y - y);
                out[2] = gz[k] = static_cast<float>(at.z);
            }
        }
    }
    // Normals by central differences on each panel's render grid (one-sided at the borders),
    // in single precision like the vertices they go to: the cross product of the row-wise and
    // the column-wise difference, normalised with one root per vertex (a degenerate patch keeps
    // a zero normal). Inside a row four vertices go at a time, lane by lane the same arithmetic.
    constexpr int kRun = kRenderCols;
    for (int p = 0; p < kPanels; ++p) {
        const int base = p * kRenderCols * kRenderRows;
        for (int j = 0; j < kRenderRows; ++j) {
            const float* down = grid + 3 * (base + std::min(j + 1, kRenderRows - 1) * kRenderCols);
            const float* up = grid + 3 * (base + std::max(j - 1, 0) * kRenderCols);
            const float* row = grid + 3 * (base + j * kRenderCols);
            float* v = &vertices_[std::size_t(base + j * kRenderCols) * kVertexFloats];
            auto one = [&](int k) {
                const int l = std::max(k - 1, 0), r = std::min(k + 1, kRenderCols - 1);
                const float ux = row[r] - row[l], uy = row[kRun + r] - row[kRun + l], uz = row[2 * kRun + r] - row[2 * kRun + l];
                const float vx = down[k] - up[k], vy = down[kRun + k] - up[kRun + k], vz = down[2 * kRun + k] - up[2 * kRun + k];
                const float nx = vy * uz - vz * uy, ny = vz * ux - vx * uz, nz = vx * uy - vy * ux;
                const float l2 = nx * nx + ny * ny + nz * nz;
                const float inv = l2 > 0 ? 1.0f / std::sqrt(l2) : 0.0f;
                float* n = v + std::size_t(k) * kVertexFloats + 3;
                n[0] = nx * inv, n[1] = ny * inv, n[2] = nz * inv;
            };
            one(0);
            int k = 1;
            for (; k + 4 < kRenderCols; k += 4) {
                auto at = [](const float* f) {
                    Quad q;
                    std::memcpy(&q, f, sizeof q);
                    return q;
                };
                const Quad ux = at(row + k + 1) - at(row + k - 1);
                const Quad uy = at(row + kRun + k + 1) - at(row + kRun + k - 1);
                const Quad uz = at(row + 2 * kRun + k + 1) - at(row + 2 * kRun + k - 1);
                const Quad vx = at(down + k) - at(up + k);
                const Quad vy = at(down + kRun + k) - at(up + kRun + k);
                const Quad vz = at(down + 2 * kRun + k) - at(up + 2 * kRun + k);
                const Quad nx = vy * uz - vz * uy, ny = vz * ux - vx * uz, nz = vx * uy - vy * ux;
                const Quad l2 = nx * nx + ny * ny + nz * nz;
                const Quad one4 = Quad{1, 1, 1, 1}, zero4 = Quad{0, 0, 0, 0};
                const Quad inv = l2 > zero4 ? one4 / sqrtQuad(l2) : zero4;
                const Quad ox = nx * inv, oy = ny * inv, oz = nz * inv;
                for (int lane = 0; lane < 4; ++lane) {
                    float* n = v + std::size_t(k + lane) * kVertexFloats + 3;
                    n[0] = ox[lane], n[1] = oy[lane], n[2] = oz[lane];
                }
            }
            for (; k < kRenderCols; ++k) one(k);
        }
    }
}

ClothSnapshot TunicCloth::snapshot() const {
    ClothSnapshot s;
    s.particles = kParticles;
    s.triangles = static_cast<int>(indices_.size() / 3);
    s.minY = 1e9;
    for (int i = 0; i < kParticles; ++i) {
        s.maxDeviation = std::max(s.maxDeviation, V::len(V::sub(pos_[i], goal_[i])));
        s.minY = std::min(s.minY, pos_[i].y);
    }
    s.resets = resets_;
    s.quality = quality_;
    return s;
}

}  // namespace zorv::fighter

/*
 * Rebuilds a rest-pose body mesh for the rig by recomputing each vertex's four joint slots and
 * weights from its position, bulking the forearms, and then pulling torso vertices inward so a
 * tunic can sit over them. prepareBody runs these as separate passes over the interleaved vertex
 * array. Each vertex holds its position in floats 0–2, joint indices in 8–11 and weights in 12–15.
 * vBare keeps the positions from before the tunic fit, and bareI keeps every triangle except those
 * reaching past the wrist. i also drops triangles whose three vertices all lie hidden under the
 * tunic, using the cross-section and upper edge given by clothProfile and garmentTop.
 */
#include "fighter/body_prep.h"

#include <cmath>

#include "fighter/gear_config.h"
#include "fighter/skeleton.h"
#include "sim/geometry.h"

namespace zorv::fighter {

namespace {

struct ProfileRow {
    double y, rx, front, back;
};
// Tunic cross-section by height: half-width rx, then front and back z extents; rows must rise in y
// for clothProfile's linear search.
constexpr std::array<ProfileRow, 10> kProfile{{
    {0.70, 0.296, 0.199, -0.204},
    {0.92, 0.267, 0.182, -0.190},
    {1.10, 0.238, 0.153, -0.184},
    {1.25, 0.200, 0.137, -0.155},
    {1.33, 0.187, 0.138, -0.134},
    {1.44, 0.194, 0.139, -0.160},
    {1.56, 0.250, 0.138, -0.190},
    {1.65, 0.266, 0.131, -0.199},
    {1.72, 0.263, 0.091, -0.180},
    {1.82, 0.259, 0.055, -0.132},
}};

SkinWeights twoBones(int j0, int j1, double t) { return {{j0, j1, 0, 0}, {1 - t, t, 0, 0}}; }

double length(const Vec3& a) { return std::sqrt(V::dot(a, a)); }
Vec3 unit(const Vec3& a) {
    const double l = length(a);
    // A zero-length vector comes back unchanged instead of dividing by zero.
    return l > 0 ? V::mul(a, 1 / l) : a;
}

Vec3 position(const std::vector<float>& v, std::size_t k) {
    return {v[k * kVertexFloats], v[k * kVertexFloats + 1], v[k * kVertexFloats + 2]};
}

void setPosition(std::vector<float>& v, std::size_t k, const Vec3& p) {
    v[k * kVertexFloats] = static_cast<float>(p.x);
    v[k * kVertexFloats + 1] = static_cast<float>(p.y);
    v[k * kVertexFloats + 2] = static_cast<float>(p.z);
}

double boneLength(int b) { return length(V::sub(REST[b].end, REST[b].start)); }
Vec3 boneAxis(int b) { return unit(V::sub(REST[b].end, REST[b].start)); }
// Distance of p along bone b from its start.
double along(int b, const Vec3& p) { return V::dot(V::sub(p, REST[b].start), boneAxis(b)); }

// Picks the slot with the largest weight, with ties keeping the earlier slot, and returns that
// slot's joint index, which is stored as a float.
int dominantJoint(const float* v) {
    int best = 0;
    for (int j = 1; j < 4; ++j) {
        if (v[12 + j] > v[12 + best]) best = j;
    }
    return static_cast<int>(v[8 + best]);
}

// The rig's weights for one vertex of the body at rest position p.
SkinWeights reweight(const Vec3& p, const float* v) {
    const int dominant = dominantJoint(v);
    const double ax = std::abs(p.x);
    // Branch order matters: torso vertices inside the tunic's half-width (plus 6 mm) take the
    // spine blend before the arm test, which would otherwise claim them once |x| exceeds 0.125.
    if (p.y > 0.95 && p.y < 1.58 && dominant < 11 && ax < clothProfile(p.y).rx + 0.006) return bodyWeight(p.y);
    if (p.y > 1.05 && ax > 0.125 && dominant < 11) {
        const int b = p.x > 0 ? 5 : 8;
        const Vec3 axis = unit(V::sub(REST[b + 1].end, REST[b].start));  // shoulder to wrist
        const double d = V::dot(V::sub(p, REST[b].start), axis);
        const double la = boneLength(b), lb = boneLength(b + 1);
        // Near the shoulder the vertex blends from joint 2 into the upper arm as |x| grows, and
        // the pit term pulls it back toward joint 2 below about y 1.66.
        if (d < 0.12) {
            double t = smooth((ax - 0.160) / 0.215);
            if (p.y > 1.66) t *= 0.92;
            const double pit = smooth((1.66 - p.y) / 0.12) * (1 - smooth((ax - 0.31) / 0.08));
            return twoBones(2, b, t * (1 - 0.88 * pit));
        }
        // The elbow blend's argument runs from 0 at la − 0.08 to 1 at la + 0.08, so it is centred
        // on the upper-arm length.
        if (d < la + 0.080) return twoBones(b, b + 1, smooth((d - la + 0.080) / 0.160));
        return twoBones(b + 1, b + 2, smooth((d - la - lb + 0.048) / 0.090));
    }
    // Joints 11 and above belong to the two chains starting at 11 and 14; the vertex is blended
    // down three bands by height.
    if (dominant >= 11) {
        const int b = p.x > 0 ? 11 : 14;
        if (p.y > 0.935) return twoBones(0, b, smooth((1.075 - p.y) / 0.14));
        if (p.y > 0.44) return twoBones(b, b + 1, smooth((0.655 - p.y) / 0.18));
        return twoBones(b + 1, b + 2, smooth((0.17 - p.y) / 0.075));
    }
    if (dominant <= 4) {
        // Only the narrow neck follows the neck bones, so collars do not tear when the head turns.
        const double narrow = 1 - smooth((ax - 0.074) / 0.060);
        if (p.y > 1.825 && narrow > 0.65) return twoBones(3, 4, smooth((p.y - 1.835) / 0.058) * narrow);
        if (p.y > 1.64) return twoBones(2, 3, smooth((p.y - 1.748) / 0.070) * narrow);
        return bodyWeight(p.y);
    }
    // Otherwise the original weights are kept, with negatives clamped to zero and renormalised to
    // sum to one.
    SkinWeights kept;
    double sum = 0;
    for (int j = 0; j < 4; ++j) {
        kept.joints[j] = static_cast<int>(v[8 + j]);
        kept.weights[j] = std::max(0.0, static_cast<double>(v[12 + j]));
        sum += kept.weights[j];
    }
    // When every weight is zero or negative, the weights stay all zero.
    if (sum > 0) {
        for (double& w : kept.weights) w /= sum;
    }
    return kept;
}

void thickenForearm(Vec3& p) {
    // Only vertices well out on the arms, between y 1.04 and 1.62, are considered.
    if (!(std::abs(p.x) > 0.40 && p.y > 1.04 && p.y < 1.62)) return;
    const int b = p.x > 0 ? 6 : 9;
    const Vec3 axis = boneAxis(b);
    const double d = along(b, p);
    if (!(d > 0.02 && d < boneLength(b) + 0.02)) return;
    const Vec3 onAxis = V::add(REST[b].start, V::mul(axis, d));
    // The radial offset from the forearm axis is scaled up by forearmBulk, faded in from about 3
    // cm past the elbow.
    const double grow = 1 + GEAR_CONFIG.forearmBulk * smooth((d - 0.03) / 0.10);
    p = V::add(onAxis, V::mul(V::sub(p, onAxis), grow));
}

double tunicTopAt(const Vec3& p, double rx) {
    const int side = p.z > -0.02 ? 1 : -1;
    return garmentTop(clamp(std::abs(p.x) / rx, 0.0, 1.0), side);
}

void fitUnderTunic(Vec3& p) {
    const double rx = clothProfile(p.y).rx;
    const double top = tunicTopAt(p, rx);
    // w is near 1 only below the tunic top, inside its half-width and above y ≈ 1.23; there z
    // shrinks by up to 23% and x by up to 5.5%.
    const double w = smooth((top - p.y - 0.009) / 0.045) * (1 - smooth((std::abs(p.x) - rx + 0.046) / 0.048)) *
                     smooth((p.y - 1.23) / 0.07);
    p.x *= 1 - 0.055 * w;
    p.z *= 1 - 0.23 * w;
}

bool covered(const Vec3& p, const float* v) {
    double torso = 0;
    for (int j = 0; j < 4; ++j) {
        // This sums the weight on joints 0–2, which reads the rewritten weights because
        // prepareBody reweights before testing coverage.
        if (v[8 + j] <= 2) torso += v[12 + j];
    }
    const double rx = clothProfile(p.y).rx;
    return torso > 0.66 && p.y > 0.83 && p.y < tunicTopAt(p, rx) - 0.018 && std::abs(p.x) < rx - 0.014;
}

// Beyond the wrist end of the forearm: replaced by the separate hands and their cuffs.
bool distal(const Vec3& p) {
    if (!(std::abs(p.x) > 0.55 && p.y > 1.04)) return false;
    const int hand = p.x > 0 ? 7 : 10;
    const int forearm = hand - 1;
    // The test is true either once the point passes 12 mm into the hand bone, or once it is within
    // forearmCut of the forearm's end.
    return along(hand, p) > 0.012 || along(forearm, p) > boneLength(forearm) - GEAR_CONFIG.forearmCut;
}

}  // namespace

SkinWeights bodyWeight(double y) {
    if (y < 1.10) return twoBones(0, 1, 0);
    // For example, y = 1.225 gives smooth(0.5), a blend from joint 0 toward joint 1.
    if (y <= 1.35) return twoBones(0, 1, smooth((y - 1.10) / 0.25));
    return twoBones(1, 2, smooth((y - 1.35) / 0.27));
}

ClothSection clothProfile(double y) {
    if (y <= kProfile.front().y) return {kProfile.front().rx, kProfile.front().front, kProfile.front().back};
    if (y >= kProfile.back().y) return {kProfile.back().rx, kProfile.back().front, kProfile.back().back};
    std::size_t k = 1;
    while (kProfile[k].y < y) ++k;
    // For example, y = 1.30 lands between rows 1.25 and 1.33, so t = smooth(0.625).
    const ProfileRow& a = kProfile[k - 1];
    const ProfileRow& b = kProfile[k];
    const double t = smooth((y - a.y) / (b.y - a.y));  // eased between rows
    return {lerp(a.rx, b.rx, t), lerp(a.front, b.front, t), lerp(a.back, b.back, t)};
}

double garmentTop(double ax, int side) {
    const double base = side == 1 ? 1.704 : 1.747;
    const double bump = side == 1 ? 0.096 : 0.056;
    const double g = (ax - 0.67) / 0.25;
    // ax is |x| normalised by rx; the Gaussian bump peaks at ax 0.67, and the tenth power lowers
    // the edge by 0.157 at ax = 1.
    return base + bump * std::exp(-g * g) - 0.157 * std::pow(ax, 10);
}

PreparedBody prepareBody(MeshData data) {
    PreparedBody body;
    static_cast<MeshData&>(body) = std::move(data);
    std::vector<float>& v = body.v;
    const std::size_t n = body.vertexCount();

    for (std::size_t k = 0; k < n; ++k) {
        float* r = &v[k * kVertexFloats];
        // Weights come from the untouched rest positions, before any reshaping pass.
        const SkinWeights s = reweight(position(v, k), r);
        for (int j = 0; j < 4; ++j) {
            r[8 + j] = static_cast<float>(s.joints[j]);
            r[12 + j] = static_cast<float>(s.weights[j]);
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        Vec3 p = position(v, k);
        thickenForearm(p);
        setPosition(v, k, p);
    }
    // The copy is taken after the forearm bulk but before the tunic fit, so bare positions keep
    // full torso width.
    body.vBare = v;
    for (std::size_t k = 0; k < n; ++k) {
        Vec3 p = position(v, k);
        fitUnderTunic(p);
        setPosition(v, k, p);
    }

    std::vector<std::uint8_t> isCovered(n), isDistal(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Vec3 p = position(v, k);
        // Coverage is tested on the fitted positions, which matches the tunic-relative margins.
        isCovered[k] = covered(p, &v[k * kVertexFloats]);
        isDistal[k] = distal(p);
    }
    std::vector<std::uint32_t> drawn;
    drawn.reserve(body.i.size());
    body.bareI.reserve(body.i.size());
    // The t + 2 bound skips a trailing incomplete triangle.
    for (std::size_t t = 0; t + 2 < body.i.size(); t += 3) {
        const std::uint32_t a = body.i[t], b = body.i[t + 1], c = body.i[t + 2];
        if (isDistal[a] || isDistal[b] || isDistal[c]) continue;
        body.bareI.insert(body.bareI.end(), {a, b, c});
        if (!(isCovered[a] && isCovered[b] && isCovered[c])) drawn.insert(drawn.end(), {a, b, c});
    }
    // The drawn index list replaces i, so only triangles with at least one uncovered vertex
    // remain.
    body.i = std::move(drawn);
    return body;
}

}  // namespace zorv::fighter

/*
 * Builds the garment meshes in rest space, skinned like the body. measureChestFit records the
 * torso's front and back depth on a grid, and fittedChestZ reads that grid back bilinearly.
 * panelPoint samples it for the tunic panels and shoulder seams, blending into the cloth profile's
 * ellipse at the sides and the hem. createClothing assembles panels, seams, trims, belt and cuffs
 * into three builders, and each vertex takes its skin weights from garmentWeight, bodyWeight or a
 * single bone. Vertex rows are read with position in floats 0-2, joints in 8-11 and weights in
 * 12-15.
 */
#include "fighter/clothing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fighter/gear_config.h"
#include "fighter/mesh_ops.h"
#include "fighter/skeleton.h"

namespace zorv::fighter {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFitX0 = -0.29, kFitX1 = 0.29, kFitY0 = 1.20, kFitY1 = 1.82;
// The grid spacing is 0.58 / 42 ≈ 0.0138 m across and 0.62 / 38 ≈ 0.0163 m up.
constexpr double kCellX = (kFitX1 - kFitX0) / (kChestColumns - 1);
constexpr double kCellY = (kFitY1 - kFitY0) / (kChestRows - 1);
// How far from a grid point a body vertex still counts for its depth.
constexpr double kReach = 0.018;

std::size_t cell(int column, int row) { return static_cast<std::size_t>(row * kChestColumns + column); }

// Sums the weight on bones 0-2, the torso bones of bodyWeight; measureChestFit ignores vertices
// whose sum is below 0.5.
double torsoWeight(const float* v) {
    double w = 0;
    for (int j = 0; j < 4; ++j)
        if (v[8 + j] <= 2) w += v[12 + j];
    return w;
}

// The cloth profile's ellipse at (x, y), where the body gives no depth.
double ellipseZ(double x, double y, int side) {
    const ClothSection c = clothProfile(y);
    const double mid = (c.front + c.back) / 2, depth = (c.front - c.back) / 2;
    // Clamping a keeps points beyond the half-width at the side's depth. The 0.0001 floor leaves
    // sqrt at 0.01 there, so front and back stay 0.01 · depth off the middle and do not meet.
    const double a = clamp(x / c.rx, -1.0, 1.0);
    return mid + side * depth * std::sqrt(std::max(0.0001, 1 - a * a));
}

void smoothInterior(std::array<double, kChestColumns * kChestRows>& grid) {
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass averages the previous pass's values, not cells already updated in this pass.
        // Border rows and columns are never written and keep their depths.
        const auto prev = grid;
        for (int r = 1; r + 1 < kChestRows; ++r)
            for (int c = 1; c + 1 < kChestColumns; ++c) {
                double sum = 0;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) sum += prev[cell(c + dc, r + dr)];
                grid[cell(c, r)] = sum / 9;
            }
    }
}

Joints jointsOf(const SkinWeights& s) {
    return {float(s.joints[0]), float(s.joints[1]), float(s.joints[2]), float(s.joints[3])};
}
Weights weightsOf(const SkinWeights& s) {
    return {float(s.weights[0]), float(s.weights[1]), float(s.weights[2]), float(s.weights[3])};
}

SkinWeights wholly(int bone) {
    SkinWeights s;
    s.joints = {bone, 0, 0, 0};
    s.weights = {1, 0, 0, 0};
    return s;
}

std::uint32_t garmentVertex(Builder& b, const Vec3& p, const Vec3& n, const UV& uv, const SkinWeights& s) {
    return b.vertex(p, n, uv, jointsOf(s), weightsOf(s));
}

// Vertices appended by `emit` keep the builder's defaults; this gives them weights.
void weightFrom(Builder& b, std::uint32_t first, const SkinWeights& s) {
    for (std::uint32_t k = first; k < b.vertexCount(); ++k) {
        float* r = &b.v[k * kVertexFloats];
        for (int j = 0; j < 4; ++j) {
            r[8 + j] = float(s.joints[j]);
            r[12 + j] = float(s.weights[j]);
        }
    }
}

// Works like weightFrom, but each vertex takes the torso blend at its own rest height r[1].
void weightByHeight(Builder& b, std::uint32_t first) {
    for (std::uint32_t k = first; k < b.vertexCount(); ++k) {
        float* r = &b.v[k * kVertexFloats];
        const SkinWeights s = bodyWeight(r[1]);
        for (int j = 0; j < 4; ++j) {
            r[8 + j] = float(s.joints[j]);
            r[12 + j] = float(s.weights[j]);
        }
    }
}

// Quads over a grid of `columns` x `rows` vertices starting at `first`, wound so that their
// front faces the side the caller names (+1: columns run along +x seen from the front).
void gridQuads(Builder& b, std::uint32_t first, int columns, int rows, bool flip) {
    // Vertex (c, r) sits at first + r · columns + c. Example: with 65 columns, the quad at c = 0,
    // r = 1 uses first + 65, 66, 131 and 130. flip reverses the winding.
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c) {
            const std::uint32_t i00 = first + std::uint32_t(r * columns + c), i10 = i00 + 1;
            const std::uint32_t i01 = i00 + std::uint32_t(columns), i11 = i01 + 1;
            if (flip) b.quad(i00, i01, i11, i10);
            else b.quad(i00, i10, i11, i01);
        }
}

// A point of the tunic panel: across-coordinate a (-1..1), height fraction t (0 at the hem
// line 1.25 m, 1 at the upper edge), side +1 front / -1 back.
Vec3 panelPoint(const ChestFit& fit, double a, double t, int side) {
    // Rows rise from the 1.25 m hem to garmentTop at this |a|, so the top row follows the panel
    // side's upper edge.
    const double y = lerp(1.25, garmentTop(std::abs(a), side), t);
    const ClothSection c = clothProfile(y);
    const double mid = (c.front + c.back) / 2, depth = (c.front - c.back) / 2;
    // Ripples run across the panel, 0.0024 deep at the hem and thinning to 0.0011 at the top.
    const double fold = (0.0011 + 0.0013 * (1 - t)) * std::cos(32 * a + 2.5 * t);
    const double ellipse = mid + side * depth * std::sqrt(std::max(0.0001, 1 - a * a));
    const double fitted = fittedChestZ(fit, a * c.rx, y, side);
    // Follows the measured chest except at the sides and the bottom, where it becomes the ellipse.
    const double blend = (1 - smooth((std::abs(a) - 0.80) / 0.20)) * smooth((y - 1.255) / 0.14);
    // Example: at |a| = 0.9 and y ≥ 1.395 the blend is 0.5, half ellipse and half measured chest.
    // The 0.0045 and the fold then push the cloth outward on its side.
    return {a * c.rx, y, lerp(ellipse, fitted, blend) + side * (fold + 0.0045)};
}

// necklineTrim reuses the column count, so its points match the panel's columns.
constexpr int kPanelColumns = 65, kPanelRows = 37;

void tunicPanel(Builder& cloth, const ChestFit& fit, int side) {
    const std::uint32_t first = cloth.vertexCount();
    for (int row = 0; row < kPanelRows; ++row)
        for (int k = 0; k < kPanelColumns; ++k) {
            const double a = 2.0 * k / (kPanelColumns - 1) - 1, t = double(row) / (kPanelRows - 1);
            const Vec3 p = panelPoint(fit, a, t, side);
            // The front panel takes u from 0 to 0.5 and the back from 0.5 to 1; v runs from 0.2 at
            // the hem to 1 at the top.
            const float u = float((a + 1) / 4 + (side < 0 ? 0.5 : 0.0));
            garmentVertex(cloth, p, {0, 0, double(side)}, {u, float(0.2 + 0.8 * t)}, garmentWeight(p));
        }
    gridQuads(cloth, first, kPanelColumns, kPanelRows, side < 0);
}

void necklineTrim(Builder& trim, const ChestFit& fit, int side) {
    const std::uint32_t first = trim.vertexCount();
    // Makes a strip from the top 1.9% of the panel height, lifted 0.0018 further out so that it
    // lies over the panel.
    for (const double t : {1.0 - 0.019, 1.0})
        for (int k = 0; k < kPanelColumns; ++k) {
            const double a = 2.0 * k / (kPanelColumns - 1) - 1;
            Vec3 p = panelPoint(fit, a, t, side);
            p.z += side * 0.0018;
            garmentVertex(trim, p, {0, 0, double(side)}, {float(k) / (kPanelColumns - 1), float(t)}, garmentWeight(p));
        }
    gridQuads(trim, first, kPanelColumns, 2, side < 0);
}

void shoulderSeam(Builder& cloth, const ChestFit& fit, int s) {
    // Builds 13 points across, from |a| 0.44 to 0.95, and 15 from the back panel's top edge over
    // to the front's.
    constexpr int across = 13, over = 15;
    const std::uint32_t first = cloth.vertexCount();
    for (int j = 0; j < over; ++j)
        for (int k = 0; k < across; ++k) {
            const double a = s * lerp(0.44, 0.95, double(k) / (across - 1));
            const double t = double(j) / (over - 1);  // back edge to front edge
            Vec3 p = V::lerp(panelPoint(fit, a, 1, -1), panelPoint(fit, a, 1, 1), t);
            // Arches the seam up to 0.014 m at its middle instead of a straight chord between the
            // two edges.
            p.y += 0.014 * std::sin(kPi * t);
            garmentVertex(cloth, p, {0, 1, 0}, {float(k) / (across - 1), float(0.7 + 0.2 * j / (over - 1))},
                          garmentWeight(p));
        }
    // Seen from above, a runs along x (mirrored for the right shoulder) and t along +z.
    gridQuads(cloth, first, across, over, s > 0);
}

// A closed band round the torso at height y0..y1 following the cloth profile with `ease`.
void band(Builder& b, double y0, double y1, double ease, int segments) {
    const std::uint32_t first = b.vertexCount();
    for (const double y : {y0, y1}) {
        const ClothSection c = clothProfile(y);
        const double mid = (c.front + c.back) / 2, depth = (c.front - c.back) / 2;
        // k runs to segments inclusive, so the last column repeats the first position with u = 1,
        // letting the texture wrap without a jump.
        for (int k = 0; k <= segments; ++k) {
            const double alpha = 2 * kPi * k / segments;
            // Ease widens both the half-width and the depth; alpha 0 is the front middle, z = mid
            // + depth + ease.
            const Vec3 p{(c.rx + ease) * std::sin(alpha), y, mid + (depth + ease) * std::cos(alpha)};
            garmentVertex(b, p, V::norm({std::sin(alpha), 0, std::cos(alpha)}), {float(k) / segments, y == y0 ? 0.0f : 1.0f},
                          bodyWeight(y));
        }
    }
    gridQuads(b, first, segments + 1, 2, false);
}

void belt(Builder& leather, Builder& trim) {
    // The leather spans 1.233 to 1.273 with ease 0.006. The trim edges at 1.276 and 1.230 take
    // ease 0.007, so they sit over the leather.
    band(leather, 1.253 - 0.020, 1.253 + 0.020, 0.006, 80);
    band(trim, 1.276 - 0.002, 1.276 + 0.002, 0.007, 80);
    band(trim, 1.230 - 0.002, 1.230 + 0.002, 0.007, 80);
    // Boxes keep the builder's default weights, so each gets the height blend afterwards, counted
    // from its first vertex.
    std::uint32_t first = trim.vertexCount();
    trim.box({-0.03, 1.253, 0.158}, {0.047, 0.039, 0.014});
    weightByHeight(trim, first);
    first = leather.vertexCount();
    leather.box({-0.03, 1.253, 0.167}, {0.025, 0.021, 0.005});
    weightByHeight(leather, first);
}

void brooches(Builder& trim) {
    for (const int s : {1, -1}) {
        const std::uint32_t first = trim.vertexCount();
        // One brooch per shoulder at x ±0.17, wholly on bone 2.
        trim.sphere({0.170 * s, 1.787, 0.010}, 0.012, 12, 6, {1, 0.28, 1});
        weightFrom(trim, first, wholly(2));
    }
}

void forearmCuff(Builder& leather, int bone) {
    constexpr int segments = 48, rows = 10;
    const Vec3 elbow = REST[bone].start, wrist = REST[bone].end;
    const Vec3 axis = V::norm(V::sub(wrist, elbow));
    const double length = V::len(V::sub(wrist, elbow));
    const Vec3 u = V::norm(V::cross(axis, {0, 0, 1}));
    const Vec3 w = V::cross(axis, u);
    // The cuff stops bracerWristInset short of the segment's end and is bracerLength long.
    const double d1 = length - GEAR_CONFIG.bracerWristInset, d0 = d1 - GEAR_CONFIG.bracerLength;
    const SkinWeights forearm = wholly(bone);
    // The radius tapers from 0.059 to 0.046 m, slightly waisted in the middle, with a 0.00045
    // ripple.
    auto radius = [](double t) {
        return lerp(0.059, 0.046, t) - 0.0013 * std::sin(kPi * t) + 0.00045 * std::sin(9 * kPi * t);
    };
    auto ring = [&](double t, double r, double along, const Vec3* flatNormal, float v) {
        for (int k = 0; k <= segments; ++k) {
            const double a = 2 * kPi * k / segments;
            const Vec3 radial = V::add(V::mul(u, std::cos(a)), V::mul(w, std::sin(a)));
            const Vec3 p = V::add(V::add(elbow, V::mul(axis, lerp(d0, d1, t) + along)), V::mul(radial, r));
            // The cuff narrows towards the wrist, so its surface leans that way.
            const Vec3 n = flatNormal ? *flatNormal : V::norm(V::add(radial, V::mul(axis, 0.10)));
            garmentVertex(leather, p, n, {float(k) / segments, v}, forearm);
        }
    };
    const std::uint32_t first = leather.vertexCount();
    for (int r = 0; r < rows; ++r) {
        const double t = double(r) / (rows - 1);
        ring(t, radius(t), 0, nullptr, float(t));
    }
    gridQuads(leather, first, segments + 1, rows, false);
    // Flat rims at both ends, 0.004 deep.
    const Vec3 back = V::mul(axis, -1);
    for (const double t : {0.0, 1.0}) {
        const Vec3& n = t == 0 ? back : axis;
        const std::uint32_t rim = leather.vertexCount();
        // Each rim pairs the outer ring with one 0.004 smaller at the same spot, both carrying the
        // flat normal. The start end's winding is flipped so that its face points back along the
        // bone.
        ring(t, radius(t), 0, &n, 0);
        ring(t, radius(t) - 0.004, 0, &n, 1);
        gridQuads(leather, rim, segments + 1, 2, t == 0);
    }
}

}  // namespace

ChestFit measureChestFit(const std::vector<float>& restVertices) {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    ChestFit fit;
    fit.front.fill(none);
    fit.back.fill(none);
    for (std::size_t k = 0; k + kVertexFloats <= restVertices.size(); k += kVertexFloats) {
        const float* v = &restVertices[k];
        // Only vertices mostly on the torso bones count, so arm vertices near the chest do not set
        // its depth.
        if (torsoWeight(v) < 0.5) continue;
        const double x = v[0], y = v[1], z = v[2];
        // Covers every cell within kReach of the vertex. Example: x = 0 gives columns ceil(19.7) =
        // 20 to floor(22.3) = 22, three in all.
        const int c0 = std::max(0, int(std::ceil((x - kReach - kFitX0) / kCellX)));
        const int c1 = std::min(kChestColumns - 1, int(std::floor((x + kReach - kFitX0) / kCellX)));
        const int r0 = std::max(0, int(std::ceil((y - kReach - kFitY0) / kCellY)));
        const int r1 = std::min(kChestRows - 1, int(std::floor((y + kReach - kFitY0) / kCellY)));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                double& front = fit.front[cell(c, r)];
                double& back = fit.back[cell(c, r)];
                // front keeps the largest z and back the smallest of all vertices reaching the
                // cell.
                if (std::isnan(front) || z > front) front = z;
                if (std::isnan(back) || z < back) back = z;
            }
    }
    for (int r = 0; r < kChestRows; ++r)
        for (int c = 0; c < kChestColumns; ++c) {
            const double x = kFitX0 + c * kCellX, y = kFitY0 + r * kCellY;
            double& front = fit.front[cell(c, r)];
            double& back = fit.back[cell(c, r)];
            // Only a real front and back surface counts: a lone vertex at the side is neither.
            if (std::isnan(front) || front - back < 0.05) {
                front = ellipseZ(x, y, 1);
                back = ellipseZ(x, y, -1);
            }
        }
    // Smoothing runs after the ellipse fill, so filled cells blend with their measured neighbours.
    smoothInterior(fit.front);
    smoothInterior(fit.back);
    return fit;
}

double fittedChestZ(const ChestFit& fit, double x, double y, int side) {
    const auto& grid = side > 0 ? fit.front : fit.back;
    const double u = clamp((x - kFitX0) / (kFitX1 - kFitX0), 0.0, 1.0) * (kChestColumns - 1);
    const double v = clamp((y - kFitY0) / (kFitY1 - kFitY0), 0.0, 1.0) * (kChestRows - 1);
    // Capping at the second-last index keeps c + 1 and r + 1 inside the grid: u = 42 gives c = 41
    // and fu = 1. Example: x = 0 gives u = 21, c = 21 and fu = 0.
    const int c = std::min(int(u), kChestColumns - 2), r = std::min(int(v), kChestRows - 2);
    const double fu = u - c, fv = v - r;
    const double top = lerp(grid[cell(c, r + 1)], grid[cell(c + 1, r + 1)], fu);
    const double bottom = lerp(grid[cell(c, r)], grid[cell(c + 1, r)], fu);
    return lerp(bottom, top, fv) + 0.021 * side;
}

SkinWeights garmentWeight(const Vec3& p) {
    const double ax = std::abs(p.x);
    // The test is negated so that a NaN coordinate also falls back to bodyWeight.
    if (!(p.y > 1.51 && ax > 0.140)) return bodyWeight(p.y);
    // Example: x = 0.235, y = 1.57 gives 0.5 · 0.5, so t = 0.25: 0.75 on bone 2 and 0.25 on bone 5
    // (bone 8 for -x). t reaches 1 at |x| = 0.33 and y = 1.63.
    const double t = smooth((ax - 0.140) / 0.190) * smooth((p.y - 1.51) / 0.12);
    SkinWeights s;
    s.joints = {2, p.x > 0 ? 5 : 8, 0, 0};
    s.weights = {1 - t, t, 0, 0};
    return s;
}

GarmentSet createClothing(const ChestFit& fit) {
    Builder cloth, trim, leather;
    for (const int side : {1, -1}) {
        tunicPanel(cloth, fit, side);
        necklineTrim(trim, fit, side);
    }
    for (const int s : {1, -1}) shoulderSeam(cloth, fit, s);
    brooches(trim);
    belt(leather, trim);
    forearmCuff(leather, 6);
    forearmCuff(leather, 9);
    GarmentSet set{cloth.data(), trim.data(), leather.data()};
    // Only cloth and trim get recomputed normals; leather keeps the normals given at build time,
    // such as the cuffs' leaning walls and flat rims.
    recalcNormals(set.cloth);
    recalcNormals(set.trim);
    return set;
}

}  // namespace zorv::fighter

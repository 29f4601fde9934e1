/*
 * Finds the eyes and mouth by splitting the head mesh into connected parts with a union-find,
 * first joining vertices at equal positions and then vertices that share a triangle. The bounding
 * box of each part is gathered under its root, and each box is classified by its size and depth as
 * eye-like or mouth-like. A result is returned only when exactly two eyes and one mouth are found;
 * otherwise nullopt.
 */
#include "face_measure.h"

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <numeric>
#include <vector>

namespace content {

namespace {

struct Box {
    // Starts inverted so that the first min and max set both bounds.
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    double size(int a) const { return hi[a] - lo[a]; }
    double mid(int a) const { return (hi[a] + lo[a]) / 2; }
};

}  // namespace

std::optional<FacePoints> measureFace(const zorv::MeshData& head) {
    const std::size_t n = head.vertexCount();
    std::vector<std::uint32_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0u);
    auto find = [&](std::uint32_t a) {
        while (parent[a] != a) a = parent[a] = parent[parent[a]];
        return a;
    };
    // Texture seams split a part into copies of its border vertices: join them by position.
    std::map<std::array<float, 3>, std::uint32_t> seen;
    for (std::size_t k = 0; k < n; ++k) {
        const float* v = &head.v[k * zorv::kVertexFloats];
        auto [it, fresh] = seen.emplace(std::array<float, 3>{v[0], v[1], v[2]}, static_cast<std::uint32_t>(k));
        if (!fresh) {
            const auto a = find(it->second), b = find(static_cast<std::uint32_t>(k));
            if (a != b) parent[std::max(a, b)] = std::min(a, b);
        }
    }
    // Joins each triangle's first corner with the other two, linking whole parts.
    for (std::size_t t = 0; t + 2 < head.i.size(); t += 3) {
        for (int k = 1; k < 3; ++k) {
            const auto a = find(head.i[t]), b = find(head.i[t + k]);
            if (a != b) parent[std::max(a, b)] = std::min(a, b);
        }
    }
    std::vector<Box> boxes(n);
    std::vector<std::size_t> counts(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        Box& b = boxes[find(static_cast<std::uint32_t>(k))];
        ++counts[find(static_cast<std::uint32_t>(k))];
        for (int a = 0; a < 3; ++a) {
            b.lo[a] = std::min(b.lo[a], double(head.v[k * zorv::kVertexFloats + a]));
            b.hi[a] = std::max(b.hi[a], double(head.v[k * zorv::kVertexFloats + a]));
        }
    }
    std::vector<Box> eyes, mouths;
    for (std::size_t r = 0; r < n; ++r) {
        if (counts[r] == 0 || find(static_cast<std::uint32_t>(r)) != r) continue;
        const Box& b = boxes[r];
        const double sx = b.size(0), sy = b.size(1), sz = b.size(2);
        // Round means a width between 0.02 and 0.05 with all three sides within 0.003 of it, e.g.
        // 0.030 × 0.032 × 0.029; a centre above z = 0.02 keeps only parts in front.
        const bool round = sx > 0.02 && sx < 0.05 && std::abs(sy - sx) < 0.003 && std::abs(sz - sx) < 0.003;
        if (round && b.mid(2) > 0.02) eyes.push_back(b);
        // A slit is 0.03 to 0.08 wide, more than three times as wide as tall, under 0.015 tall and
        // under 0.03 deep, e.g. 0.05 × 0.01 × 0.02.
        const bool slit = sx > 0.03 && sx < 0.08 && sy < 0.015 && sz < 0.03 && sx > 3 * sy;
        if (slit && b.mid(2) > 0.02) mouths.push_back(b);
    }
    if (eyes.size() != 2 || mouths.size() != 1) return std::nullopt;
    std::sort(eyes.begin(), eyes.end(), [](const Box& a, const Box& b) { return a.mid(0) < b.mid(0); });
    return FacePoints{eyes[0].mid(0), eyes[0].mid(1), eyes[1].mid(0), eyes[1].mid(1), mouths[0].mid(0), mouths[0].mid(1)};
}

}  // namespace content

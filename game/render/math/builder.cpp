/*
 * Builds meshes by appending 16-float vertices and triangle indices. Each primitive reads
 * vertexCount() before it emits vertices and uses it as the base of its own quads and triangles,
 * so primitives chain in one builder. append copies another builder's vertices through a matrix
 * and shifts its indices by this builder's count. Box, cylinder and torus are placed through
 * M::trs; the sphere offsets and scales its points directly.
 */
#include "render/math/builder.h"

#include "sim/detmath.h"

namespace zorv {

namespace {

struct BoxFace {
    Vec3 n, u, v;  // normal and the directions in which the UV's u and v grow; u x v = n
};

// Faces in the order +X, -X, +Y, -Y, +Z, -Z. With u x v = n, the corners (0,0) (1,0) (1,1)
// (0,1) run counter-clockwise seen from outside.
constexpr BoxFace kBoxFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

// The corner order matches quad's a, b, c, d, so quad(a, a+1, a+2, a+3) keeps the
// counter-clockwise winding.
constexpr UV kQuadUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

// The count is read before the insert, so it is the index of the new vertex.
std::uint32_t Builder::vertex(const Vec3& p, const Vec3& n, const UV& uv, const Joints& j, const Weights& w) {
    const std::uint32_t index = vertexCount();
    const float f[kVertexFloats] = {
        static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
        static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z),
        uv[0], uv[1], j[0], j[1], j[2], j[3], w[0], w[1], w[2], w[3]};
    v.insert(v.end(), f, f + kVertexFloats);
    return index;
}

Builder& Builder::tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    i.insert(i.end(), {a, b, c});
    return *this;
}

Builder& Builder::quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // Splits the quad along the a-c diagonal. Both triangles keep the a-b-c-d winding.
    i.insert(i.end(), {a, b, c, a, c, d});
    return *this;
}

Builder& Builder::append(const Builder& other, const Mat4& m) {
    // Indices from the other builder shift by this builder's count before the copy. For example,
    // with 24 vertices already here, its index 3 becomes 27.
    const std::uint32_t offset = vertexCount();
    const std::size_t count = other.vertexCount();
    for (std::size_t k = 0; k < count; ++k) {
        const float* src = other.v.data() + k * kVertexFloats;
        const Vec3 p = M::point(m, {src[0], src[1], src[2]});
        const Vec3 n = M::vector(m, {src[3], src[4], src[5]});
        v.insert(v.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                           static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)});
        // Floats 6 to 15 (UV, joints, weights) are copied unchanged.
        v.insert(v.end(), src + 6, src + kVertexFloats);
    }
    for (const std::uint32_t index : other.i) i.push_back(index + offset);
    return *this;
}

Builder& Builder::box(const Vec3& p, const Vec3& size, const Vec3& rotation) {
    // The size is the scale part of trs, so the unit cube stretches to it.
    const Mat4 m = M::trs(p, rotation, size);
    for (const BoxFace& f : kBoxFaces) {
        const Vec3 n = M::vector(m, f.n);
        const std::uint32_t a = vertexCount();
        for (const UV& uv : kQuadUV) {
            // The corner is the face centre, n times 0.5, plus u and v offsets of plus or minus
            // 0.5. On the +X face, uv (0,0) gives (0.5, -0.5, 0.5).
            const Vec3 corner = V::add(V::mul(f.n, 0.5),
                                       V::add(V::mul(f.u, uv[0] - 0.5), V::mul(f.v, uv[1] - 0.5)));
            vertex(M::point(m, corner), n, uv);
        }
        // Each face gets four vertices of its own, so it keeps a flat normal and full UVs: 6 faces
        // times 4 gives 24 vertices.
        quad(a, a + 1, a + 2, a + 3);
    }
    return *this;
}

Builder& Builder::sphere(const Vec3& p, double r, int segments, int rings, const Vec3& scale) {
    const std::uint32_t start = vertexCount();
    // Ring y = 0 is the +Y pole, where cos(phi) is 1. Each ring has segments + 1 vertices: the
    // seam vertex repeats so that u reaches 1.
    for (int y = 0; y <= rings; ++y) {
        const double phi = kPi * y / rings;
        for (int x = 0; x <= segments; ++x) {
            const double theta = 2 * kPi * x / segments;
            const Vec3 n{dm::sin(phi) * dm::cos(theta), dm::cos(phi), dm::sin(phi) * dm::sin(theta)};
            const Vec3 pos{p.x + n.x * r * scale.x, p.y + n.y * r * scale.y, p.z + n.z * r * scale.z};
            // Dividing the unit direction by the scale, component by component, gives the
            // direction of the scaled ellipsoid's surface normal before normalising.
            vertex(pos, V::norm({n.x / scale.x, n.y / scale.y, n.z / scale.z}),
                   {static_cast<float>(static_cast<double>(x) / segments), static_cast<float>(static_cast<double>(y) / rings)});
        }
    }
    const std::uint32_t row = static_cast<std::uint32_t>(segments) + 1;
    for (int y = 0; y < rings; ++y) {
        for (int x = 0; x < segments; ++x) {
            const std::uint32_t a = start + static_cast<std::uint32_t>(y) * row + static_cast<std::uint32_t>(x);
            // Joins vertex x of ring y to the matching vertices of ring y + 1; row is the ring
            // length.
            quad(a, a + 1, a + row + 1, a + row);
        }
    }
    return *this;
}

Builder& Builder::cylinder(const Vec3& p, double rt, double rb, double h, int seg, const Vec3& rotation, bool caps) {
    const Mat4 m = M::trs(p, rotation);
    const std::uint32_t o = vertexCount();
    const std::uint32_t ring = static_cast<std::uint32_t>(seg) + 1;
    for (int row = 0; row < 2; ++row) {
        // Row 0 is the bottom ring (radius rb, at -h/2); row 1 is the top ring (radius rt, at
        // +h/2).
        const double y = row == 0 ? -h / 2 : h / 2;
        const double radius = row == 0 ? rb : rt;
        for (int k = 0; k <= seg; ++k) {
            const double t = 2 * kPi * k / seg;
            const double c = dm::cos(t), s = dm::sin(t);
            // The normal's y component (rb - rt)/h tilts it by the side's slope. With rb = 1, rt =
            // 0.5 and h = 1 it is 0.5 before normalising, so it leans up and out; with rb = rt it
            // is flat.
            vertex(M::point(m, {c * radius, y, s * radius}), M::vector(m, V::norm({c, (rb - rt) / h, s})),
                   {static_cast<float>(static_cast<double>(k) / seg), static_cast<float>(row)});
        }
    }
    // Each side quad joins bottom vertex k to top vertex k and their neighbours k + 1.
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(seg); ++k) quad(o + k, o + k + ring, o + k + ring + 1, o + k + 1);
    if (!caps) return *this;
    for (int end = 0; end < 2; ++end) {
        const bool top = end == 1;
        const double y = top ? h / 2 : -h / 2;
        const double radius = top ? rt : rb;
        const Vec3 n = M::vector(m, {0, top ? 1.0 : -1.0, 0});
        // Each cap has its own centre and rim vertices, so its flat normal is not shared with the
        // tilted side normals.
        const std::uint32_t centre = vertex(M::point(m, {0, y, 0}), n);
        const std::uint32_t rim = vertexCount();
        for (int k = 0; k <= seg; ++k) {
            const double t = 2 * kPi * k / seg;
            vertex(M::point(m, {dm::cos(t) * radius, y, dm::sin(t) * radius}), n);
        }
        for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(seg); ++k) {
            // The two caps use opposite orders. For the top, (rim k+1 - centre) x (rim k - centre)
            // has a y component of sin of the step angle, which is positive, so the front faces
            // +Y; the bottom is reversed to face -Y.
            if (top) tri(centre, rim + k + 1, rim + k);
            else tri(centre, rim + k, rim + k + 1);
        }
    }
    return *this;
}

Builder& Builder::torus(const Vec3& p, double r, double tube, int seg, int rings, const Vec3& rotation) {
    const Mat4 m = M::trs(p, rotation);
    const std::uint32_t start = vertexCount();
    for (int a = 0; a <= seg; ++a) {
        const double t = 2 * kPi * a / seg;
        const double ct = dm::cos(t), st = dm::sin(t);
        for (int b = 0; b <= rings; ++b) {
            const double q = 2 * kPi * b / rings;
            const double cq = dm::cos(q), sq = dm::sin(q);
            // reach is the distance from the ring's axis. The normal points out from the tube's
            // centre circle.
            const double reach = r + tube * cq;
            vertex(M::point(m, {reach * ct, tube * sq, reach * st}), M::vector(m, {ct * cq, sq, st * cq}),
                   {static_cast<float>(static_cast<double>(a) / seg), static_cast<float>(static_cast<double>(b) / rings)});
        }
    }
    const std::uint32_t column = static_cast<std::uint32_t>(rings) + 1;
    for (int a = 0; a < seg; ++a) {
        for (int b = 0; b < rings; ++b) {
            const std::uint32_t k = start + static_cast<std::uint32_t>(a) * column + static_cast<std::uint32_t>(b);
            // column is the number of vertices around the tube; the quad joins tube circle a to
            // circle a + 1.
            quad(k, k + 1, k + column + 1, k + column);
        }
    }
    return *this;
}

}  // namespace zorv

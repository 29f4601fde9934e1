// The mesh builder: vertex counts and orders, normals, UVs and winding of every primitive, and
// what append carries over.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "render/math/builder.h"

namespace zorv {
namespace {

struct Vtx {
    Vec3 p, n;
    float u, v;
    Joints j;
    Weights w;
};

Vtx at(const Builder& b, std::uint32_t k) {
    const float* f = b.v.data() + k * kVertexFloats;
    return {{f[0], f[1], f[2]}, {f[3], f[4], f[5]}, f[6], f[7], {f[8], f[9], f[10], f[11]}, {f[12], f[13], f[14], f[15]}};
}

void expectNear(const Vec3& actual, const Vec3& expected, double tol = 1e-5) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Every non-degenerate triangle must be counter-clockwise seen from the side its vertex
// normals point to. Returns the number of triangles checked.
int expectFrontFacesAlongNormals(const Builder& b) {
    int checked = 0;
    for (std::size_t t = 0; t + 2 < b.i.size(); t += 3) {
        const Vtx a = at(b, b.i[t]), c1 = at(b, b.i[t + 1]), c2 = at(b, b.i[t + 2]);
        const Vec3 face = V::cross(V::sub(c1.p, a.p), V::sub(c2.p, a.p));
        if (V::len(face) < 1e-9) continue;  // pole rows of a sphere
        const Vec3 n = V::add(a.n, V::add(c1.n, c2.n));
        EXPECT_GT(V::dot(face, n), 0) << "triangle " << t / 3;
        ++checked;
    }
    return checked;
}

TEST(Builder, PrimitivesHaveTheirCountsAndFaceOutwards) {
    const struct {
        std::string name;
        std::function<void(Builder&)> build;
        std::uint32_t vertices, indices;
    } cases[] = {
        {"box", [](Builder& b) { b.box({1, 2, 3}, {2, 1, 0.5}, {0.3, 0.7, -0.2}); }, 24, 36},
        {"sphere", [](Builder& b) { b.sphere({0, 1, 0}, 0.5, 16, 10, {1, 2, 0.5}); }, 11 * 17, 10 * 16 * 6},
        {"sphere 5x3", [](Builder& b) { b.sphere({0, 0, 0}, 1, 5, 3); }, 4 * 6, 3 * 5 * 6},
        {"cylinder", [](Builder& b) { b.cylinder({0, 0, 0}, 0.2, 0.4, 1.5, 16, {0.4, 0, 0}); }, 2 * 17 + 2 * 18, 4 * 16 * 3},
        {"open cylinder", [](Builder& b) { b.cylinder({0, 0, 0}, 0.3, 0.3, 1, 8, {}, false); }, 2 * 9, 8 * 6},
        {"torus", [](Builder& b) { b.torus({0, 0, 0}, 1, 0.2, 48, 7, {0, 0, 0.5}); }, 49 * 8, 48 * 7 * 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        c.build(b);
        EXPECT_EQ(b.vertexCount(), c.vertices);
        EXPECT_EQ(b.i.size(), c.indices);
        EXPECT_EQ(b.v.size(), c.vertices * kVertexFloats);
        for (std::uint32_t index : b.i) EXPECT_LT(index, c.vertices);
        EXPECT_GT(expectFrontFacesAlongNormals(b), 0);
        // Defaults: joint 0 with weight 1.
        const Vtx v = at(b, c.vertices - 1);
        EXPECT_EQ(v.j, (Joints{0, 0, 0, 0}));
        EXPECT_EQ(v.w, (Weights{1, 0, 0, 0}));
    }
}

TEST(Builder, BoxFacesComeInOrderWithFlatNormalsAndCornerUVs) {
    Builder b;
    b.box({0, 0, 0}, {1, 1, 1});
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (std::uint32_t face = 0; face < 6; ++face) {
        for (std::uint32_t corner = 0; corner < 4; ++corner) {
            const Vtx v = at(b, face * 4 + corner);
            expectNear(v.n, normals[face], 0);
            EXPECT_EQ(v.u, uvs[corner][0]);
            EXPECT_EQ(v.v, uvs[corner][1]);
            EXPECT_NEAR(V::dot(v.p, normals[face]), 0.5, 1e-7);  // on its face of the unit cube
        }
        // Two triangles (a, b, c) and (a, c, d) per face.
        const std::uint32_t a = face * 4;
        const std::uint32_t expected[6] = {a, a + 1, a + 2, a, a + 2, a + 3};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(b.i[face * 6 + k], expected[k]);
    }
    // Size, rotation and position through trs: a yawed, stretched box.
    Builder t;
    t.box({1, 2, 3}, {2, 1, 4}, {0, kPi / 2, 0});
    expectNear(at(t, 0).n, {0, 0, -1});         // the +X face now faces -Z
    EXPECT_NEAR(at(t, 0).p.z, 3 - 1, 1e-5);     // half of the X size, out along -Z
    EXPECT_NEAR(at(t, 16).p.x, 1 + 2, 1e-5);    // the +Z face: half of the Z size, out along +X
}

TEST(Builder, SphereGridPositionsNormalsAndUVs) {
    const int seg = 8, rings = 4;
    const Vec3 centre{1, 2, 3}, scale{2, 1, 0.5};
    Builder b;
    b.sphere(centre, 0.5, seg, rings, scale);
    // Ring y, segment x sits at y * (seg + 1) + x.
    const int y = 1, x = 2;
    const double phi = kPi * y / rings, theta = 2 * kPi * x / seg;
    const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
    const Vtx v = at(b, y * (seg + 1) + x);
    expectNear(v.p, {1 + n.x * 0.5 * 2, 2 + n.y * 0.5, 3 + n.z * 0.5 * 0.5});
    expectNear(v.n, V::norm({n.x / 2, n.y, n.z / 0.5}));
    EXPECT_FLOAT_EQ(v.u, 2.0f / seg);
    EXPECT_FLOAT_EQ(v.v, 1.0f / rings);
    expectNear(at(b, 0).p, {1, 2.5, 3});  // ring 0 is the top pole
    // First quad (a, a+1, a+seg+2, a+seg+1).
    const std::uint32_t q[6] = {0, 1, seg + 2, 0, seg + 2, seg + 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(b.i[k], q[k]);
}

TEST(Builder, CylinderRingsSlantAndCaps) {
    const int seg = 6;
    const double rt = 0.2, rb = 0.4, h = 2;
    Builder b;
    b.cylinder({0, 1, 0}, rt, rb, h, seg);
    const std::uint32_t ring = seg + 1;
    // Bottom ring at -h/2 with rb, top ring at +h/2 with rt; UV (k/seg, row).
    expectNear(at(b, 0).p, {rb, 0, 0});
    expectNear(at(b, ring).p, {rt, 2, 0});
    EXPECT_EQ(at(b, ring + 3).u, 0.5f);
    EXPECT_EQ(at(b, ring + 3).v, 1.0f);
    // The side normal leans up as the frustum narrows.
    expectNear(at(b, 0).n, V::norm({1, (rb - rt) / h, 0}));
    // Caps: bottom first, each a centre and its own rim ring.
    const std::uint32_t bottom = 2 * ring, top = bottom + 1 + ring;
    expectNear(at(b, bottom).p, {0, 0, 0});
    expectNear(at(b, bottom).n, {0, -1, 0});
    expectNear(at(b, bottom + 1).n, {0, -1, 0});
    expectNear(at(b, top).p, {0, 2, 0});
    expectNear(at(b, top).n, {0, 1, 0});
    expectNear(at(b, top + 1).p, {rt, 2, 0});
    // Fans: (centre, k, k+1) at the bottom, (centre, k+1, k) on top.
    const std::size_t side = seg * 6;
    EXPECT_EQ(b.i[side], bottom);
    EXPECT_EQ(b.i[side + 1], bottom + 1);
    EXPECT_EQ(b.i[side + 2], bottom + 2);
    EXPECT_EQ(b.i[side + seg * 3], top);
    EXPECT_EQ(b.i[side + seg * 3 + 1], top + 2);
    EXPECT_EQ(b.i[side + seg * 3 + 2], top + 1);
}

TEST(Builder, TorusParametrisation) {
    const int seg = 12, rings = 4;
    Builder b;
    b.torus({0, 0, 0}, 1, 0.25, seg, rings);
    // Vertex (a, b) at a * (rings + 1) + b.
    const Vtx outer = at(b, 0);
    expectNear(outer.p, {1.25, 0, 0});
    expectNear(outer.n, {1, 0, 0});
    const Vtx top = at(b, 3 * (rings + 1) + 1);  // t = pi/2, q = pi/2
    expectNear(top.p, {0, 0.25, 1});
    expectNear(top.n, {0, 1, 0});
    EXPECT_FLOAT_EQ(top.u, 3.0f / seg);
    EXPECT_FLOAT_EQ(top.v, 1.0f / rings);
    const std::uint32_t q[6] = {0, 1, rings + 2, 0, rings + 2, rings + 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(b.i[k], q[k]);
}

TEST(Builder, AppendTransformsAndOffsets) {
    Builder part;
    const std::uint32_t a = part.vertex({1, 0, 0}, {0, 1, 0}, {0.25f, 0.75f}, {3, 4, 0, 0}, {0.6f, 0.4f, 0, 0});
    const std::uint32_t b = part.vertex({0, 1, 0}, {1, 0, 0});
    const std::uint32_t c = part.vertex({0, 0, 1}, {0, 0, 1});
    part.tri(a, b, c);
    Builder whole;
    whole.box({0, 0, 0}, {1, 1, 1});
    whole.append(part, M::mul(M::translate(0, 5, 0), M::scale(2, 3, 1)));
    ASSERT_EQ(whole.vertexCount(), 27u);
    const Vtx first = at(whole, 24);
    expectNear(first.p, {2, 5, 0});
    expectNear(first.n, {0, 1, 0});  // scaled by 3, normalised again
    EXPECT_EQ(first.u, 0.25f);
    EXPECT_EQ(first.v, 0.75f);
    EXPECT_EQ(first.j, (Joints{3, 4, 0, 0}));
    EXPECT_EQ(first.w, (Weights{0.6f, 0.4f, 0, 0}));
    EXPECT_EQ(whole.i.size(), 39u);
    EXPECT_EQ(whole.i[36], 24u);
    EXPECT_EQ(whole.i[38], 26u);
    const MeshData data = whole.data();
    EXPECT_EQ(data.v, whole.v);
    EXPECT_EQ(data.i, whole.i);
    EXPECT_EQ(data.vertexCount(), 27u);
}

}  // namespace
}  // namespace zorv

/*
 * Builds fixed scenes into a Renderer for its tests and benchmark. Each builder first calls
 * resetScene, then adds static scenery through r.object and per-frame objects to r.dynamic.
 * Per-frame objects are marked shared, and their meshes (and any textures) are owned by invisible
 * holders added with holdForClearing, so the next clearObjects frees them. Skinned parts get bone
 * palettes from Skin, and parts of one figure share those palettes by pointer. The face fixture's
 * weight and capture textures live in a function-local static, and setTestFace works only after
 * buildTestScene has built the fixture, since it finds the grid by its vertex buffer.
 */
#include "render/test_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "render/shaders.h"
#include "sim/detmath.h"

namespace zorv::render {

namespace {

// A flat panel of nx x ny quads from `origin` along ex and ey, facing ex x ey, with UVs 0..1
// (v along ey), so that the UV-driven kinds (sail, cloth hem) have something to work on.
Builder panel(const Vec3& origin, const Vec3& ex, const Vec3& ey, int nx, int ny) {
    Builder b;
    // One normal for every vertex. nx and ny must be positive, or u or v divides by zero.
    const Vec3 n = V::norm(V::cross(ex, ey));
    for (int y = 0; y <= ny; ++y)
        for (int x = 0; x <= nx; ++x) {
            // For example, nx 12 and x 3 give u 0.25. Vertices are laid out row by row, so vertex
            // (x, y) has index y * (nx + 1) + x.
            const double u = static_cast<double>(x) / nx, v = static_cast<double>(y) / ny;
            b.vertex(V::add(origin, V::add(V::mul(ex, u), V::mul(ey, v))), n,
                     {static_cast<float>(u), static_cast<float>(v)});
        }
    const auto row = static_cast<std::uint32_t>(nx + 1);
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            const std::uint32_t a = static_cast<std::uint32_t>(y) * row + static_cast<std::uint32_t>(x);
            // The quad goes a, then +ex, then +ey: counter-clockwise seen from the side n points
            // to. For nx 10, cell (0, 0) is 0, 1, 12, 11.
            b.quad(a, a + 1, a + row + 1, a + row);
        }
    return b;
}

// Grass blades: thin triangles, UV v from 0 at the root to 1 at the tip.
Builder tuft(const Vec3& centre, int blades) {
    Builder b;
    for (int k = 0; k < blades; ++k) {
        // Each blade turns a further 2.399 rad and sits 0.02 farther out, spreading the blades in
        // a spiral around the centre.
        const double a = 2.399 * k;
        const double r = 0.05 + 0.02 * k;
        const Vec3 root{centre.x + r * dm::cos(a), 0, centre.z + r * dm::sin(a)};
        // Perpendicular to the radial direction (cos a, sin a), so the blade's 0.05-wide base lies
        // tangent to its circle.
        const Vec3 side{0.025 * dm::sin(a), 0, -0.025 * dm::cos(a)};
        const std::uint32_t i0 = b.vertex(V::sub(root, side), {0, 1, 0}, {0, 0});
        const std::uint32_t i1 = b.vertex(V::add(root, side), {0, 1, 0}, {1, 0});
        // The tip rises 0.01 higher per blade above the root, starting at 0.32.
        const std::uint32_t i2 = b.vertex({root.x, 0.32 + 0.01 * k, root.z}, {0, 1, 0}, {0.5f, 1});
        b.tri(i0, i1, i2);
    }
    return b;
}

// Rows of pixels with bright and dark stripes: the skin re-tint keeps the dark ones.
std::vector<std::uint8_t> stripes(int size) {
    // Row-major RGBA. The size is multiplied as int before the cast.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Dark rows are those with y / 8 a multiple of 4. For size 64 that is rows 0-7 and
            // 32-39.
            const bool dark = (y / 8) % 4 == 0;
            std::uint8_t* p = px.data() + (y * size + x) * 4;
            p[0] = dark ? 70 : 215;
            p[1] = dark ? 44 : 205;
            p[2] = dark ? 30 : 196;
            p[3] = 255;
        }
    return px;
}

// Maps p to R(q) p + t: rotation first, then translation.
struct Rigid {
    std::array<double, 4> q;  // unit rotation quaternion (x, y, z, w)
    Vec3 t;                   // translation
};

// A rotation by `angle` about `axis` through `pivot`.
Rigid turnAbout(const Vec3& axis, double angle, const Vec3& pivot) {
    const Vec3 a = V::norm(axis);
    const double s = dm::sin(angle / 2), c = dm::cos(angle / 2);
    Rigid r{{a.x * s, a.y * s, a.z * s, c}, {}};
    const Mat4 m = M::quat(r.q[0], r.q[1], r.q[2], r.q[3]);
    // Setting t to pivot - R·pivot makes R·pivot + t equal pivot, so the pivot stays fixed and the
    // rest turns around it.
    r.t = V::sub(pivot, M::point(m, pivot));
    return r;
}

void writeMatrix(BonePalette& bones, int bone, const Rigid& r) {
    // Translate times rotate, so a point is rotated first. The 16 values go at bone * 16, so bone
    // must fit the palette.
    Mat4 m = M::mul(M::translate(r.t), M::quat(r.q[0], r.q[1], r.q[2], r.q[3]));
    std::copy(m.begin(), m.end(), bones.begin() + bone * 16);
}

// Real part q, dual part (t, 0) * q / 2.
void writeDualQuat(DualQuatPalette& real, DualQuatPalette& dual, int bone, const Rigid& r) {
    const auto& q = r.q;
    const Vec3 v{q[0], q[1], q[2]};
    // Quaternion product (t, 0)(v, w): the vector part is w t + t × v and the scalar part is -t·v.
    // The halving comes next.
    const Vec3 d = V::add(V::mul(r.t, q[3]), V::cross(r.t, v));
    const double dw = -V::dot(r.t, v);
    const double out[2][4] = {{q[0], q[1], q[2], q[3]}, {d.x / 2, d.y / 2, d.z / 2, dw / 2}};
    for (int k = 0; k < 4; ++k) {
        // Four floats per bone in (x, y, z, w) order.
        real[bone * 4 + k] = static_cast<float>(out[0][k]);
        dual[bone * 4 + k] = static_cast<float>(out[1][k]);
    }
}

// Builds the palettes once, and apply hands the same pointers to every part. The dual quaternion
// palettes exist only when dualQuat is set, so linear-blend objects receive null dqr and dqd.
struct Skin {
    std::shared_ptr<BonePalette> bones = std::make_shared<BonePalette>();
    std::shared_ptr<DualQuatPalette> dqr, dqd;

    Skin(bool dualQuat, int count, const Rigid* motions) {
        if (dualQuat) {
            dqr = std::make_shared<DualQuatPalette>();
            dqd = std::make_shared<DualQuatPalette>();
        }
        // Every one of the kBones entries is written. Bones from count onward get the identity.
        // motions must hold at least min(count, kBones) entries.
        for (int b = 0; b < kBones; ++b) {
            const Rigid r = b < count ? motions[b] : Rigid{{0, 0, 0, 1}, {}};
            writeMatrix(*bones, b, r);
            if (dualQuat) writeDualQuat(*dqr, *dqd, b, r);
        }
    }

    void apply(DrawObject& o) const {
        o.bones = bones;
        o.dqr = dqr;
        o.dqd = dqd;
    }
};

// A column of four stacked boxes whose weights blend from bone 0 to bone 1 around the
// middle, and a head sphere on bone 1.
struct ColumnMeshes {
    MeshData body, head;
};

ColumnMeshes columnMeshes() {
    Builder body;
    // Four 0.3-high boxes centred at y 0.15 to 1.05, spanning y 0 to 1.2.
    for (int s = 0; s < 4; ++s) body.box({0, 0.15 + 0.3 * s, 0}, {0.44, 0.3, 0.3});
    for (std::uint32_t k = 0; k < body.vertexCount(); ++k) {
        float* vtx = body.v.data() + k * kVertexFloats;
        // The argument runs from 0 at y 0.3 to 1 at y 0.9. Bone 1's weight comes from it, and bone
        // 0 takes the remainder, so the two weights add to 1.
        const float upper = static_cast<float>(smooth((vtx[1] - 0.3) / 0.6));
        // Floats 8-11 hold the joints and 12-15 the weights. Here joint slots 0 and 1 are set to
        // bones 0 and 1.
        vtx[8] = 0;
        vtx[9] = 1;
        vtx[12] = 1 - upper;
        vtx[13] = upper;
    }
    Builder head;
    head.sphere({0, 1.42, 0}, 0.2, 16, 10);
    // Only joint slot 0 changes to bone 1. The default weights (1, 0, 0, 0) then put the whole
    // head on bone 1.
    for (std::uint32_t k = 0; k < head.vertexCount(); ++k) head.v[k * kVertexFloats + 8] = 1;
    return {body.data(), head.data()};
}

// Per-frame objects share their meshes (`shared`); a hidden holder in the scenery owns each
// one, so that clearObjects frees it with the rest of the scene.
void holdForClearing(Renderer& r, const GpuMesh& mesh, TextureHandle texture = 0) {
    // The reference comes from emplace_back into objects. It is used before any further insertion.
    DrawObject& holder = r.objects.emplace_back();
    holder.mesh = mesh;
    holder.texture = texture;
    holder.visible = false;
}

void resetScene(Renderer& r) {
    r.clearObjects();
    r.dynamic.clear();
    r.lighting.reset();
    r.lightVP = Renderer::defaultLightVP();
    r.eye = {0, 2.5, 8};
    r.at = {0, 1.18, 0};
    r.fog = hex("#b9cfd0");
    r.time = 0;
    r.stage = "aegean";
}

}  // namespace

namespace {

// The grid has (16 + 1)² = 289 vertices.
constexpr int kFaceCells = 16;  // quads a side of the face fixture's grid

struct TestFace {
    std::shared_ptr<FaceRecord> record = std::make_shared<FaceRecord>();
    TextureHandle weights = 0, capture = 0;
    // Zero until a fixture is built. setTestFace then matches no object unless a mesh happens to
    // use buffer 0.
    std::uint32_t vb = 0;  // the grid's vertex buffer, to find its object again
    // Compared with the current renderer to decide whether the textures must be made again.
    const Renderer* renderer = nullptr;
};

TestFace& testFace() {
    static TestFace face;
    return face;
}

// The grid, its texture (warm above the middle, cool below) and its weights: three RGBA texels
// per vertex in vertex order.
void buildFaceFixture(Renderer& r, TestSceneInfo& info) {
    const double x0 = -0.4, y0 = 0.5, z = 1.0, size = 0.8, lid = 0.9;
    const Builder grid = panel({x0, y0, z}, {size, 0, 0}, {0, size, 0}, kFaceCells, kFaceCells);
    const int row = kFaceCells + 1;
    // A 4096 × 1 RGBA texture at 12 bytes per vertex. 289 vertices use 3468 of its 16384 bytes,
    // and the rest stay zero.
    std::vector<std::uint8_t> texels(4096 * 4, 0);
    for (int y = 0; y <= kFaceCells; ++y)
        for (int x = 0; x <= kFaceCells; ++x) {
            const double px = x0 + size * x / kFaceCells, py = y0 + size * y / kFaceCells;
            // The same index, y * row + x, as panel's vertex order, so texel triple k belongs to
            // vertex k.
            std::uint8_t* t = texels.data() + static_cast<std::size_t>(y * row + x) * 12;
            // The ±0.01 margins leave the centre column, at px exactly 0, in neither half. The
            // 1e-9 keeps grid points at exactly 0.1 inside the iris despite rounding.
            if (px < -0.01) t[0] = 255;                                       // lid band 1
            if (std::abs(px) <= 0.1 + 1e-9 && std::abs(py - lid) <= 0.1 + 1e-9) t[2] = 255;  // iris 1
            if (px > 0.01) t[4] = 255;                                        // region 0
        }
    std::vector<std::uint8_t> image(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = image.data() + (y * 32 + x) * 4;
            const bool upper = y < 16;
            p[0] = upper ? 210 : 70, p[1] = upper ? 120 : 110, p[2] = upper ? 60 : 200, p[3] = 255;
        }
    TestFace& face = testFace();
    if (face.renderer != &r) {  // made once per renderer, which frees them at its end
        face.renderer = &r;
        face.weights = r.texture(texels.data(), 4096, 1);
        // A texture made from one RGBA colour.
        face.capture = r.texture(std::array<std::uint8_t, 4>{40, 230, 60, 255});
        r.keptTextures.insert(face.weights);
        r.keptTextures.insert(face.capture);
    }
    DrawObject o;
    o.mesh = r.mesh(grid.data());
    o.texture = r.texture(image.data(), 32, 32);
    o.shared = true;
    // Saved so setTestFace can find this object among the dynamic ones.
    face.vb = o.mesh.vb;
    r.dynamic.push_back(o);
    holdForClearing(r, o.mesh, o.texture);

    TestFaceInfo& f = info.face;
    // The lid line is at y 0.9, so upperLeft (y 1.15) is above it and lowerLeft (y 0.65) below it.
    // belowRight's y 0.42 is under the grid's bottom edge at 0.5.
    f.upperLeft = {-0.25, 1.15, z};
    f.lowerLeft = {-0.25, 0.65, z};
    f.rightTop = {0.25, 1.25, z};
    f.belowRight = {0.25, 0.42, z};
    f.iris = {0, lid, z};
    // The shadow map looks along (7, -13, -9).
    f.upperLeftShadow = V::add(f.upperLeft, V::mul({7, -13, -9}, f.upperLeft.y / 13));
    // Stepping along the direction by y / 13 brings y to 0. For upperLeft, y 1.15 gives about
    // (0.369, 0, 0.204).
    f.lowerLeftShadow = V::add(f.lowerLeft, V::mul({7, -13, -9}, f.lowerLeft.y / 13));
}

}  // namespace

void setTestFace(Renderer& r, bool on, double closure, const Vec3& d0, const std::array<double, 2>& gaze) {
    TestFace& face = testFace();
    FaceRecord& rec = *face.record;
    // Cleared first, so fields from an earlier call never carry over. The record object itself is
    // kept, so objects already holding it see the new values.
    rec = FaceRecord{};
    rec.tex = face.weights;
    // Both entries sit on the lid line y 0.9, at x -0.2 and 0.2. closure goes only into the first
    // entry's third slot.
    rec.eye = {-0.2f, 0.9f, static_cast<float>(closure), 0, 0.2f, 0.9f, 0, 0};
    rec.d[0] = static_cast<float>(d0.x), rec.d[1] = static_cast<float>(d0.y), rec.d[2] = static_cast<float>(d0.z);
    rec.gaze = {static_cast<float>(gaze[0]), static_cast<float>(gaze[1])};
    rec.cap = face.capture;
    // The grid's own x0, y0, size and size, so the capture covers the whole grid.
    rec.capRect = {-0.4f, 0.5f, 0.8f, 0.8f};
    for (DrawObject& o : r.dynamic)
        if (o.mesh.vb == face.vb) o.face = on ? face.record : nullptr;
}

TestSceneInfo buildTestScene(Renderer& r, const TestSceneOptions& options) {
    resetScene(r);
    TestSceneInfo info{};
    // This branch returns early with only info.face filled in; the other points stay zero.
    if (options.face) {
        r.object(Builder().box({0, -0.05, 0}, {16, 0.1, 16}), "#9c9272", kGround);
        buildFaceFixture(r, info);
        return info;
    }
    info.ghost = {-2.4, 1.5, 2.0};
    info.backdrop = {-2.8, 1.3333, 1.0};  // on the line from the camera through the cube
    // The shadow map looks along (7, -13, -9): a point at height y shadows the floor there.
    info.shadowProbe = V::add(info.ghost, V::mul({7, -13, -9}, info.ghost.y / 13));
    info.litProbe = {-1.6, 0, 2.6};
    info.glow = {0, 2.5, -2.0};
    info.glowRadius = 0.22;
    info.fighters[0] = {-1.0, 0, 0.3};
    info.fighters[1] = {1.0, 0, 0.3};

    r.object(Builder().box({0, -0.05, 0}, {16, 0.1, 16}), "#9c9272", kGround);
    r.object(Builder().box({2.7, 0.4, -0.9}, {0.8, 0.8, 0.8}, {0, 0.4, 0}), "#b8ae9a", kStone);
    r.object(Builder().sphere({0.05, 0.5, -1.3}, 0.5, 24, 14), "#d4a94c", kMetal);
    r.object(Builder().cylinder({3.0, 0.5, 1.0}, 0.22, 0.28, 1.0, 20), "#8a5a34", kWood);
    r.object(Builder().torus({0, 0.08, 1.5}, 0.34, 0.08, 32, 8), "#c0504d", kPlain);
    r.object(panel({-3.9, 0.1, -1.6}, {1.2, 0, 0.3}, {0, 1.6, 0}, 12, 16), "#5574a8", kCloth);
    r.object(panel({2.3, 0.9, -2.4}, {1.3, 0, 0}, {0, 1.3, 0}, 10, 10), "#e8dcc0", kSail);
    // A slab 0.02 thick whose top, at 0.021, sits just above the floor's top at 0.
    r.object(Builder().box({2.4, 0.011, 2.7}, {1.4, 0.02, 1.0}), "#ffffff", kWater);
    r.object(tuft({0.9, 0, 2.7}, 14), "#6f8f3a", kGrass);
    DrawObject& glow = r.object(Builder().sphere(info.glow, info.glowRadius, 20, 12), "#fff2d6", kPlain);
    glow.emissive = 1;
    // Any value other than "absent" adds the cube. Only "glass" and "hidden" change it, so unknown
    // strings draw it opaque.
    if (options.ghost != "absent") {
        DrawObject& ghost = r.object(Builder().box(info.ghost, {0.6, 0.6, 0.6}), "#5d8fc9", kPlain);
        if (options.ghost == "glass") ghost.alpha = 0.99f;
        if (options.ghost == "hidden") ghost.visible = false;
    }

    // The fighters: the left one blended linearly, the right one by dual quaternions, both
    // bending bone 1 about the column's middle.
    const ColumnMeshes meshes = columnMeshes();
    const GpuMesh body = r.mesh(meshes.body);
    const GpuMesh head = r.mesh(meshes.head);
    const std::vector<std::uint8_t> px = stripes(64);
    const TextureHandle skinTexture = r.texture(px.data(), 64, 64);
    std::vector<DrawObject> parts[2];
    for (int f = 0; f < 2; ++f) {
        // Bone 0 stays put. Bone 1 turns 0.55 rad about z through (0, 0.6, 0), the middle of the 0
        // to 1.2 column, and the sign flips for the right fighter.
        const Rigid motion[2] = {{{0, 0, 0, 1}, {}}, turnAbout({0, 0, 1}, f == 0 ? 0.55 : -0.55, {0, 0.6, 0})};
        const Skin skin(f == 1, 2, motion);
        DrawObject torso;
        torso.mesh = body;
        torso.model = M::translate(info.fighters[f]);
        torso.kind = f == 0 ? kSkin : kPlain;
        torso.color = f == 0 ? hex("#e0a27c") : hex("#7e9a6a");
        torso.texture = f == 0 ? skinTexture : 0;
        torso.shared = true;
        skin.apply(torso);
        // The copy keeps the torso's model, palettes and shared flag. Only the mesh and material
        // change.
        DrawObject cap = torso;
        cap.mesh = head;
        cap.kind = kMetal;
        cap.texture = 0;
        cap.color = hex("#c8b27a");
        parts[f] = {torso, cap};
    }
    if (options.interleave) r.dynamic = {parts[0][0], parts[1][0], parts[0][1], parts[1][1]};
    else r.dynamic = {parts[0][0], parts[0][1], parts[1][0], parts[1][1]};

    DrawObject backdrop;
    backdrop.mesh = r.mesh(Builder().box(info.backdrop, {0.7, 0.7, 0.1}).data());
    backdrop.color = hex("#3f9a58");
    backdrop.shared = true;
    r.dynamic.push_back(backdrop);  // after the cube, as a per-frame object

    // These holders own the body, the head, the stripe texture and the backdrop mesh. The face
    // fixture's mesh is held the same way in buildFaceFixture.
    holdForClearing(r, body, skinTexture);
    holdForClearing(r, head);
    holdForClearing(r, backdrop.mesh);
    return info;
}

void buildBenchScene(Renderer& r, int scenery) {
    resetScene(r);
    r.object(Builder().box({0, -0.05, 0}, {40, 0.1, 40}), "#9c9272", kGround);
    const int kinds[5] = {kPlain, kStone, kMetal, kWood, kGround};
    for (int k = 0; k < scenery; ++k) {
        const double a = 2.399 * k;
        const double radius = 3.5 + 0.06 * k;
        // The negative absolute value keeps every object at z ≤ -1. For k 0: a is 0, radius 3.5,
        // so p is (0, 0.5, -4.5).
        const Vec3 p{radius * dm::sin(a), 0.5, -std::abs(radius * dm::cos(a)) - 1};
        Builder b;
        // Shapes cycle box, cylinder, sphere, while kinds and red tint cycle over five, with red
        // from 0.5 to 0.9.
        switch (k % 3) {
            case 0: b.box(p, {0.6, 1.0, 0.6}, {0, a, 0}); break;
            case 1: b.cylinder(p, 0.25, 0.3, 1.0, 16); break;
            default: b.sphere(p, 0.4, 16, 10); break;
        }
        r.object(b, Vec3{0.5 + 0.1 * (k % 5), 0.5, 0.45}, kinds[k % 5]);
    }

    // Fighters: 14 parts each, every part on its own bone of a 25-bone palette.
    std::vector<GpuMesh> partMeshes;
    for (int part = 0; part < 14; ++part) {
        Builder b;
        b.cylinder({0, 0.1 * part, 0}, 0.08, 0.1, 0.2, 16);
        // Joint slot 0 is the part's own index. The default weight 1 ties each part wholly to that
        // bone.
        for (std::uint32_t k = 0; k < b.vertexCount(); ++k) b.v[k * kVertexFloats + 8] = static_cast<float>(part);
        partMeshes.push_back(r.mesh(b.data()));
    }
    for (int f = 0; f < 2; ++f) {
        Rigid motions[kBones];
        for (int bone = 0; bone < kBones; ++bone)
            motions[bone] = turnAbout({1, 0, 0.3}, 0.05 * bone * (f ? -1 : 1), {0, 0.1 * bone, 0});
        const Skin skin(f == 1, kBones, motions);
        for (int part = 0; part < 14; ++part) {
            DrawObject o;
            o.mesh = partMeshes[part];
            o.model = M::translate({f ? 1.2 : -1.2, 0, 0});
            o.kind = part < 2 ? kSkin : kCloth;
            o.color = hex("#c79a78");
            o.shared = true;
            skin.apply(o);
            r.dynamic.push_back(o);
        }
    }
    // Sparks: blended, some additive, cast no shadow.
    const GpuMesh spark = r.mesh(Builder().sphere({0, 0, 0}, 0.05, 8, 6).data());
    for (int k = 0; k < 8; ++k) {
        DrawObject o;
        o.mesh = spark;
        // Eight sparks from x -1.0 to 1.1, rising 0.05 each. The even-numbered ones are additive.
        o.model = M::translate({0.3 * k - 1.0, 1.2 + 0.05 * k, 0.2});
        o.alpha = 0.6f;
        o.additive = k % 2 == 0;
        o.emissive = 1;
        o.shared = true;
        r.dynamic.push_back(o);
    }
    for (const GpuMesh& m : partMeshes) holdForClearing(r, m);
    holdForClearing(r, spark);
}

}  // namespace zorv::render

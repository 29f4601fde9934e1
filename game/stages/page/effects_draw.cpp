/*
 * Draws the page's effect records into the page renderer's dynamic list once per frame. A single
 * static `Drawing` holds the unit meshes, two in-place instance buffers for spark boxes and orbs,
 * a colour palette texture and the frame's stats, and it is rebuilt whenever
 * `render::pageRenderer()` returns a different renderer. Each frame first removes objects built
 * from its own meshes, then runs the `Effects` update with a `FrameView` of limb captures and eye
 * points. Spark and orb records are sorted into groups by mesh, blend and glow, written as
 * world-space vertices plus palette texels, and uploaded. One draw is pushed per group, blended
 * groups before additive ones, then one object per ring, triangle or Nun record and one copy per
 * fighter part for each ghost record.
 */
#include "stages/page/effects_draw.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fighter/page/visual.h"
#include "render/math/builder.h"
#include "render/page_renderer.h"
#include "sim/fight_game.h"
#include "sim/page_game.h"

namespace zorv::fx {

namespace {

// 64 x 64 gives 4096 texels, so at most 4096 batched records get a colour each frame. Texel k sits
// at column k % 64, row k / 64, and the fill loop stops once the texel index reaches this total.
constexpr int kPaletteSide = 64;  // texels: one per batched record (4096 = Effects::kRecords)
// Instance capacities of the two batch buffers. Group starts and the fill loop are clamped to
// these, so records beyond them are not drawn that frame.
constexpr std::size_t kSparkBatch = 3072;  // boxes per frame
constexpr std::size_t kOrbBatch = 640;     // orbs per frame
// A spark or orb record whose mesh, blend and glow would open a thirteenth distinct group gets -1
// from `groupOf` and is skipped.
constexpr int kMaxGroups = 12;

// A batch group: records of one mesh, blend mode and glow.
struct Group {
    Mesh mesh = Mesh::Spark;
    bool additive = true;
    float emissive = 1;
    // Both counts are in instances of the group's mesh. The index range drawn is `first` and
    // `count` multiplied by the unit's index count.
    std::size_t first = 0, count = 0;  // instances in the mesh's buffer
};

// One shared mesh kind drawn in batches: its unit geometry, a vertex buffer for `capacity`
// instances written in place each frame, and an index buffer made once.
struct Batch {
    MeshData unit;
    render::GpuMesh gpu;
    std::vector<float> vertices;  // capacity * unit vertices * 16
    std::size_t capacity = 0;
    // Next instance slot that `instance` writes. The fill loop sets it to each group's `first`
    // before writing that group.
    std::size_t used = 0;
};

// All per-renderer state. It is replaced wholesale by `Drawing{}` when the renderer changes or
// goes away, so every handle here belongs to `renderer`.
struct Drawing {
    render::Renderer* renderer = nullptr;
    render::GpuMesh orb, ring, spark, tri, nun;
    render::TextureHandle palette = 0, nunTexture = 0;
    Batch sparks, orbs;
    std::vector<std::uint8_t> texels;  // RGBA per batched record
    std::array<Group, kMaxGroups> groups{};
    int groupCount = 0;
    std::vector<const DrawRecord*> order;  // batched records by group
    PageDrawStats stats;
};

// Function-local static, created on first use and shared by every frame.
Drawing& drawing() {
    static Drawing d;
    return d;
}

// Forwards each game event to the page's `Effects`, passing the game that raised it.
void onEffectsEvent(const FightGame& game, const GameEvent& event) { pageEffects().event(event, &game); }

// The picture of Nun, god of the primeval waters, raising the sun's barque: drawn once into a
// 64 x 64 texture from shapes (a figure with raised arms over rippling water), blue on clear.
std::vector<std::uint8_t> nunPicture() {
    constexpr int n = 64;
    std::vector<std::uint8_t> px(n * n * 4, 0);
    // Composites a colour over the existing pixel with the "over" rule and ignores out-of-range
    // coordinates. Example: a = 0.5 over a clear pixel gives keep 0, outA 0.5, colour v * 0.5 /
    // 0.5 = v, and alpha 128. With a = 1 the new colour replaces the old one.
    auto put = [&](int x, int y, double r, double g, double b, double a) {
        if (x < 0 || y < 0 || x >= n || y >= n) return;
        std::uint8_t* p = &px[(y * n + x) * 4];
        const double keep = p[3] / 255.0;
        const double outA = a + keep * (1 - a);
        if (outA <= 0) return;
        auto mix = [&](std::uint8_t old, double v) {
            return static_cast<std::uint8_t>(std::lround(std::clamp((v * a + old / 255.0 * keep * (1 - a)) / outA, 0.0, 1.0) * 255));
        };
        p[0] = mix(p[0], r), p[1] = mix(p[1], g), p[2] = mix(p[2], b);
        p[3] = static_cast<std::uint8_t>(std::lround(outA * 255));
    };
    // Antialiased disc: coverage is clamp(rad + 0.5 - d, 0, 1) at each pixel centre. A pixel with
    // d = rad gets half coverage, and one at rad - 0.5 or nearer gets full coverage.
    auto disc = [&](double cx, double cy, double rad, double r, double g, double b, double a) {
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d < rad + 0.5) put(x, y, r, g, b, a * std::clamp(rad + 0.5 - d, 0.0, 1.0));
            }
    };
    // Stamps discs of radius `w` about every half pixel along the segment. The body from (32, 28)
    // to (32, 46) is 18 long, so it gets steps = 37, which draws 38 discs.
    auto line = [&](double x0, double y0, double x1, double y1, double w, double r, double g, double b, double a) {
        const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
        for (int s = 0; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, w, r, g, b, a);
        }
    };
    // A soft halo of water light behind him.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distance from (32, 30) normalised by 30. Opacity falls quadratically from 0.35 at
            // the centre to 0 at the radius.
            const double d = std::hypot(x + 0.5 - 32, y + 0.5 - 30) / 30;
            if (d < 1) put(x, y, 0.55, 0.85, 1.0, 0.35 * (1 - d) * (1 - d));
        }
    const double R = 0.16, G = 0.55, B = 0.86;  // Nun's blue-green body
    disc(32, 22, 5.5, R, G, B, 1);                 // head
    line(32, 28, 32, 46, 4.2, R, G, B, 1);         // body
    line(32, 31, 20, 22, 2.2, R, G, B, 1);         // arms raised
    line(20, 22, 18, 10, 2.0, R, G, B, 1);
    line(32, 31, 44, 22, 2.2, R, G, B, 1);
    line(44, 22, 46, 10, 2.0, R, G, B, 1);
    line(14, 9, 50, 9, 1.6, 0.95, 0.78, 0.35, 1);  // the barque held up
    line(14, 9, 11, 5, 1.2, 0.95, 0.78, 0.35, 1);
    line(50, 9, 53, 5, 1.2, 0.95, 0.78, 0.35, 1);
    disc(32, 4.5, 3.2, 1.0, 0.82, 0.3, 1);         // the sun in it
    line(29, 20, 26, 26, 1.3, 0.05, 0.25, 0.45, 1);  // the tripartite wig
    line(35, 20, 38, 26, 1.3, 0.05, 0.25, 0.45, 1);
    for (int w = 0; w < 3; ++w)                      // the primeval waters below
        for (int x = 2; x < 62; ++x) {
            // Three wavy rows based at y 50, 54 and 58, each with its own phase. Red rises and
            // opacity drops from 0.9 to 0.7 to 0.5 down the rows.
            const double y = 50 + 4 * w + 1.6 * std::sin(x * 0.45 + w * 1.7);
            disc(x + 0.5, y, 1.0, 0.35 + 0.15 * w, 0.75, 0.95, 0.9 - 0.2 * w);
        }
    return px;
}

// Nearest filtering and clamped edges let each palette texel be read exactly at its centre without
// mixing with its neighbours. The texture is unbound before returning.
render::TextureHandle makeTexture(int w, int h, const std::uint8_t* rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

// Builds one GPU mesh of `capacity` copies of `unit`, with zeroed vertices and an index buffer
// whose k-th copy is offset by k * vertex count. For a unit with 24 vertices, copy 2's indices
// start at 48. Only the vertex floats change per frame; `vertices` is the CPU copy that `instance`
// fills and `send` uploads.
void makeBatch(render::Renderer& r, Batch& b, const MeshData& unit, std::size_t capacity) {
    b.unit = unit;
    b.capacity = capacity;
    const std::size_t nv = unit.vertexCount(), ni = unit.i.size();
    MeshData all;
    all.v.assign(capacity * nv * kVertexFloats, 0.0f);
    all.i.resize(capacity * ni);
    for (std::size_t k = 0; k < capacity; ++k)
        for (std::size_t j = 0; j < ni; ++j) all.i[k * ni + j] = static_cast<std::uint32_t>(k * nv + unit.i[j]);
    b.gpu = r.mesh(all);
    b.vertices.assign(all.v.size(), 0.0f);
    b.used = 0;
}

// Resets the drawing for renderer `r`: it builds the unit meshes, both batches, the zeroed palette
// and the Nun texture. Both textures go into the renderer's `keptTextures`, and `order` is
// reserved for the full record count.
void upload(Drawing& d, render::Renderer& r) {
    d = Drawing{};
    d.renderer = &r;
    Builder orb;
    orb.sphere({0, 0, 0}, 1, 18, 12);
    d.orb = r.mesh(orb.data());
    Builder ring;
    ring.torus({0, 0, 0}, 1, 0.07, 40, 8);
    d.ring = r.mesh(ring.data());
    Builder spark;
    spark.box({0, 0, 0}, {1, 1, 1});
    d.spark = r.mesh(spark.data());
    // The double-sided triangle: both windings, each with its own normal.
    Builder tri;
    // A triangle of side about 1 centred near the origin. The second winding with the opposite
    // normal lets it show lit from both faces.
    const Vec3 a{0, 0.58, 0}, b{-0.5, -0.29, 0}, c{0.5, -0.29, 0};
    tri.tri(tri.vertex(a, {0, 0, 1}), tri.vertex(b, {0, 0, 1}), tri.vertex(c, {0, 0, 1}));
    tri.tri(tri.vertex(a, {0, 0, -1}), tri.vertex(c, {0, 0, -1}), tri.vertex(b, {0, 0, -1}));
    d.tri = r.mesh(tri.data());
    Builder nun;
    // The lower corners take v = 1, so row 0 of the picture, the sun, lands at the top of the
    // quad.
    const std::uint32_t q0 = nun.vertex({-0.5, -0.5, 0}, {0, 0, 1}, {0, 1}), q1 = nun.vertex({0.5, -0.5, 0}, {0, 0, 1}, {1, 1}),
                        q2 = nun.vertex({0.5, 0.5, 0}, {0, 0, 1}, {1, 0}), q3 = nun.vertex({-0.5, 0.5, 0}, {0, 0, 1}, {0, 0});
    nun.quad(q0, q1, q2, q3);
    d.nun = r.mesh(nun.data());
    makeBatch(r, d.sparks, spark.data(), kSparkBatch);
    makeBatch(r, d.orbs, orb.data(), kOrbBatch);
    d.texels.assign(kPaletteSide * kPaletteSide * 4, 0);
    d.palette = makeTexture(kPaletteSide, kPaletteSide, d.texels.data());
    const std::vector<std::uint8_t> picture = nunPicture();
    d.nunTexture = makeTexture(64, 64, picture.data());
    r.keptTextures.insert(d.palette);
    r.keptTextures.insert(d.nunTexture);
    d.order.reserve(Effects::kRecords);
}

// Recognises this drawing's objects by VAO. Zero is excluded so that objects without a mesh never
// match meshes that are still unset.
bool ours(const Drawing& d, const render::DrawObject& o) {
    const std::uint32_t v = o.mesh.vao;
    return v != 0 && (v == d.orb.vao || v == d.ring.vao || v == d.spark.vao || v == d.tri.vao || v == d.nun.vao ||
                      v == d.sparks.gpu.vao || v == d.orbs.gpu.vao) ;
}

// Copies a record's transform, colour, opacity, blend, glow and shadow flag onto an unbatched
// mesh.
render::DrawObject object(const render::GpuMesh& mesh, const DrawRecord& rec) {
    render::DrawObject o;
    o.mesh = mesh;
    o.model = rec.model;
    o.color = rec.color;
    o.alpha = rec.alpha;
    o.additive = rec.additive;
    o.emissive = rec.emissive;
    o.cast = rec.cast;
    o.shared = true;
    return o;
}

// Writes one record's transformed unit mesh into its batch, with the palette texel `texel`.
void instance(Batch& b, const DrawRecord& rec, int texel) {
    const std::size_t nv = b.unit.vertexCount();
    float* out = &b.vertices[b.used * nv * kVertexFloats];
    const Mat4& m = rec.model;
    // The texel centre in texture coordinates. Texel 70 gives column 6 and row 1, so u = 6.5 / 64
    // and v = 1.5 / 64.
    const float u = (static_cast<float>(texel % kPaletteSide) + 0.5f) / kPaletteSide;
    const float v = (static_cast<float>(texel / kPaletteSide) + 0.5f) / kPaletteSide;
    for (std::size_t k = 0; k < nv; ++k) {
        const float* in = &b.unit.v[k * kVertexFloats];
        const float x = in[0], y = in[1], z = in[2], nx = in[3], ny = in[4], nz = in[5];
        // Column-major transform: m[12..14] is the translation, added only to positions and not to
        // normals.
        out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
        out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
        out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
        // Normals through the upper 3x3 (scales are positive; the shader normalises).
        out[3] = m[0] * nx + m[4] * ny + m[8] * nz;
        out[4] = m[1] * nx + m[5] * ny + m[9] * nz;
        out[5] = m[2] * nx + m[6] * ny + m[10] * nz;
        // Every vertex of the instance carries the same palette coordinate. The remaining floats
        // are written as constants.
        out[6] = u;
        out[7] = v;
        out[8] = out[9] = out[10] = out[11] = 0;
        out[12] = 1;
        out[13] = out[14] = out[15] = 0;
        out += kVertexFloats;
    }
    ++b.used;
}

}  // namespace

// The observer is registered by a static initialiser, so it is added exactly once, on the first
// call.
Effects& pageEffects() {
    static Effects effects;
    static const bool observing = addPageEventObserver(&onEffectsEvent);
    (void)observing;
    return effects;
}

const PageDrawStats& lastPageEffectsStats() { return drawing().stats; }

const PageDrawStats& drawPageEffects(double dt, double time, bool menu) {
    Drawing& d = drawing();
    Effects& fx = pageEffects();
    render::Renderer* r = render::pageRenderer();
    // A changed renderer means every handle belongs to the old one. The drawing is rebuilt, or
    // reset with empty stats if there is no renderer.
    if (r != d.renderer) {
        if (!r) {
            d = Drawing{};
            return d.stats;
        }
        upload(d, *r);
    }
    d.stats = PageDrawStats{};
    if (!r) return d.stats;
    // Removes last frame's objects that use this drawing's meshes before new ones are added, so
    // they do not pile up across frames.
    std::erase_if(r->dynamic, [&](const render::DrawObject& o) { return ours(d, o); });
    const FightGame* game = pageGame();
    if (!game) return d.stats;
    if (menu) {
        // The update's menu rule empties the trails and the surface; nothing is drawn.
        if (game->phase == "menu") fx.update(0, *game, time, FrameView{});
        return d.stats;
    }

    FrameView view;
    const PoseCaptures& captures = fighter::pagePoseCaptures();
    // Two fighters. Missing limb captures become null, and eyes are flagged only when eye points
    // exist.
    for (int i = 0; i < 2; ++i) {
        view.limbs[i] = captures.limbs[i].present ? &captures.limbs[i] : nullptr;
        // The burning eyes sit at the head's own eye points, carried by its bone.
        if (const auto eyes = fighter::pageEyePoints(i)) {
            view.hasEyes[i] = true;
            view.eyes[i][0] = (*eyes)[0], view.eyes[i][1] = (*eyes)[1];
        }
    }
    view.eye = r->eye;
    const std::vector<DrawRecord>& records = fx.update(dt, *game, time, view);
    d.stats.records = static_cast<int>(records.size());

    // Group the spark boxes and orbs by blend mode and glow.
    d.groupCount = 0;
    d.order.clear();
    // Linear search over the existing groups, comparing glow exactly. Groups are numbered in the
    // order their combination first appears in `records`.
    auto groupOf = [&](const DrawRecord& rec) -> int {
        for (int g = 0; g < d.groupCount; ++g) {
            const Group& x = d.groups[g];
            if (x.mesh == rec.mesh && x.additive == rec.additive && x.emissive == rec.emissive) return g;
        }
        if (d.groupCount == kMaxGroups) return -1;
        d.groups[d.groupCount] = Group{rec.mesh, rec.additive, rec.emissive, 0, 0};
        return d.groupCount++;
    };
    std::array<int, kMaxGroups> sizes{};
    for (const DrawRecord& rec : records) {
        if (rec.mesh != Mesh::Spark && rec.mesh != Mesh::Orb) continue;
        const int g = groupOf(rec);
        if (g >= 0) ++sizes[g];
    }
    // Instances in group order, within each mesh's buffer.
    std::size_t nextSpark = 0, nextOrb = 0;
    // Running sums per mesh, clamped to capacity, give each group its start. Spark groups of 2000
    // and 1500 start at 0 and 2000, next becomes min(3072, 3500) = 3072, and the second group has
    // room for 1072.
    for (int g = 0; g < d.groupCount; ++g) {
        Group& x = d.groups[g];
        std::size_t& next = x.mesh == Mesh::Spark ? nextSpark : nextOrb;
        const std::size_t cap = x.mesh == Mesh::Spark ? kSparkBatch : kOrbBatch;
        x.first = std::min(next, cap);
        x.count = 0;
        next = std::min(cap, next + sizes[g]);
    }
    d.sparks.used = 0;
    d.orbs.used = 0;
    int texel = 0;
    // Fill: walk the records once per group so every group's instances are contiguous.
    for (int g = 0; g < d.groupCount; ++g) {
        Group& x = d.groups[g];
        Batch& b = x.mesh == Mesh::Spark ? d.sparks : d.orbs;
        b.used = x.first;
        const std::size_t room = (x.mesh == Mesh::Spark ? kSparkBatch : kOrbBatch) - x.first;
        for (const DrawRecord& rec : records) {
            if (rec.mesh != x.mesh || rec.additive != x.additive || rec.emissive != x.emissive) continue;
            // Stops at the end of the group's buffer range or when all palette texels are used.
            // The texel limit is shared by sparks and orbs.
            if (x.count >= room || texel >= kPaletteSide * kPaletteSide) break;
            std::uint8_t* t = &d.texels[static_cast<std::size_t>(texel) * 4];
            // Colours are clamped to 0..1 and rounded to bytes, so 0.5 becomes 128. The texel
            // order matches the order of `instance` writes.
            t[0] = static_cast<std::uint8_t>(std::lround(std::clamp(rec.color.x, 0.0, 1.0) * 255));
            t[1] = static_cast<std::uint8_t>(std::lround(std::clamp(rec.color.y, 0.0, 1.0) * 255));
            t[2] = static_cast<std::uint8_t>(std::lround(std::clamp(rec.color.z, 0.0, 1.0) * 255));
            t[3] = static_cast<std::uint8_t>(std::lround(std::clamp<double>(rec.alpha, 0.0, 1.0) * 255));
            instance(b, rec, texel);
            ++texel;
            ++x.count;
            ++d.stats.batched;
        }
    }
    const std::size_t sparkUsed = nextSpark, orbUsed = nextOrb;
    if (texel > 0) {
        // Only the rows holding written texels are uploaded. 130 texels give 3 rows.
        const int rows = (texel + kPaletteSide - 1) / kPaletteSide;
        glBindTexture(GL_TEXTURE_2D, d.palette);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPaletteSide, rows, GL_RGBA, GL_UNSIGNED_BYTE, d.texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Uploads only the prefix of the vertex buffer spanned by the groups.
    auto send = [](Batch& b, std::size_t used) {
        if (!used) return;
        const std::size_t floats = used * b.unit.vertexCount() * kVertexFloats;
        glBindBuffer(GL_ARRAY_BUFFER, b.gpu.vb);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(floats * sizeof(float)), b.vertices.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    };
    send(d.sparks, sparkUsed);
    send(d.orbs, orbUsed);

    // Additive groups after blended ones, so the glow lies over the dust.
    for (int pass = 0; pass < 2; ++pass) {
        for (int g = 0; g < d.groupCount; ++g) {
            const Group& x = d.groups[g];
            if (!x.count || x.additive != (pass == 1)) continue;
            const Batch& b = x.mesh == Mesh::Spark ? d.sparks : d.orbs;
            render::DrawObject o;
            o.mesh = b.gpu;
            // `first` and `count` are in indices. With 36 indices per unit, a group starting at
            // instance 100 begins at index 3600.
            const std::int32_t perInstance = static_cast<std::int32_t>(b.unit.i.size());
            // This group's instances only: a contiguous range of the buffer.
            o.mesh.count = static_cast<std::int32_t>(x.count) * perInstance;
            o.mesh.ib = b.gpu.ib;
            o.kind = render::kEffectBatch;
            o.texture = d.palette;
            // Held just below 1, as the Nun and ghost objects also cap theirs. Each record's own
            // opacity is in its palette texel.
            o.alpha = 0.999f;
            o.additive = x.additive;
            o.emissive = x.emissive;
            o.cast = false;
            o.shared = true;
            o.mesh.first = static_cast<std::int32_t>(x.first) * perInstance;
            // Identity, because `instance` already wrote world-space positions.
            o.model = M::id();
            r->dynamic.push_back(o);
            ++d.stats.drawCalls;
        }
    }

    // Everything else one object each: rings, triangles, Plato's ghosts, the Nun picture.
    for (const DrawRecord& rec : records) {
        switch (rec.mesh) {
            case Mesh::Ring: r->dynamic.push_back(object(d.ring, rec)); ++d.stats.drawCalls; break;
            case Mesh::Tri: r->dynamic.push_back(object(d.tri, rec)); ++d.stats.drawCalls; break;
            case Mesh::Nun: {
                render::DrawObject o = object(d.nun, rec);
                // Facing the camera, about 0.42 m across.
                const Vec3 at{rec.model[12], rec.model[13], rec.model[14]};
                const Vec3 to = V::sub(r->eye, at);
                // Only the record's position is kept. A yaw of atan2(to.x, to.z) turns the quad's
                // +z face toward the eye about the vertical axis, and `fx.nunSize` sets its scale.
                o.model = M::mul(M::translate(at), M::mul(M::ry(std::atan2(to.x, to.z)), M::scale(fx.nunSize)));
                o.texture = d.nunTexture;
                o.kind = render::kEffectBatch;
                o.alpha = std::min(rec.alpha, 0.999f);
                r->dynamic.push_back(o);
                ++d.stats.drawCalls;
                break;
            }
            case Mesh::Ghost: {
                const fighter::FighterVisual* visual = fighter::pageFighterVisual(rec.fighter);
                if (!visual) break;
                // The size is taken before the loop, so copies appended here are not visited
                // again. Only parts already in the list, such as the fighters drawn before the
                // effects, can be copied.
                const std::size_t n = r->dynamic.size();
                for (std::size_t k = 0; k < n; ++k) {
                    const render::DrawObject& part = r->dynamic[k];
                    // Copies only parts skinned by this fighter's bones and skips effect-batch
                    // objects. Each copy is moved by the record's transform and drawn as an
                    // additive glow in the record's colour.
                    if (!part.bones || part.bones.get() != &visual->bones() || part.kind == render::kEffectBatch) continue;
                    render::DrawObject o = part;
                    o.model = M::mul(rec.model, part.model);
                    o.color = rec.color;
                    o.alpha = std::min(rec.alpha, 0.999f);
                    o.additive = true;
                    o.emissive = 1;
                    o.cast = false;
                    o.face = nullptr;
                    o.texture = 0;
                    o.shared = true;
                    r->dynamic.push_back(o);
                    ++d.stats.drawCalls;
                }
                break;
            }
            default: break;
        }
    }
    return d.stats;
}

}  // namespace zorv::fx

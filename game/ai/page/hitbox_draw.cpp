/*
 * Draws the overlay pieces into the page renderer's per-frame dynamic list. A function-local
 * HitboxMeshes keeps three things: the renderer it uploaded to, a unit tube and a unit sphere on
 * that renderer, and the pieces last drawn. When the renderer pointer changes, that state is reset
 * and the meshes are uploaded again. Each call first removes its own objects from the dynamic
 * list, recognised by mesh vao. It then adds a sphere at each piece end and a tube between the
 * ends, both scaled by the piece's radius.
 */
#include "ai/page/hitbox_draw.h"

#include <algorithm>

#include "fighter/page/visual.h"
#include "render/math/builder.h"
#include "render/page_renderer.h"
#include "sim/fight_game.h"
#include "sim/page_game.h"

namespace zorv::ai {

namespace {

constexpr int kTubeSides = 14;
constexpr float kGlow = 0.55f;

// One open unit tube (radius 1, along y from -0.5 to 0.5) and one unit sphere, uploaded once
// per renderer and placed by each object's model matrix.
struct HitboxMeshes {
    render::Renderer* renderer = nullptr;
    render::GpuMesh tube, sphere;
    std::vector<OverlayPiece> drawn;
};

HitboxMeshes& meshes() {
    static HitboxMeshes m;
    return m;
}

// A vao of 0 never matches, so objects without a mesh are not removed even when no meshes were
// uploaded.
bool ours(const HitboxMeshes& m, const render::DrawObject& o) {
    return o.mesh.vao != 0 && (o.mesh.vao == m.tube.vao || o.mesh.vao == m.sphere.vao);
}

render::DrawObject piece(const render::GpuMesh& mesh, const Mat4& model, const OverlayPiece& p) {
    render::DrawObject o;
    o.mesh = mesh;
    o.model = model;
    o.color = hex(p.color);
    o.alpha = static_cast<float>(p.opacity);
    o.emissive = kGlow;
    o.cast = false;
    o.shared = true;  // the meshes are reused every frame
    return o;
}

}  // namespace

const std::vector<OverlayPiece>& drawHitboxes(bool on) {
    HitboxMeshes& m = meshes();
    render::Renderer* r = render::pageRenderer();
    // Resetting the whole struct also drops the mesh handles of the previous renderer before new
    // ones are made.
    if (r != m.renderer) {  // a new renderer: upload the meshes to it
        m = HitboxMeshes{};
        m.renderer = r;
        if (r) {
            Builder tube;
            tube.cylinder({0, 0, 0}, 1, 1, 1, kTubeSides, {}, false);
            m.tube = r->mesh(tube.data());
            Builder sphere;
            sphere.sphere({0, 0, 0}, 1, 14, 8);
            m.sphere = r->mesh(sphere.data());
        }
    }
    m.drawn.clear();
    if (!r) return m.drawn;
    // Removal comes before every early return, so turning the display off, or leaving training or
    // the fight phase, clears the previous frame's pieces.
    std::erase_if(r->dynamic, [&](const render::DrawObject& o) { return ours(m, o); });
    const FightGame* game = pageGame();
    if (!on || !game || game->mode != "training" || game->phase != "fight") return m.drawn;

    m.drawn = hitboxOverlay(*game, &fighter::pagePoseCaptures());
    for (const OverlayPiece& p : m.drawn) {
        const Vec3 ends[2] = {p.a, p.b};
        // A contact piece has equal ends, so it gets one sphere and no tube.
        const int endCount = p.kind == OverlayKind::Contact ? 1 : 2;
        for (int e = 0; e < endCount; ++e)
            r->dynamic.push_back(piece(m.sphere, M::mul(M::translate(ends[e]), M::scale(p.radius)), p));
        if (p.kind == OverlayKind::Contact) continue;
        const Vec3 axis = V::sub(p.b, p.a);
        const double length = V::len(axis);
        // Ends that coincide get no tube, which also avoids dividing by a zero length.
        if (!(length > 1e-6)) continue;
        // The unit tube is scaled to the radius across and to the length along y, then turned from
        // +y onto the axis, then moved to the midpoint. Example: a (0,0,0), b (0,2,0) and radius
        // 0.055 give a tube 2 tall centred on (0,1,0), capped by the two end spheres.
        const Mat4 model = M::mul(M::mul(M::translate(V::lerp(p.a, p.b, 0.5)), M::fromTo({0, 1, 0}, V::mul(axis, 1 / length))),
                                  M::scale(p.radius, length, p.radius));
        r->dynamic.push_back(piece(m.tube, model, p));
    }
    return m.drawn;
}

}  // namespace zorv::ai

/*
 * Simplifies a triangle mesh in place toward a target triangle count by collapsing edges in order
 * of quadric error. Each vertex sums the area-weighted planes of its triangles, and candidate
 * edges wait in a min-heap whose stale entries are spotted through per-vertex version counters. A
 * popped collapse must pass a link test and a fold test; its target is then pulled toward the
 * field's zero set, and b is merged into a. Live triangles are finally copied into a fresh mesh
 * whose normals come from the field gradient.
 */
#include "decimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <queue>

namespace content {

namespace {

struct Quadric {
    std::array<double, 10> q{};  // symmetric 4x4: a2 ab ac ad b2 bc bd c2 cd d2
    // Adds w times the outer product of the plane (a, b, c, d), where points on the plane satisfy
    // dot(n, p) + d = 0, so larger triangles weigh more.
    void addPlane(P3 n, double d, double w) {
        const double a = n.x, b = n.y, c = n.z;
        const double v[10] = {a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d};
        for (int k = 0; k < 10; ++k) q[k] += v[k] * w;
    }
    // Returns pᵀQp with p = (x, y, z, 1): the weighted sum of squared distances from p to every
    // plane added, since normals are unit; off-diagonal terms occur twice in the full matrix,
    // hence the factors of 2.
    double eval(P3 p) const {
        const double x = p.x, y = p.y, z = p.z;
        return q[0] * x * x + 2 * q[1] * x * y + 2 * q[2] * x * z + 2 * q[3] * x + q[4] * y * y + 2 * q[5] * y * z +
               2 * q[6] * y + q[7] * z * z + 2 * q[8] * z + q[9];
    }
    // A merged vertex keeps the planes of both ends, so later collapses still pay for leaving
    // either original surface.
    Quadric operator+(const Quadric& o) const {
        Quadric r;
        for (int k = 0; k < 10; ++k) r.q[k] = q[k] + o.q[k];
        return r;
    }
};

}  // namespace

void decimate(RawMesh& mesh, std::size_t target, const Field& field, double cell) {
    const std::size_t nv = mesh.pos.size();
    std::size_t nt = mesh.triangles();
    std::vector<std::array<std::uint32_t, 3>> tris(nt);
    std::vector<std::uint8_t> alive(nt, 1);
    // faces[v] lists triangles touching v; dead triangles stay listed and are skipped through
    // alive, and collapses append to faces[a].
    std::vector<std::vector<std::uint32_t>> faces(nv);
    for (std::size_t t = 0; t < nt; ++t) {
        tris[t] = {mesh.tri[3 * t], mesh.tri[3 * t + 1], mesh.tri[3 * t + 2]};
        for (auto v : tris[t]) faces[v].push_back(static_cast<std::uint32_t>(t));
    }
    std::vector<Quadric> Q(nv);
    auto faceNormal = [&](const std::array<std::uint32_t, 3>& f) {
        return cross(mesh.pos[f[1]] - mesh.pos[f[0]], mesh.pos[f[2]] - mesh.pos[f[0]]);
    };
    for (std::size_t t = 0; t < nt; ++t) {
        const P3 n = faceNormal(tris[t]);
        const double area = len(n);
        // Degenerate triangles add no plane; area is the cross product's length, twice the true
        // area, a uniform scale that leaves the ordering of costs unchanged.
        if (area <= 0) continue;
        const P3 u = n * (1 / area);
        for (auto v : tris[t]) Q[v].addPlane(u, -dot(u, mesh.pos[tris[t][0]]), area);
    }
    // Border vertices (on an edge used by one triangle) never move.
    std::vector<std::uint8_t> border(nv, 0);
    {
        // Counts each undirected edge; any count other than 2 (open edges, or edges shared by
        // three or more triangles) marks both ends as border.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
        for (const auto& f : tris) {
            for (int e = 0; e < 3; ++e) ++uses[std::minmax(f[e], f[(e + 1) % 3])];
        }
        for (const auto& [e, n] : uses) {
            if (n != 2) border[e.first] = border[e.second] = 1;
        }
    }
    // Every collapse bumps the versions of both ends, so queued candidates recorded with older
    // versions are dropped when popped.
    std::vector<std::uint32_t> version(nv, 0);
    struct Candidate {
        double cost;
        std::uint32_t a, b, va, vb;
        P3 target;
        // Inverted so that std::priority_queue, a max-heap, pops the cheapest candidate first.
        bool operator<(const Candidate& o) const { return cost > o.cost; }
    };
    std::priority_queue<Candidate> heap;
    auto consider = [&](std::uint32_t a, std::uint32_t b) {
        if (border[a] || border[b]) return;
        const Quadric q = Q[a] + Q[b];
        // Only the two endpoints and the midpoint are tried; the quadric is never solved for its
        // optimum.
        const P3 options[3] = {mesh.pos[a], mesh.pos[b], (mesh.pos[a] + mesh.pos[b]) * 0.5};
        double best = 1e300;
        P3 at;
        for (const P3& o : options) {
            const double c = q.eval(o);
            if (c < best) best = c, at = o;
        }
        // Prefer short edges among equally flat ones so that triangles stay well shaped.
        best += 1e-4 * dot(mesh.pos[a] - mesh.pos[b], mesh.pos[a] - mesh.pos[b]) * len(P3{q.q[0], q.q[4], q.q[7]});
        heap.push({best, a, b, version[a], version[b], at});
    };
    for (const auto& f : tris) {
        for (int e = 0; e < 3; ++e) {
            // With consistent winding an interior edge appears as (a, b) in one triangle and (b,
            // a) in the other, so the ordered test queues it once.
            if (f[e] < f[(e + 1) % 3]) consider(f[e], f[(e + 1) % 3]);
        }
    }
    // Sorted and deduplicated so the link test below can use binary_search.
    auto neighbours = [&](std::uint32_t v, std::vector<std::uint32_t>& out) {
        out.clear();
        for (auto t : faces[v]) {
            if (!alive[t]) continue;
            for (auto w : tris[t]) {
                if (w != v) out.push_back(w);
            }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    };
    std::vector<std::uint32_t> na, nb;
    std::size_t live = nt;
    while (live > target && !heap.empty()) {
        const Candidate c = heap.top();
        heap.pop();
        // Either end has changed since this candidate was queued; a fresh one was pushed then.
        if (c.va != version[c.a] || c.vb != version[c.b]) continue;
        // Link condition: exactly two shared neighbours, or the collapse pinches the surface.
        neighbours(c.a, na);
        neighbours(c.b, nb);
        // The edge itself may have vanished through earlier collapses.
        if (!std::binary_search(na.begin(), na.end(), c.b)) continue;
        std::size_t shared = 0;
        for (auto w : na) shared += std::binary_search(nb.begin(), nb.end(), w);
        if (shared != 2) continue;
        P3 target = c.target;
        // Up to two Newton steps toward field = 0 along g, each clamped to one cell in length; a
        // vanishing gradient stops early.
        for (int it = 0; it < 2; ++it) {
            const P3 g = gradient(field, target, cell * 0.5) * (1 / cell);
            const double g2 = dot(g, g);
            if (g2 < 1e-12) break;
            P3 step = g * (-field(target) / g2);
            if (len(step) > cell) step = unit(step) * cell;
            target = target + step;
        }
        // Refuse collapses that fold a triangle over.
        bool flips = false;
        for (std::uint32_t v : {c.a, c.b}) {
            for (auto t : faces[v]) {
                if (!alive[t]) continue;
                auto f = tris[t];
                // Triangles holding both ends disappear in the collapse, so they are not tested.
                if ((f[0] == c.a || f[1] == c.a || f[2] == c.a) && (f[0] == c.b || f[1] == c.b || f[2] == c.b)) continue;
                const P3 before = faceNormal(f);
                for (auto& w : f) {
                    if (w == c.a || w == c.b) w = c.a;
                }
                const P3 saved = mesh.pos[c.a];
                mesh.pos[c.a] = target;
                const P3 after = faceNormal(f);
                mesh.pos[c.a] = saved;
                // Rejects a turn of the normal beyond about 78 degrees (cosine 0.2); a triangle
                // that becomes degenerate gives a zero product and is rejected too.
                if (dot(before, after) <= 0.2 * len(before) * len(after)) flips = true;
            }
        }
        if (flips) continue;
        // Collapse b into a.
        mesh.pos[c.a] = target;
        Q[c.a] = Q[c.a] + Q[c.b];
        for (auto t : faces[c.b]) {
            if (!alive[t]) continue;
            auto& f = tris[t];
            // Triangles already holding a become degenerate and die; the others swap b for a and
            // join a's list.
            if (f[0] == c.a || f[1] == c.a || f[2] == c.a) {
                alive[t] = 0;
                --live;
                continue;
            }
            for (auto& w : f) {
                if (w == c.b) w = c.a;
            }
            faces[c.a].push_back(t);
        }
        faces[c.b].clear();
        ++version[c.a];
        ++version[c.b];
        neighbours(c.a, na);
        // Requeues every edge around a with the merged quadric and moved position; b has no live
        // faces left, so it gets none.
        for (auto w : na) consider(std::min(c.a, w), std::max(c.a, w));
    }
    // Compact.
    std::vector<std::int64_t> remap(nv, -1);
    RawMesh out;
    for (std::size_t t = 0; t < nt; ++t) {
        if (!alive[t]) continue;
        for (auto v : tris[t]) {
            if (remap[v] < 0) {
                remap[v] = static_cast<std::int64_t>(out.pos.size());
                out.pos.push_back(mesh.pos[v]);
                // Normals come from the field gradient at the final position rather than from the
                // triangles.
                out.nrm.push_back(unit(gradient(field, mesh.pos[v], cell * 0.75)));
            }
            out.tri.push_back(static_cast<std::uint32_t>(remap[v]));
        }
    }
    mesh = std::move(out);
}

}  // namespace content

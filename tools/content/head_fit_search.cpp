/*
 * Fits a generated head to the runtime's head normalisation. setWidestSlice reshapes the raw field
 * mesh so that a chosen half-width becomes the widest at a chosen height. placeForNormalisation
 * tries vertical shifts of a packed mesh, runs the runtime's normaliseHead on each shifted copy,
 * and scores it by where the eye and mouth points land. It then applies the best shift to the
 * caller's mesh.
 */
#include "head_fit_search.h"

#include <cmath>

#include "fighter/head_fit.h"
#include "fighter/landmarks.h"

namespace content {

// Only the first fieldVertices positions are read or moved, so parts appended after the field stay
// as they are. The current half-width is the largest |x| among vertices within 0.004 of y.
void setWidestSlice(RawMesh& mesh, std::size_t fieldVertices, double y, double halfWidth, const std::function<bool(P3)>& widenable) {
    double current = 0;
    for (std::size_t v = 0; v < fieldVertices; ++v) {
        if (std::abs(mesh.pos[v].y - y) < 0.004) current = std::max(current, std::abs(mesh.pos[v].x));
    }
    // delta is negative when the mesh is already wider than halfWidth, and then the same step
    // narrows it.
    const double delta = halfWidth - current;
    const double cap = 0.955 * halfWidth;
    for (std::size_t v = 0; v < fieldVertices; ++v) {
        P3& p = mesh.pos[v];
        // g is the height from y in units of 0.022. Vertices more than 6 units (0.132) away are
        // left alone.
        const double g = (p.y - y) / 0.022;
        if (std::abs(g) > 6) continue;
        const double side = p.x < 0 ? -1 : 1;
        // The move is delta weighted by a Gaussian in g and by sstep(0.09, 0.11, |x|), so vertices
        // nearer the centre than 0.09 barely move. At g = 1 the weight is exp(-1), about 0.37 of
        // delta.
        if (widenable(p)) p.x += side * delta * sstep(0.09, 0.11, std::abs(p.x)) * std::exp(-g * g);
        // Away from that height, anything as wide as the widest slice (hair, ears) is drawn in,
        // so that only slices near it count as the widest.
        const double excess = std::abs(p.x) - cap;
        // The pull-in is zero at y and grows with distance. At 0.012 from y about 63% of the
        // excess over cap is removed.
        if (excess > 0) p.x -= side * excess * (1 - std::exp(-std::pow((p.y - y) / 0.012, 2)));
    }
}

PlacedHead placeForNormalisation(zorv::MeshData& mesh, const std::string& key, const FacePoints& m) {
    using namespace zorv::fighter;
    // errorPx starts at 1e9, so the first trial with any smaller error replaces it.
    PlacedHead best{0, 1e9};
    // Tries 161 shifts from -0.04 to +0.04 in steps of 0.0005.
    for (int step = -80; step <= 80; ++step) {
        const double h = step * 0.0005;
        zorv::MeshData trial = mesh;
        // Float 1 of each vertex record is treated as y. Only trial is shifted here, and mesh is
        // left as given until the end.
        for (std::size_t k = 0; k < trial.vertexCount(); ++k) trial.v[k * zorv::kVertexFloats + 1] += float(h);
        const HeadFitResult fit = normaliseHead(trial, key);
        auto place = [&](double x, double y, double& u, double& v) {
            // A model-space point goes through the same steps: it is shifted by h, scaled about
            // the fit pivot, lifted, and then converted to pixels.
            const double yy = HEAD_FIT.pivot.y + (y + h - HEAD_FIT.pivot.y) * fit.scale + fit.lift;
            u = pixelU(x * fit.scale);
            v = pixelV(yy);
        };
        double err = 0;
        const double pts[3][2] = {{m.eye1x, m.eye1y}, {m.eye2x, m.eye2y}, {m.mouthx, m.mouthy}};
        for (const auto& pt : pts) {
            double u, v;
            place(pt[0], pt[1], u, v);
            // The score is the worst of the three distances, in pixels, between where each point
            // lands and where it was modelled.
            err = std::max(err, std::hypot(u - pixelU(pt[0]), v - pixelV(pt[1])));
        }
        // When two shifts score within 1e-9 of each other, the earlier, lower shift is kept.
        if (err < best.errorPx - 1e-9) best = {h, err};
    }
    // Only the winning shift is applied to the caller's mesh.
    for (std::size_t k = 0; k < mesh.vertexCount(); ++k) mesh.v[k * zorv::kVertexFloats + 1] += float(best.shift);
    return best;
}

}  // namespace content

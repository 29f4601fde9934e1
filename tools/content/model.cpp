/*
 * Estimates ambient occlusion by probing a model's distance field at five growing distances along
 * the normal.
 */
#include "model.h"

namespace content {

// At distance h along an unobstructed normal the field reads about h, so (h - sdf) / h measures
// how much nearer the surface is. Weights 0.5, 0.35, 0.245 and so on favour the near probes. The
// result runs from 1 (open) to 0 (occluded).
double fieldOcclusion(const Model& m, P3 p, P3 n, double step) {
    double occ = 0, w = 0.5;
    for (int i = 1; i <= 5; ++i) {
        const double h = step * i;
        occ += w * std::max(0.0, h - m.sdf(p + n * h)) / h;
        w *= 0.7;
    }
    return clampd(1 - occ * 1.1, 0, 1);
}

}  // namespace content

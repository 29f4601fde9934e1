/*
 * Measures a head mesh's widest band near eye height and rewrites its vertices in place, scaling
 * them about the HEAD_FIT pivot and lifting them so the measured eye line lands on
 * HEAD_FIT.eyeLine. HeadFit::adjust and HeadFit::seat add per-key corrections on top.
 */
#include "fighter/head_fit.h"

#include <cmath>
#include <map>

#include "sim/geometry.h"

namespace zorv::fighter {

// The factor multiplies the clamped scale; unknown keys keep 1.
double HeadFit::adjust(std::string_view key) const {
    if (key == "pythagoras") return 0.985;
    if (key == "marcus") return 1.1;
    if (key == "thoth") return 0.9595;
    return 1;
}

double HeadFit::seat(std::string_view key) const {
    if (key == "socrates") return -0.048;
    if (key == "parmenides") return -0.008;
    if (key == "marcus") return 0.012;
    if (key == "thoth") return -0.055;
    return 0;
}

HeadFitResult normaliseHead(MeshData& head, std::string_view key) {
    // Widest |x| per 2 cm row between 1.90 and 2.02 m.
    std::map<long, double> rows;
    const std::size_t n = head.vertexCount();
    for (std::size_t k = 0; k < n; ++k) {
        const double x = head.v[k * kVertexFloats], y = head.v[k * kVertexFloats + 1];
        if (y < 1.90 || y > 2.02) continue;
        // Rounds to the nearest 2 cm row: y = 1.955 gives 97.75 + 0.5, floored to 98, which is
        // 1.96 m.
        const long row = static_cast<long>(std::floor(50 * y + 0.5));
        double& width = rows[row];
        width = std::max(width, std::abs(x));
    }
    double wide = 0;
    for (const auto& [row, width] : rows) wide = std::max(wide, width);
    double eye = 1.97;
    if (!rows.empty()) {
        double sum = 0;
        int count = 0;
        for (const auto& [row, width] : rows) {
            // Averages every row within 3% of the widest. At least one row equals wide, so count
            // is never zero here.
            if (width >= 0.97 * wide) sum += row / 50.0, ++count;
        }
        eye = sum / count;
    }
    // With no vertex in the band, or only vertices on x = 0, 0.125 stands in for the width. The
    // clamp keeps the fit scale within 0.9–1.35 before the per-key adjust.
    const double scale = clamp(HEAD_FIT.halfWidth / (wide > 0 ? wide : 0.125), 0.9, 1.35) * HEAD_FIT.adjust(key);
    const Vec3& P = HEAD_FIT.pivot;
    // Chosen so that the eye line, after scaling about P.y, ends at eyeLine plus the per-key seat
    // offset.
    const double lift = HEAD_FIT.eyeLine - (P.y + (eye - P.y) * scale) + HEAD_FIT.seat(key);
    for (std::size_t k = 0; k < n; ++k) {
        float* v = &head.v[k * kVertexFloats];
        v[0] = static_cast<float>(v[0] * scale);
        v[1] = static_cast<float>(P.y + (v[1] - P.y) * scale + lift);
        v[2] = static_cast<float>(P.z + (v[2] - P.z) * scale);
    }
    return {wide, eye, scale, lift};
}

}  // namespace zorv::fighter

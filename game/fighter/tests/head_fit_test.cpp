/*
 * Checks that normaliseHead scales a head mesh and lifts it so its eye line sits at one height,
 * using vertices that carry only positions. The tests expect scale = 0.139 / measured half width,
 * clamped to 0.9–1.35 before a per-key factor. They also expect a lift that puts the scaled eye
 * line at 1.985, plus a per-key seat offset.
 */
#include "fighter/head_fit.h"

#include <gtest/gtest.h>

namespace zorv::fighter {
namespace {

MeshData pointsAt(std::initializer_list<Vec3> points) {
    MeshData m;
    for (const Vec3& p : points) {
        const float v[16] = {float(p.x), float(p.y), float(p.z), 0, 0, 1, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0};
        m.v.insert(m.v.end(), v, v + 16);
    }
    return m;
}

TEST(HeadFit, WithoutAnyVertexInTheBandAssumesTheDefaultWidthAndEyeLine) {
    MeshData head = pointsAt({{0.05, 1.80, 0.1}, {-0.2, 2.10, 0.0}});
    const HeadFitResult fit = normaliseHead(head, "plato");
    // With nothing measured, the fit assumes a half width of 0.125, so scale = 0.139 / 0.125 =
    // 1.112.
    const double scale = 0.139 / 0.125;
    EXPECT_DOUBLE_EQ(fit.eye, 1.97);
    EXPECT_DOUBLE_EQ(fit.scale, scale);
    // Vertices scale about (0, 1.89, -0.015), so lift = 1.985 - (1.89 + 0.08 * 1.112), about
    // 0.00604.
    const double lift = 1.985 - (1.89 + (1.97 - 1.89) * scale);
    EXPECT_FLOAT_EQ(head.v[0], float(0.05 * scale));
    EXPECT_FLOAT_EQ(head.v[1], float(1.89 + (1.80 - 1.89) * scale + lift));
    EXPECT_FLOAT_EQ(head.v[2], float(-0.015 + (0.1 + 0.015) * scale));
}

TEST(HeadFit, EyeLineIsTheMeanOfTheNearlyWidestRows) {
    // Rows 98 (1.96) and 99 (1.98) are within 97 % of the widest; row 100 is not.
    MeshData head = pointsAt({{0.139, 1.961, 0}, {-0.136, 1.979, 0}, {0.12, 2.0, 0}, {0.3, 1.85, 0}});
    // The widest half width is 0.139. The row at 0.136 is 97.8 % of it and joins; 0.12 is 86 % and
    // does not.
    const HeadFitResult fit = normaliseHead(head, "aristotle");
    EXPECT_DOUBLE_EQ(fit.wide, double(float(0.139)));
    EXPECT_NEAR(fit.eye, 1.97, 1e-12);
    EXPECT_NEAR(fit.scale, 1.0, 1e-6);
}

TEST(HeadFit, ClampsTheScaleBeforeThePerHeadAdjustment) {
    struct Case {
        const char* key;
        double halfWidth;
        double scale;
        double seat;
    };
    const Case cases[] = {
        {"marcus", 0.05, 1.35 * 1.1, 0.012},   // adjusted beyond the clamp range
        {"thoth", 0.05, 1.35 * 0.9595, -0.055},
        {"marcus", 0.2, 0.9 * 1.1, 0.012},
        {"socrates", 0.139, 1.0, -0.048},
    };
    for (const Case& c : cases) {
        MeshData head = pointsAt({{c.halfWidth, 1.94, 0}, {0, 2.1, 0}});
        const HeadFitResult fit = normaliseHead(head, c.key);
        // For example 0.139 / 0.05 = 2.78 clamps to 1.35, and the key's factor 1.1 then gives
        // 1.485; 0.139 / 0.2 = 0.695 clamps up to 0.9.
        EXPECT_NEAR(fit.scale, c.scale, 1e-6) << c.key;
        EXPECT_NEAR(fit.lift, 1.985 - (1.89 + (1.94 - 1.89) * fit.scale) + c.seat, 1e-6) << c.key;
    }
}

}  // namespace
}  // namespace zorv::fighter

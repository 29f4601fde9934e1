// The eleven human heads are eleven faces, not one face under different hair: after the game's
// normalisation, the front-view depth of each face inside its landmark box (brows to mouth, the
// eyes' outer corners to either side), laid on a grid fixed to the eyes and the mouth so that
// eye spacing and face height are taken out, differs between every two heads.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fighter/head_fit.h"
#include "fighter/landmarks.h"
#include "fighter/mesh_codec.h"

namespace {

using namespace zorv::fighter;

std::vector<std::uint8_t> readGzip(const std::string& path) {
    std::vector<std::uint8_t> out;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return out;
    std::uint8_t buf[1 << 16];
    for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return out;
}

// Grid over the landmark box: columns from 0.2 eye distances outside eye 1 to as far outside
// eye 2; rows from 0.4 eye-to-mouth heights above the eye line (the brows, under any hairline)
// down to 0.75 of the way to the mouth (the nose's base, above any moustache).
constexpr int kCols = 48, kRows = 48;
constexpr double kSide = 0.2, kAbove = 0.4, kBelow = 0.75;

struct DepthMap {
    std::string key;
    std::vector<double> z;  // metres, the box's mean depth taken off; NaN where nothing is drawn
};

DepthMap frontDepth(const FaceLandmarks& lm) {
    const std::string key(lm.key);
    const auto bytes = readGzip(std::string(ZORV_CONTENT_DIR) + "/" + key + ".mesh.gz");
    EXPECT_FALSE(bytes.empty()) << key;
    zorv::MeshData head = decodeMeshBinary(bytes);
    normaliseHead(head, key);
    const double e1x = landmarkX(lm.eye1.u), e2x = landmarkX(lm.eye2.u);
    const double eyeY = (landmarkY(lm.eye1.v) + landmarkY(lm.eye2.v)) / 2, mouthY = landmarkY(lm.mouth.v);
    const double span = e2x - e1x, height = eyeY - mouthY;
    const double x0 = e1x - kSide * span, x1 = e2x + kSide * span;
    const double y0 = eyeY + kAbove * height, y1 = eyeY - kBelow * height;
    // Grid coordinates of a vertex (column, row) and its depth.
    auto project = [&](std::uint32_t k, double& c, double& r, double& z) {
        const float* v = &head.v[std::size_t(k) * zorv::kVertexFloats];
        c = (v[0] - x0) / (x1 - x0) * (kCols - 1);
        r = (v[1] - y0) / (y1 - y0) * (kRows - 1);
        z = v[2];
    };
    std::vector<double> depth(kCols * kRows, -1e9);
    for (std::size_t t = 0; t + 2 < head.i.size(); t += 3) {
        double C[3], R[3], Z[3];
        for (int q = 0; q < 3; ++q) project(head.i[t + q], C[q], R[q], Z[q]);
        const double area = (C[1] - C[0]) * (R[2] - R[0]) - (C[2] - C[0]) * (R[1] - R[0]);
        if (std::abs(area) < 1e-12) continue;
        const int c0 = std::max(0, int(std::ceil(std::min({C[0], C[1], C[2]}))));
        const int c1 = std::min(kCols - 1, int(std::floor(std::max({C[0], C[1], C[2]}))));
        const int r0 = std::max(0, int(std::ceil(std::min({R[0], R[1], R[2]}))));
        const int r1 = std::min(kRows - 1, int(std::floor(std::max({R[0], R[1], R[2]}))));
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const double w0 = ((C[1] - c) * (R[2] - r) - (C[2] - c) * (R[1] - r)) / area;
                const double w1 = ((C[2] - c) * (R[0] - r) - (C[0] - c) * (R[2] - r)) / area;
                const double w2 = 1 - w0 - w1;
                if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9) continue;
                double& d = depth[std::size_t(r) * kCols + c];
                d = std::max(d, w0 * Z[0] + w1 * Z[1] + w2 * Z[2]);
            }
        }
    }
    double sum = 0;
    int n = 0;
    for (double& d : depth) {
        if (d < -1e8) {
            d = NAN;
        } else {
            sum += d, ++n;
        }
    }
    EXPECT_GT(n, kCols * kRows * 9 / 10) << key << ": the face box is not covered by the head";
    for (double& d : depth) d -= sum / std::max(n, 1);
    return {key, depth};
}

// Root-mean-square depth difference over the samples both maps cover, in millimetres.
double difference(const DepthMap& a, const DepthMap& b) {
    double sum = 0;
    int n = 0;
    for (std::size_t k = 0; k < a.z.size(); ++k) {
        if (std::isnan(a.z[k]) || std::isnan(b.z[k])) continue;
        sum += (a.z[k] - b.z[k]) * (a.z[k] - b.z[k]);
        ++n;
    }
    return n ? std::sqrt(sum / n) * 1000 : 0;
}

TEST(Heads, ElevenHumanFacesDifferInShape) {
    std::vector<DepthMap> maps;
    for (const FaceLandmarks& lm : LM) maps.push_back(frontDepth(lm));
    // Socrates' snub nose, bulging eyes and full cheeks against Plato's straight nose and even
    // features is the pair everybody tells apart; it measures about 10 mm. Heads that share one
    // sculpt and differ only in their landmarks (eye spacing, mouth height) still measure up to
    // 3.6 mm here, because the box stretches with the landmarks. Every two faces must differ
    // by 4 mm, 0.4 of the snub-and-straight pair: clearly above what proportions alone give.
    constexpr double kThresholdMm = 4.0;
    std::string table = "face depth difference (mm RMS)\n             ";
    for (const DepthMap& m : maps) table += std::string(m.key.substr(0, 6)) + std::string(7 - std::min<std::size_t>(6, m.key.size()), ' ');
    std::vector<std::string> alike;
    for (const DepthMap& a : maps) {
        char row[32];
        std::snprintf(row, sizeof row, "\n%-12s ", a.key.c_str());
        table += row;
        for (const DepthMap& b : maps) {
            const double d = difference(a, b);
            char cell[16];
            std::snprintf(cell, sizeof cell, "%6.2f ", d);
            table += &a == &b ? std::string("     - ") : std::string(cell);
            if (&a < &b && d <= kThresholdMm) alike.push_back(a.key + " and " + b.key + " (" + cell + "mm)");
        }
    }
    std::printf("%s\n", table.c_str());
    for (const std::string& pair : alike) ADD_FAILURE() << "faces too alike: " << pair;
}

}  // namespace

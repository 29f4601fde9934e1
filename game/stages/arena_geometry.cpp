/*
 * Builds the wall meshes of marble and limestone walls, one body piece and one trim piece per
 * polygon edge, and fades wall sections near the camera. buildWalls walks each edge from vertex i
 * to vertex i + 1, wrapping to the first, and puts an EdgeFrame at the edge's start. A style
 * builder then adds boxes to the two Builders. Limestone takes its block sizes from one
 * BlockRandom shared by all edges in order, so the same definition always gives the same ring.
 * WallFade keeps one fade value per edge and moves it toward hidden or shown each frame, depending
 * on where the eye is relative to that edge's line.
 */
#include "stages/arena_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sim/detmath.h"
#include "stages/scenery.h"

namespace zorv::stages {
namespace {


// Deterministic block generator for the limestone courses: re-seeded for every build so that a
// rebuilt ring is identical.
class BlockRandom {
public:
    double next() {
        // The constants step a linear congruential generator. Dividing by 2^32 gives a value in
        // [0, 1).
        s_ = 1664525u * s_ + 1013904223u;  // mod 2^32 by unsigned overflow
        return s_ / 4294967296.0;
    }

private:
    std::uint32_t s_ = 9127;
};

// Places boxes along one wall edge: t along the edge from its start a, `out` outward from the
// polygon line (the wall's centre line sits thickness / 2 outside it).
struct EdgeFrame {
    double ax, az;
    WallEdge e;
    double half;
    double yaw;

    Vec3 at(double t, double out, double y) const {
        // t runs along the edge (u) and `out` runs along its normal (n), measured from the wall's
        // centre line, which is half a thickness out.
        return {ax + e.ux * t + e.nx * (half + out), y, az + e.uz * t + e.nz * (half + out)};
    }
};

void buildMarble(const WallDef& w, const EdgeFrame& f, double len, Builder& body, Builder& trim) {
    const double h = w.height, th = w.thickness;
    trim.box(f.at(len / 2, 0, 0.09), {len + 0.06, 0.18, th + 0.14}, {0, f.yaw, 0});
    body.box(f.at(len / 2, 0, 0.18 + (h - 0.3) / 2), {len, h - 0.3, th}, {0, f.yaw, 0});
    trim.box(f.at(len / 2, 0, h - 0.07), {len + 0.08, 0.14, th + 0.12}, {0, f.yaw, 0});
    // There is at least one panel. For example, an edge of length 5 gives lround(2.27) = 2 panels.
    const int count = std::max(1, static_cast<int>(std::lround(len / 2.2)));
    for (int k = 0; k < count; ++k) {
        const double t = (k + 0.5) / count * len;
        // The panel's face lies 0.004 m inside (fight side of) the wall's inner face.
        trim.box(f.at(t, -th / 2 - 0.004 + 0.01, 0.2 + (h - 0.36) / 2), {len / count - 0.34, h - 0.62, 0.02},
                 {0, f.yaw, 0});
    }
    // A pillar, with a cap on top, stands at the start of each edge.
    body.box(f.at(0, 0, (h + 0.22) / 2), {0.58, h + 0.22, 0.58}, {0, f.yaw, 0});
    trim.box(f.at(0, 0, h + 0.16), {0.66, 0.1, 0.66}, {0, f.yaw, 0});
}

void buildLimestone(const WallDef& w, const EdgeFrame& f, double len, BlockRandom& rho, Builder& body,
                    Builder& trim) {
    const double h = w.height, th = w.thickness;
    body.box(f.at(len / 2, 0, 0.14), {len + 0.1, 0.28, th + 0.16}, {0, f.yaw, 0});
    // There are three courses above a 0.28 plinth, each 0.015 shorter than its share to leave a
    // joint.
    const double courseHeight = (h - 0.28) / 3 - 0.015;
    for (int r = 0; r < 3; ++r) {
        const double base = 0.28 + r * (h - 0.28) / 3;
        const bool top = r == 2;
        // The middle course starts 0.45 early so its joints fall between the joints of the courses
        // above and below. The min cuts the last block at the edge's end.
        for (double t = (r % 2 == 1) ? -0.45 : 0.0; t < len;) {
            const double blockLength = std::min(len - t, 0.9 + 0.7 * rho.next());
            const double shift = (rho.next() - 0.5) * 0.03;
            const double depth = th - 0.04 * rho.next();
            const double turn = (rho.next() - 0.5) * 0.02;
            // Only the top course gets varying heights, drawn in the trim colour.
            const double height = top ? courseHeight + (rho.next() - 0.3) * 0.16 : courseHeight;
            // Slivers shorter than 0.08 are skipped, but t still advances past them, so the random
            // sequence stays in step.
            if (blockLength >= 0.08) {
                (top ? trim : body)
                    .box(f.at(t + blockLength / 2, shift, base + height / 2), {blockLength - 0.03, height, depth},
                         {0, f.yaw + turn, 0});
            }
            t += blockLength;
        }
    }
    body.box(f.at(0, 0, (h + 0.1) / 2), {0.8, h + 0.1, 0.8}, {0, f.yaw, 0});
}

}  // namespace

std::vector<ArenaPiece> buildWalls(const WallDef& w) {
    std::vector<ArenaPiece> pieces;
    const std::string_view style = w.style;
    // Any other style gets no wall meshes.
    if (style != "marble" && style != "limestone") return pieces;
    const bool marble = style == "marble";
    const Vec3 bodyColour = hex(marble ? "#e7e0d1" : "#c9ab7a");
    const Vec3 trimColour = hex(marble ? "#c9bb9c" : "#b99867");
    BlockRandom rho;
    for (std::size_t i = 0; i < w.count; ++i) {
        const std::size_t j = (i + 1) % w.count;
        const double ax = w.vertices[i * 2], az = w.vertices[i * 2 + 1];
        const double len = std::hypot(w.vertices[j * 2] - ax, w.vertices[j * 2 + 1] - az);
        const WallEdge& e = w.edges[i];
        const EdgeFrame frame{ax, az, e, w.thickness / 2, -dm::atan2(e.uz, e.ux)};
        Builder body, trim;
        if (marble) buildMarble(w, frame, len, body, trim);
        else buildLimestone(w, frame, len, rho, body, trim);
        // The section index ties each piece to its edge's fade.
        ArenaPiece bodyPiece{body.data(), bodyColour, 1, static_cast<int>(i)};
        bodyPiece.name = "wall body";
        ArenaPiece trimPiece{trim.data(), trimColour, 1, static_cast<int>(i)};
        trimPiece.name = "wall trim";
        pieces.push_back(std::move(bodyPiece));
        pieces.push_back(std::move(trimPiece));
    }
    return pieces;
}

std::vector<ArenaPiece> buildArena(std::string_view id) { return buildStage(id).pieces; }

WallFade::WallFade(const WallDef* walls) : walls_(walls), fades_(walls ? walls->count : 0, 1.0) {}

void WallFade::update(double eyeX, double eyeZ, double rdt) {
    if (!walls_) return;
    // A long frame can move the fade by at most 0.1 s worth.
    rdt = std::clamp(rdt, 0.0, 0.1);
    for (std::size_t i = 0; i < fades_.size(); ++i) {
        const WallEdge& e = walls_->edges[i];
        const double s = e.nx * eyeX + e.nz * eyeZ - e.c;
        // s is the eye's offset along the edge normal. Any value above -1.2 hides the section.
        const double target = s > -1.2 ? 0.0 : 1.0;
        double& f = fades_[i];
        // Fading out goes from 1 to 0 in 0.12 s and fading in takes 0.3 s. With rdt 0.05, one
        // update lowers a shown section by about 0.42.
        if (f > target) f = std::max(target, f - rdt / 0.12);
        else if (f < target) f = std::min(target, f + rdt / 0.3);
    }
}

float WallFade::alpha(std::size_t section) const {
    const double f = fade(section);
    // Values just below 1 snap to exactly 1.
    return f > 0.99 ? 1.0f : static_cast<float>(f);
}

}  // namespace zorv::stages

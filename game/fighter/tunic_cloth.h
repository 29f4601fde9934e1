#pragma once
// The simulated lower tunic: a skirt of two panels (front and back) pinned at the waistband,
// driven towards a rigged and draped goal shape, pulled by gravity and a light wind, kept out
// of the legs, the hips and the floor, and stitched at the sides above open slits. Position-
// based dynamics at a fixed 1/120 s step. GL-free: the page uploads `vertices` every frame.
#include <array>
#include <cstdint>
#include <vector>

#include "fighter/pose.h"
#include "render/math/builder.h"

namespace zorv::fighter {

// What one update reads from the pose and the game.
struct ClothInput {
    const BoneMatrices* bones = nullptr;  // bones 0 and 1 carry the waistband
    Mat4 root = M::id();
    const PoseTargets* joints = nullptr;  // thighs and shins make the leg capsules
    double y = 0;                         // the fighter's height (removed from the render mesh)
    bool menu = false;                    // select screens: gentler wind, spin resets, warm-up
    bool calmFight = false;               // a fight with nobody knocked out: lighter drape, stiffer hem
    bool presenting = false;              // intro or victory on screen: narrower hem
    bool victory = false;                 // arms rise: keep the rigged shape
    int quality = 2;                      // 0 rigged goal only, 1 three iterations, 2 five
};

struct ClothSnapshot {
    int particles = 0, triangles = 0;
    double maxDeviation = 0, minY = 0;
    int resets = 0, quality = 0;
};

class TunicCloth {
public:
    static constexpr int kCols = 27, kRows = 19, kPanels = 2;
    static constexpr int kParticles = kPanels * kCols * kRows;
    static constexpr int kRenderCols = 79, kRenderRows = 55;

    TunicCloth();

    // Advances the skirt by dt seconds and rebuilds the render vertices.
    void update(const ClothInput& in, double dt);
    ClothSnapshot snapshot() const;

    // Render mesh: 16-float vertices (rebuilt by update) and the fixed triangle list.
    const std::vector<float>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }

    // Leg capsules in world space of the last update (hip, knee, ankle per side) and the count of
    // substeps it ran, for tests.
    struct Capsule {
        Vec3 a, b;
        double ra, rb;
    };
    const std::array<Capsule, 4>& capsules() const { return capsules_; }
    int lastSubsteps() const { return lastSubsteps_; }
    const std::vector<Vec3>& positions() const { return pos_; }
    const std::vector<Vec3>& goals() const { return goal_; }
    /** Solves particle-disjoint constraints two at a time (the default) or one by one; both give
     *  the same positions, the pairs faster. */
    void usePairedSolve(bool paired) { pairedSolve_ = paired; }
    /** Skips the leg tests of particles that stayed within their clearance of the legs (the
     *  default) or tests every particle against every leg; both give the same positions. */
    void useLegClearance(bool on) { legClearance_ = on; }
    static int index(int panel, int col, int row) { return panel * kCols * kRows + row * kCols + col; }
    static int rowOf(int i) { return (i % (kCols * kRows)) / kCols; }

private:
    struct Constraint {
        int a, b;
        double rest;
        double shareA, shareB;  // the stiffness times each end's share of the inverse mass
    };
    void computeGoals(const ClothInput& in);
    void step(const ClothInput& in, double dt);
    void orderForIndependence();
    void solveConstraints();
    void solveOne(const Constraint& c);
    void solvePair(const Constraint& c0, const Constraint& c1);
    void collide(bool initial);
    void resetToGoal();
    void buildRender(double y);

    std::vector<Vec3> rest_, pos_, prev_, goal_, prevGoal_;
    std::vector<double> invMass_;
    std::vector<Constraint> constraints_;
    std::vector<std::size_t> groupEnds_;
    bool pairedSolve_ = true;  // one past each group of particle-disjoint constraints
    std::array<Capsule, 4> capsules_{};
    // Leg clearance, renewed each drawn frame (the capsules move): the position each particle
    // last had its distance to the legs measured at, and the square of how far it may move from
    // there before it could reach one (negative: it is near a leg, test it every time).
    std::vector<Vec3> legCheckedAt_;
    std::vector<double> legClearance2_;
    bool legClearance_ = true;
    Vec3 hip_;
    Mat4 root_ = M::id();
    double time_ = 0, accumulator_ = 0;
    bool initialised_ = false, projectionPending_ = false, warming_ = false;
    int resets_ = 0, quality_ = 2, lastSubsteps_ = 0;
    Vec3 lastRootPos_;
    double lastRootYaw_ = 0;
    // Render sampling: the particle column (row) at or before every render column (row) and the
    // fraction of the way to the next.
    struct RenderSample {
        int cell;
        float f;
    };
    std::array<RenderSample, kRenderCols> renderColumns_{};
    std::array<RenderSample, kRenderRows> renderRows_{};
    std::vector<Vec3> rowsAcross_;  // every particle row resampled at the render columns
    std::vector<float> renderPositions_;  // x, y, z of every render vertex, packed
    std::vector<float> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace zorv::fighter

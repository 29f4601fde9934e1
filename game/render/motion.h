#pragma once
// In-between frames. The simulation advances in whole steps of 1/60 s; a display refresh falls
// somewhere between two of them. Around each drawn frame the displayed game's clocks, positions
// and facings are moved forward by the fraction of a step that has elapsed (only where the last
// step changed them smoothly), the scene is drawn from those values, and the simulation's own
// values are put back. GL-free: reads and writes the records only.
#include <array>
#include <cstddef>
#include <string>

namespace zorv {
class FightGame;
struct Fighter;
}

namespace zorv::render {

// The fighter fields drawn in between, in the order they are shifted.
enum MotionField : int {
    kStateTime, kAttackFrame, kGrappleFrame, kLandAge, kDash, kStepBurst,  // clocks
    kX, kY, kZ,                                                             // positions
    kIntroGesture, kIntroNeck,                                              // intro gestures
    kYaw, kAttackYaw,                                                       // angles
    kMotionFieldCount
};

// The record's name of each fighter field, in MotionField order.
extern const std::array<const char*, kMotionFieldCount> kMotionFieldNames;

// How much the last step moved each field, 0 where the change was not smooth enough to carry.
struct MotionDelta {
    double visualFrame = 0;
    double phaseFrame = 0;
    double viewYaw = 0;
    std::array<std::array<double, kMotionFieldCount>, 2> fighters{};
};

// The per-step change carried into in-between frames (the carry rules).
double clockDelta(double before, double after);                 // exactly +1 or -1
double limitedDelta(double before, double after, double limit);  // |change| < limit
double angleDelta(double before, double after, double limit);    // wrapped |change| < limit

// A value written into a record for drawing: the field, the simulation's value and the
// value drawn.
struct DrawnValue {
    double* field = nullptr;
    double simValue = 0;
    double drawnValue = 0;
};

// Puts drawn values back, last written first. A field that no longer holds the value drawn was
// written by drawing itself (the get-up moves a fighter to where his body came to rest): that
// value stays.
void restoreDrawn(DrawnValue* values, std::size_t count);

class Motion {
public:
    // The wrapper of the live game's step: a snapshot before and after, the last delta from
    // the two, one more step counted. Nothing is allocated.
    void beforeStep(const FightGame& game);
    void afterStep(const FightGame& game);

    // A new round, an adopted state: everything carried or held is forgotten.
    void reset();

    // While set (the K.O. replay draws a recorded game) the drawing is never shifted.
    void standAside(bool on) { standAside_ = on; }
    bool standingAside() const { return standAside_; }

    // Before drawing: advances the accumulator by dt x slow and writes the in-between values
    // into `game` (null: no game). Returns alpha. Every call must be followed by restore(),
    // also when drawing fails; a shift still standing is restored first.
    double shift(FightGame* game, double dt, double slow);
    // After drawing: the simulation's values back (see restoreDrawn).
    void restore();
    // Forgets the values written by the last shift without writing them back (their game is
    // gone).
    void discard() { writtenCount_ = 0; }

    // shift, draw, restore, and the restore also when draw throws.
    template <class Draw> void draw(FightGame* game, double dt, double slow, Draw&& drawScene) {
        shift(game, dt, slow);
        struct Restore {
            Motion& m;
            ~Restore() { m.restore(); }
        } guard{*this};
        drawScene();
    }

    double alpha() const { return alpha_; }
    const MotionDelta& delta() const { return delta_; }
    double accumulator() const { return accumulator_; }
    int stepCount() const { return stepCount_; }

private:
    struct Snapshot {
        double visualFrame = 0, phaseFrame = 0, viewYaw = 0;
        std::string phase;
        std::array<std::array<double, kMotionFieldCount>, 2> fighters{};
    };
    struct Held {
        bool valid = false;
        double simValue = 0;
        double drawnValue = 0;
    };
    // Held entries: phaseFrame, viewYaw, then each fighter's fields.
    static constexpr std::size_t kHeldCount = 2 + 2 * kMotionFieldCount;

    static void take(const FightGame& game, Snapshot& into);
    bool running(const FightGame* game) const;
    void clearHeld();
    void shiftField(double& field, double delta, Held& held, bool floorAtZero);
    void write(double& field, double simValue, double drawnValue);

    Snapshot before_, after_;
    MotionDelta delta_;
    int stepCount_ = 0;
    bool stepped_ = false;  // a step has run since the last reset
    double accumulator_ = 0;
    double alpha_ = 0;
    std::array<Held, kHeldCount> held_{};
    bool haveLastVisualFrame_ = false;
    double lastVisualFrame_ = 0;
    std::array<DrawnValue, kHeldCount + 1> written_{};
    std::size_t writtenCount_ = 0;
    bool standAside_ = false;
};

// The one instance of the page's live game.
Motion& pageMotion();

}  // namespace zorv::render

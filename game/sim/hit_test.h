#pragma once
// Whether an active strike touches the defender on this step: eligibility (invulnerability,
// knockdowns, ducking highs, low profiles), sidestep evasion against each move's tracking, and
// the geometric tests (analytic hand and kick sweeps, the written-glyph zone, the reach box,
// and, in the displayed game only, the drawn-pose and staff tests on joints captured from the
// rig). Pure functions of the records: the game stores what they report.
#include <array>
#include <cstddef>

#include "sim/fighter.h"
#include "sim/hit_geometry.h"
#include "sim/move.h"

namespace zorv {

// ---------------------------------------------------------------------------------------------
// Tracking profiles

enum class TrackKind { None, Linear, Swing, Homing };

struct Tracking {
    TrackKind kind = TrackKind::None;
    double rate = 0;           // rad per step during startup
    bool coversPlusX = false;  // sides of the attacker a swing (or homing move) covers; the
    bool coversMinusX = false; // local +x side is the attacker's anatomical left
};

// Signature specials and supers (water sphere, fire fist, astral punch, projectiles) deliver
// their blows by script, not through contacts.
bool isSignatureMove(const Move& a);
// Strikes whose reach comes from the drawn limb: punches, kicks and rising strikes.
bool isGeometricStrike(const Move& a);

Tracking trackOf(const Move& a);
// "HOMING", "TRACKS LEFT", "TRACKS RIGHT", "LINEAR", or "" for a move without tracking.
const char* trackLabel(const Move& a);
// +1 or -1: the side of attacker f's local x toward which defender o moves (faster than
// 0.15 m/s), else the side on which it stands (+1 when exactly level).
double stepSide(const Fighter& f, const Fighter& o);
// Whether o counts as sidestepping against a tracked move.
bool isStepping(const Fighter& o);

// ---------------------------------------------------------------------------------------------
// Drawn poses (displayed game only)

inline constexpr std::size_t kRigSegments = 17;

// World-space bone segments of one drawn fighter (pelvis 0 .. head 4, left arm 5-7, right arm
// 8-10, left leg 11-13, right leg 14-16), the capture before it when the rig kept one, and the
// frame stamp of the capture.
struct LimbCapture {
    bool present = false;
    std::array<Segment, kRigSegments> now{};
    bool hasPrev = false;
    std::array<Segment, kRigSegments> prev{};
    double stamp = 0;
};

// Thoth's drawn staff, from its foot (a) to just past its head (b).
struct StaffCapture {
    bool present = false;
    Segment staff;
    double stamp = 0;
};

// What the rig supplies, by fighter index. The game holds none in headless runs and online.
struct PoseCaptures {
    std::array<LimbCapture, 2> limbs;
    std::array<StaffCapture, 2> staff;
};

// A capture may decide contacts for two frames after it was drawn. One stamped after `frame`
// was drawn in an earlier match (frames count from zero again) and is stale.
inline bool captureFresh(double frame, double stamp) { return stamp <= frame && frame - stamp <= 2; }

struct OverlapResult {
    bool hit = false;
    bool drawn = false;  // decided on drawn limbs: `contact` holds the contact point
    bool sideMiss = false;  // the defender stepped to a side the move does not cover
    Vec3 contact;
};

OverlapResult drawnPoseTest(const LimbCapture& attacker, const LimbCapture& defender,
                            const Move& a);
OverlapResult staffTest(const StaffCapture& staff, const LimbCapture& defender);

// ---------------------------------------------------------------------------------------------
// Analytic tests (f attacks o with a; `frame` is the attack frame)

double handSweepRadius(const Move& a);
bool sweptHandHit(const Fighter& f, const Fighter& o, const Move& a, double frame);
bool kickSweepHit(const Fighter& f, const Fighter& o, const Move& a, double frame);
bool reachBoxHit(const Fighter& f, const Fighter& o, const Move& a, double frame);
bool glyphZoneHit(const Fighter& f, const Fighter& o, const Move& a);

// The whole test for attacker f's move a against o on game step `gameFrame`. `poses` is null
// when no drawn pose exists; without fresh captures every strike uses the analytic test.
OverlapResult overlapTest(const Fighter& f, const Fighter& o, const Move& a, double gameFrame,
                          const PoseCaptures* poses);

}  // namespace zorv

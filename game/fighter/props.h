#pragma once
// Where the hand props are drawn each frame, from the world joints captured off the drawn rig
// (LimbCapture: pelvis 0 .. head 4, +X arm 5-7, -X arm 8-10, legs 11-16):
//   - Socrates's chalice, in his hand while he drinks the hemlock, tipped to his lips;
//   - Thoth's staff, always in his -X (right) hand: carried upright, levelled at the rival in
//     his staff-hand strikes with the butt swung clear of his own body, and stopped short of
//     the rival's body. The drawn staff is his striking surface in the displayed game: the
//     segment it covers is kept with the frame number and handed to the hit test.
// GL-free; reads the fighter records and captures and writes neither.
#include <array>
#include <optional>

#include "render/math/math.h"
#include "sim/fighter.h"
#include "sim/hit_test.h"
#include "sim/move.h"

namespace zorv::fighter {

// ----------------------------------------------------------------------------------------
// The chalice

// Whether f is drinking the hemlock (the move whose chalice is drawn).
bool drinksHemlock(const Fighter& f);

struct ChalicePose {
    bool shown = false;    // inside the move's window and with captured joints
    bool draught = false;  // the drink still in the cup (before 62 % of the startup)
    Vec3 hand;             // 55 % along the hand segment of the move's limb
    Vec3 up{0, 1, 0};      // the cup's axis, tipped back towards his lips by `tip`
    double tip = 0;        // 0..1
    double grow = 0;       // 0..1: grows in after 12 % of the startup, shrinks away at the end
    double scale = 0;      // 1.5 x max(0.001, grow)
    Mat4 model = M::id();  // the chalice's frame to the world
};

// The chalice for this frame (its move frame is f.attackFrame); not shown unless f drinks
// the hemlock and `own` holds his captured joints.
ChalicePose placeChalice(const Fighter& f, const LimbCapture* own);

// ----------------------------------------------------------------------------------------
// The staff

inline constexpr double kStaffCarryHeight = 0.24;  // where the grip holds the staff, unstruck
inline constexpr double kStaffHeadReach = 0.66;    // the head's height on the staff
inline constexpr double kStaffFootEnd = -0.79;     // the drawn segment, staff heights
inline constexpr double kStaffHeadEnd = 0.69;

// Whether f carries the staff (Thoth).
bool carriesStaff(const Fighter& f);
// A strike delivered with the staff hand: not a kick or throw, not a kick animation, and
// thrown with the right hand or both.
bool staffHandStrike(const Move& a);

// What the staff keeps from frame to frame: the side its butt swings to in the running strike
// (chosen each frame until the strike weight reaches 0.9, then kept for the rest of it).
struct StaffSwing {
    double side = 0;      // +1 or -1 along the side vector; 0 before a strike chose one
    bool fixed = false;
    double serial = -1;   // the attackSerial of the strike the side belongs to
};

struct StaffPose {
    Vec3 grip;               // 45 % along the -X hand segment
    Vec3 carry{0, 1, 0};     // the unstruck axis
    Vec3 aim{0, 1, 0};       // the strike's axis (butt swing included); `carry` when none
    Vec3 axis{0, 1, 0};      // the drawn axis: carry and aim blended by w
    double w = 0;            // strike weight 0..1
    double g = kStaffCarryHeight;  // the staff height at the grip (the staff slides through it)
    bool stopped = false;    // the head met the rival and was pulled back
    double contact = 0;      // distance from the grip of the first point that met him
    Vec3 foot, head;         // the drawn segment: axis points at -0.79 - g and 0.69 - g
    Mat4 model = M::id();    // the staff's frame to the world
};

// The staff for this frame from f's captured joints `own`. `rival` and `rivalJoints` (either
// may be null) give the strike its target and the head its stop. `swing` carries the butt's
// side from frame to frame.
StaffPose placeStaff(const Fighter& f, const LimbCapture& own, const Fighter* rival, const LimbCapture* rivalJoints,
                     StaffSwing& swing);

// ----------------------------------------------------------------------------------------
// One visual's props

struct DrawnProp {
    const char* name = "";  // "chalice", "draught" or "staff"
    Mat4 model = M::id();
    double scale = 1;       // the chalice's grow scale; 1 for the staff
};

struct StoredStaff {
    Vec3 from, to;  // the staff's foot, and just past its head
    double frame = 0;
};

class PropRig {
public:
    // Places this frame's props. `frame` is the game frame the joints were captured on; it
    // stamps the stored staff segment. Without `own` (or with it empty) nothing is drawn and
    // the stored segment stays as it was (it goes stale for the hit test by its stamp).
    void place(const Fighter& f, const LimbCapture* own, const Fighter* rival, const LimbCapture* rivalJoints,
               double frame);

    // The props drawn this frame, in order.
    const DrawnProp* begin() const { return drawn_.data(); }
    const DrawnProp* end() const { return drawn_.data() + count_; }
    int count() const { return count_; }

    const ChalicePose& chalice() const { return chalice_; }
    const StaffPose& staffPose() const { return staff_; }
    // The last drawn staff segment, if this visual ever drew one.
    const std::optional<StoredStaff>& staff() const { return stored_; }
    // Thoth's striking surface for the hit test: the stored segment with its stamp, or an
    // absent capture.
    StaffCapture capture() const;
    // Forget everything (a new fighter or a new match).
    void reset();

private:
    std::array<DrawnProp, 3> drawn_{};
    int count_ = 0;
    ChalicePose chalice_;
    StaffPose staff_;
    StaffSwing swing_;
    std::optional<StoredStaff> stored_;
};

}  // namespace zorv::fighter

/*
 * Places the hand props each frame from the fighter's captured world joints. placeChalice poses
 * the cup in the hand during the hemlock move, tipping and scaling it from the move frame.
 * placeStaff holds the staff at the -X hand, levels it in staff-hand strikes with the butt swung
 * to the clearer side, and slides it back through the grip when its head reaches the rival.
 * PropRig::place runs both, fills up to three drawn entries, and keeps the last finite staff
 * segment with its frame stamp for capture(). The butt side (swing_) and the stored segment
 * persist between calls until reset().
 */
#include "fighter/props.h"

#include <cmath>
#include <string_view>

#include "sim/detmath.h"
#include "sim/geometry.h"
#include "sim/hit_geometry.h"
#include "sim/roster.h"

namespace zorv::fighter {

namespace {

// Position of id in ROSTER as a double, compared against the fighter's character value; -1 when
// absent.
double rosterIndex(std::string_view id) {
    for (std::size_t k = 0; k < ROSTER.size(); ++k)
        if (id == ROSTER[k].id) return static_cast<double>(k);
    return -1;
}

bool finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

Vec3 along(const Segment& s, double t) { return V::lerp(s.a, s.b, t); }

// Drops the height without normalising.
Vec3 horizontal(const Vec3& v) { return {v.x, 0, v.z}; }

// The staff's frame (+Y along it) at the grip, slid by g.
Mat4 staffModel(const Vec3& grip, const Vec3& axis, double g) {
    // The staff is first shifted down by g, so the staff point at height g lands on the grip.
    // Example: g = 0.24 puts the grip band's centre in the hand.
    return M::mul(M::mul(M::translate(grip), M::fromTo({0, 1, 0}, axis)), M::translate(0, -g, 0));
}

// How far the part of the staff behind the grip stays outside his own head and torso (the
// smallest gap; negative inside).
double rearClearance(const LimbCapture& own, const Vec3& grip, const Vec3& axis, double g) {
    struct Body {
        int seg;
        double r;
    };
    static constexpr Body kBody[] = {{4, 0.12}, {3, 0.08}, {2, 0.16}, {1, 0.16}, {0, 0.16}};
    // Only the stretch from the foot (kStaffFootEnd - g along the axis, 1.03 behind the grip at g
    // = 0.24) to the grip is tested.
    const Vec3 foot = V::add(grip, V::mul(axis, kStaffFootEnd - g));
    double best = 1e9;
    for (const Body& b : kBody) {
        const Segment& s = own.now[static_cast<std::size_t>(b.seg)];
        // The gap is the segment-to-segment distance minus that body part's radius; the smallest
        // over all five is kept.
        best = std::min(best, std::sqrt(segmentSegmentDistSq(foot, grip, s.a, s.b)) - b.r);
    }
    return best;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// The chalice

bool drinksHemlock(const Fighter& f) { return f.attack && f.attack->anim == "hemlock"; }

ChalicePose placeChalice(const Fighter& f, const LimbCapture* own) {
    ChalicePose c;
    // These early returns leave `shown` false, so nothing is drawn.
    if (!drinksHemlock(f) || !own || !own->present) return c;
    const Move& m = *f.attack;
    const double st = m.start, frame = f.attackFrame;
    // The window runs from 12 % of startup to startup plus active plus 55 % of recovery.
    const double end = st + m.active + 0.55 * m.recovery;
    if (frame < 0.12 * st || frame > end) return c;
    // Limb "R" takes segment 10; any other limb takes segment 7.
    const Segment& hand = own->now[m.limb == "R" ? 10 : 7];
    c.hand = along(hand, 0.55);
    if (!finite(c.hand)) return c;
    // The tip ramps in as its argument goes from 0 at 0.4 startup to 1 at 0.5 startup, and out
    // from 0.78 to 0.88. Example: with startup 20, it rises between frames 8 and 10.
    c.tip = smooth((frame - 0.4 * st) / (0.1 * st)) * (1 - smooth((frame - 0.78 * st) / (0.1 * st)));
    const Vec3 forward{dm::sin(f.yaw), 0, dm::cos(f.yaw)};
    const double a = 1.35 * c.tip;
    // Tilts the cup up to 1.35 rad back from vertical, away from the direction he faces.
    c.up = V::norm(V::sub(Vec3{0, dm::cos(a), 0}, V::mul(forward, dm::sin(a))));
    // Grows in between 0.12 and 0.24 of startup, and shrinks over the last 6 frames before the
    // window ends.
    c.grow = smooth((frame - 0.12 * st) / (0.12 * st)) * (1 - smooth((frame - end + 6) / 6));
    // The 0.001 floor keeps the scale above zero even when grow is 0.
    c.scale = 1.5 * std::max(0.001, c.grow);
    c.model = M::mul(M::mul(M::mul(M::translate(c.hand), M::fromTo({0, 1, 0}, c.up)), M::translate(0, 0.045, 0)),
                     M::scale(c.scale));
    c.shown = true;
    // The drink shows until 62 % of startup.
    c.draught = frame < 0.62 * st;
    return c;
}

// ------------------------------------------------------------------------------------------
// The staff

bool carriesStaff(const Fighter& f) {
    // Looked up once on the first call and reused after.
    static const double thoth = rosterIndex("thoth");
    return f.character == thoth;
}

bool staffHandStrike(const Move& a) {
    return a.type != "kick" && a.type != "throw" && !isKickAnim(a.anim) && (a.limb == "R" || a.limb == "B");
}

StaffPose placeStaff(const Fighter& f, const LimbCapture& own, const Fighter* rival, const LimbCapture* rivalJoints,
                     StaffSwing& swing) {
    StaffPose s;
    const Segment& hand = own.now[10];
    const Segment& forearm = own.now[9];
    s.grip = along(hand, 0.45);

    // Carried: upright, leaning out towards the staff hand's side.
    const Vec3 across = V::norm(horizontal(V::sub(own.now[8].a, own.now[5].a)));  // +X to -X shoulder
    const Vec3 fore = horizontal(V::norm(V::sub(forearm.b, forearm.a)));
    // Up plus half of `across` plus a little of the forearm's heading. Example: across (-1, 0, 0)
    // and forearm (0, 0, 1) give (-0.5, 1, 0.12), which is about (-0.45, 0.89, 0.11) normalised.
    s.carry = V::norm(V::add(Vec3{0, 1, 0}, V::add(V::mul(across, 0.5), V::mul(fore, 0.12))));
    s.aim = s.carry;
    s.axis = s.carry;

    const bool striking = f.attack && staffHandStrike(*f.attack);
    if (!striking) {
        // Clearing the swing outside a strike lets the next strike choose its side afresh.
        swing = {};
    } else {
        const Move& m = *f.attack;
        const double st = m.start, act = m.active, rec = m.recovery, frame = f.attackFrame;
        // The weight ramps in from 0.3 startup over 0.7 startup, and out after startup plus active
        // over 0.7 recovery; both spans are at least one frame.
        s.w = smooth((frame - 0.3 * st) / std::max(1.0, 0.7 * st)) *
              (1 - smooth((frame - st - act) / std::max(1.0, 0.7 * rec)));
        // A new attack serial discards the previous strike's side and lock.
        if (swing.serial != f.attackSerial) swing = {0, false, f.attackSerial};

        const double yaw = std::isfinite(f.attackYaw) ? f.attackYaw : f.yaw;
        const Vec3 ahead{dm::sin(yaw), 0, dm::cos(yaw)};
        Vec3 aim;
        if (m.anim == "uppercut") {
            aim = V::norm(V::add(ahead, Vec3{0, 1, 0}));  // straight up at 45 degrees
        } else {
            std::optional<Vec3> target;
            // Aims at 30 % along the rival's segment 2 when his joints are captured, else at 1.3
            // above his position.
            if (rivalJoints && rivalJoints->present) target = along(rivalJoints->now[2], 0.3);
            else if (rival) target = Vec3{rival->x, rival->y + 1.3, rival->z};
            double slope = 0;
            if (target && finite(*target)) {
                const Vec3 to = V::sub(*target, s.grip);
                // Forward reach is at least 0.45, so a near or passed target cannot steepen the
                // slope without bound. Example: rise 0.2 over 0.4 forward gives 0.444, clamped to
                // 0.35.
                const double reach = std::max(0.45, V::dot(to, ahead));
                slope = clamp(to.y / reach, -0.5, 0.35);
            }
            aim = V::norm(V::add(ahead, Vec3{0, slope, 0}));
        }
        // The staff slides through the hand as the weight rises: g goes from 0.24 at w = 0 to
        // -0.38 at w = 1.
        const double g = kStaffCarryHeight - 0.62 * s.w;
        // Horizontal, perpendicular to `ahead`.
        const Vec3 side{ahead.z, 0, -ahead.x};
        // The butt swings to one side: the head leans the other way by the same amount.
        auto swung = [&](double toSide) { return V::norm(V::sub(aim, V::mul(side, 0.42 * toSide))); };
        auto blended = [&](double toSide) { return V::norm(V::lerp(s.carry, swung(toSide), s.w)); };
        // The side with more clearance for the butt wins; a tie keeps the previous side, or +1 at
        // first. Locking it once the weight reaches 0.9 stops the butt flipping mid-strike.
        if (!swing.fixed) {
            const double plus = rearClearance(own, s.grip, blended(1), g);
            const double minus = rearClearance(own, s.grip, blended(-1), g);
            swing.side = plus > minus ? 1 : (minus > plus ? -1 : (swing.side != 0 ? swing.side : 1));
            if (s.w >= 0.9) swing.fixed = true;
        }
        s.aim = swung(swing.side);
        s.axis = blended(swing.side);
        s.g = g;
    }

    // The head stops at the rival: the first point along the staff within reach of his body
    // pulls the staff back through the fist until its head is 0.012 short of it.
    if (rivalJoints && rivalJoints->present) {
        struct Body {
            int seg;
            double r;
        };
        static constexpr Body kRival[] = {{0, 0.15}, {1, 0.155}, {2, 0.15}, {3, 0.075}, {4, 0.11}};
        // Steps every 0.02 from the grip out to the head; the 1e-9 lets rounding still include the
        // last step.
        const double head = kStaffHeadReach - s.g;
        for (int k = 0; k * 0.02 <= head + 1e-9; ++k) {
            const double d = k * 0.02;
            const Vec3 p = V::add(s.grip, V::mul(s.axis, d));
            bool touches = false;
            for (const Body& b : kRival) {
                const Segment& seg = rivalJoints->now[static_cast<std::size_t>(b.seg)];
                // Each body part is reached 0.022 beyond its radius.
                const double reach = b.r + 0.022;
                if (pointSegmentDistSq(p, seg.a, seg.b) < reach * reach) {
                    touches = true;
                    break;
                }
            }
            if (touches) {
                s.stopped = true;
                s.contact = d;
                // g is chosen so the head lands at max(0.12, d - 0.012) from the grip, capped at
                // 0.44. Example: d = 0.30 gives 0.372; d = 0.05 gives 0.54, capped to 0.44.
                s.g = std::min(0.44, kStaffHeadReach - std::max(0.12, d - 0.012));
                break;
            }
        }
    }

    // Both ends use the final g, after any stop.
    s.foot = V::add(s.grip, V::mul(s.axis, kStaffFootEnd - s.g));
    s.head = V::add(s.grip, V::mul(s.axis, kStaffHeadEnd - s.g));
    s.model = staffModel(s.grip, s.axis, s.g);
    return s;
}

// ------------------------------------------------------------------------------------------
// One visual's props

void PropRig::place(const Fighter& f, const LimbCapture* own, const Fighter* rival, const LimbCapture* rivalJoints,
                    double frame) {
    // The drawn list and both poses are rebuilt every call; the swing and the stored segment carry
    // over.
    count_ = 0;
    chalice_ = {};
    staff_ = {};
    if (!own || !own->present) return;
    chalice_ = placeChalice(f, own);
    if (chalice_.shown) {
        // At most three entries: chalice, draught and staff.
        drawn_[count_++] = {"chalice", chalice_.model, chalice_.scale};
        if (chalice_.draught) drawn_[count_++] = {"draught", chalice_.model, chalice_.scale};
    }
    if (carriesStaff(f)) {
        const StaffPose s = placeStaff(f, *own, rival, rivalJoints, swing_);
        // A non-finite staff is neither drawn nor stored, so the previous stored segment and its
        // older stamp remain.
        if (finite(s.foot) && finite(s.head)) {
            staff_ = s;
            drawn_[count_++] = {"staff", s.model, 1};
            stored_ = StoredStaff{s.foot, s.head, frame};
        }
    } else {
        // A fighter without the staff holds no swing state.
        swing_ = {};
    }
}

StaffCapture PropRig::capture() const {
    StaffCapture c;
    if (!stored_) return c;
    c.present = true;
    c.staff = {stored_->from, stored_->to};
    // The stamp is the frame the joints were captured on, not the frame of the call.
    c.stamp = stored_->frame;
    return c;
}

// Replaces every member with its default, including the stored segment and the swing.
void PropRig::reset() { *this = PropRig{}; }

}  // namespace zorv::fighter

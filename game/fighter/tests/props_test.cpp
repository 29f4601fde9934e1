// The hand props on joints captured from the real rig: the chalice through the hemlock, and
// Thoth's staff carried, levelled in a thrust, stopped at the rival and handed to the hit test.
#include "fighter/props.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "fighter/pose.h"
#include "fighter/prop_meshes.h"
#include "sim/hit_geometry.h"
#include "sim/moves.h"

namespace zorv::fighter {
namespace {

constexpr double kSocrates = 5, kThoth = 11, kParmenides = 1;

Fighter standing(double character, double x, double facing) {
    Fighter f = newFighter(facing > 0 ? 0 : 1, character, 0);
    f.x = x;
    return f;
}

Move moveFor(const Fighter& f, const char* key) {
    Move m;
    EXPECT_TRUE(makeMove(key, f, m)) << key;
    return m;
}

// f drawn for frames 0..last (through its move when it has one) and captured on the last.
LimbCapture captureAt(Fighter f, const Fighter& opponent, double last, double stamp) {
    FighterPose rig;
    LimbCapture c;
    for (double frame = 0; frame <= last; frame += 1) {
        if (f.attack) f.attackFrame = frame;
        rig.pose({&f, frame / 60, false, &opponent, false});
    }
    captureJoints(rig, stamp, c);
    return c;
}

LimbCapture shifted(LimbCapture c, const Vec3& by) {
    for (auto& s : c.now) s = {V::add(s.a, by), V::add(s.b, by)};
    return c;
}

void expectNear(const Vec3& a, const Vec3& b, double tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

std::vector<std::string> names(const PropRig& rig) {
    std::vector<std::string> out;
    for (const DrawnProp& p : rig) out.emplace_back(p.name);
    return out;
}

TEST(PropMeshes, PartsSpanTheirFramesWithTheirColours) {
    struct Case {
        const char* part;
        double minY, maxY, maxR;
        const char* colour;
        bool cast;
    };
    // Heights of each part's extremes in its own frame, and its widest reach off the axis.
    const Case cases[] = {
        {"cup", -0.082, 0.037 + 0.004 * std::sin(kPi / 3), 0.050, "#e3b447", false},  // rim: 6 rings round the tube
        {"draught", 0.026, 0.030, 0.041, "#20391c", false},
        {"gold", -0.79, 0.60 + 0.005 * std::sin(kPi / 3), 0.023, "#d6a640", true},
        {"grip", 0.14, 0.34, 0.0145, "#4a2c1a", true},
        {"orb", 0.616, 0.664, 0.024, "#cdd9ea", true},
    };
    std::vector<PropPart> parts = chaliceParts();
    const std::vector<PropPart> staff = staffParts();
    parts.insert(parts.end(), staff.begin(), staff.end());
    ASSERT_EQ(parts.size(), 7u);
    for (const Case& c : cases) {
        const PropPart* p = nullptr;
        for (const PropPart& q : parts) if (q.name == c.part) p = &q;
        ASSERT_NE(p, nullptr) << c.part;
        double lo = 1e9, hi = -1e9, r = 0;
        for (std::size_t k = 0; k < p->mesh.v.size(); k += kVertexFloats) {
            lo = std::min<double>(lo, p->mesh.v[k + 1]);
            hi = std::max<double>(hi, p->mesh.v[k + 1]);
            r = std::max<double>(r, std::hypot(p->mesh.v[k], p->mesh.v[k + 2]));
        }
        EXPECT_NEAR(lo, c.minY, 1e-4) << c.part;
        EXPECT_NEAR(hi, c.maxY, 1e-4) << c.part;
        EXPECT_NEAR(r, c.maxR, 1e-4) << c.part;
        expectNear(p->color, hex(c.colour), 1e-12, c.part);
        EXPECT_EQ(p->cast, c.cast) << c.part;
        for (const std::uint32_t i : p->mesh.i) ASSERT_LT(i, p->mesh.vertexCount()) << c.part;
    }
    // The serpents coil in opposite senses and lift their heads to either side, under the
    // wings; both wings mirror each other.
    const std::vector<Vec3> a = serpentPath(1), b = serpentPath(-1);
    EXPECT_NEAR(a.back().x, -b.back().x, 1e-12);
    EXPECT_GT(a.back().x, 0.045);
    EXPECT_NEAR(a.back().y, 0.585, 1e-9);
    const double turnA = std::atan2(a[1].z, a[1].x) - std::atan2(a[0].z, a[0].x);
    const double turnB = std::atan2(b[1].z, b[1].x) - std::atan2(b[0].z, b[0].x);
    EXPECT_LT(std::sin(turnA) * std::sin(turnB), 0);
    for (const PropPart& p : staff) {
        if (p.name != "wings") continue;
        double left = 0, right = 0, low = 1;
        for (std::size_t k = 0; k < p.mesh.v.size(); k += kVertexFloats) {
            left = std::min<double>(left, p.mesh.v[k]);
            right = std::max<double>(right, p.mesh.v[k]);
            low = std::min<double>(low, p.mesh.v[k + 1]);
        }
        EXPECT_NEAR(left, -right, 1e-6);
        EXPECT_GT(right, 0.07);
        EXPECT_GT(low, a.back().y);  // above the serpents' heads
    }
}

TEST(Chalice, ShownScaledTippedAndDrunkThroughTheHemlock) {
    Fighter socrates = standing(kSocrates, 0, 1);
    const Fighter rival = standing(kParmenides, 1.6, -1);
    const Move hemlock = moveFor(socrates, "special");
    ASSERT_EQ(hemlock.anim, "hemlock");
    ASSERT_EQ(hemlock.start, 32);  // startup 32, active 8, recovery 24: the window 3.84 .. 53.2
    socrates.attack.set(hemlock);
    socrates.state = "attack";
    const Vec3 forward{1, 0, 0};

    struct Case {
        double frame;
        bool shown, draught;
        double scale, tip;
    };
    const Case cases[] = {
        {3.5, false, false, 0, 0},      // before 12 % of the startup
        {4, true, true, 0.00759, 0},    // just grown in
        {8, true, true, 1.5, 0},
        {14.4, true, true, 1.5, 0.5},   // tipping to his lips
        {19, true, true, 1.5, 1},
        {20, true, false, 1.5, 1},      // drunk after 62 % of the startup
        {26.56, true, false, 1.5, 0.5},
        {30, true, false, 1.5, 0},
        {50, true, false, 0.82489, 0},  // shrinking over the last six frames
        {53, true, false, 0.00489, 0},
        {54, false, false, 0, 0},       // past 55 % of the recovery
    };
    for (const Case& c : cases) {
        Fighter f = socrates;
        f.attackFrame = c.frame;
        const LimbCapture own = captureAt(f, rival, std::floor(c.frame), 10);
        const ChalicePose p = placeChalice(f, &own);
        const std::string at = "frame " + std::to_string(c.frame);
        EXPECT_EQ(p.shown, c.shown) << at;
        EXPECT_EQ(p.draught, c.draught) << at;
        PropRig rig;
        rig.place(f, &own, &rival, nullptr, 10);
        std::vector<std::string> expected;
        if (c.shown) expected.push_back("chalice");
        if (c.draught) expected.push_back("draught");
        EXPECT_EQ(names(rig), expected) << at;
        EXPECT_FALSE(rig.staff()) << at;
        if (!c.shown) continue;
        EXPECT_NEAR(p.scale, c.scale, 1e-4) << at;
        EXPECT_NEAR(p.tip, c.tip, 1e-9) << at;
        // In his right hand (the move's limb), tipped back towards him about his own axis.
        expectNear(p.hand, V::lerp(own.now[10].a, own.now[10].b, 0.55), 1e-12, at);
        EXPECT_NEAR(V::dot(p.up, forward), -std::sin(1.35 * c.tip), 1e-9) << at;
        EXPECT_NEAR(p.up.y, std::cos(1.35 * c.tip), 1e-9) << at;
        const Vec3 origin = M::point(p.model, {0, 0, 0});
        expectNear(origin, V::add(p.hand, V::mul(p.up, 0.045)), 1e-5, at);
        EXPECT_NEAR(V::len(V::sub(M::point(p.model, {0, 1, 0}), origin)), c.scale, 1e-5) << at;
        expectNear(M::vector(p.model, {0, 1, 0}), p.up, 1e-5, at);
    }
    // Without his captured joints there is nothing to hold it.
    socrates.attackFrame = 20;
    EXPECT_FALSE(placeChalice(socrates, nullptr).shown);
    LimbCapture none;
    EXPECT_FALSE(placeChalice(socrates, &none).shown);
}

TEST(Staff, CarriedUprightInTheRightFistLeaningOut) {
    for (const double facing : {1.0, -1.0}) {
        const Fighter thoth = standing(kThoth, -0.8 * facing, facing);
        const Fighter rival = standing(kParmenides, 0.8 * facing, -facing);
        const LimbCapture own = captureAt(thoth, rival, 20, 20);
        StaffSwing swing;
        const StaffPose s = placeStaff(thoth, own, &rival, nullptr, swing);
        const std::string at = "facing " + std::to_string(facing);
        expectNear(s.grip, V::lerp(own.now[10].a, own.now[10].b, 0.45), 1e-12, at);
        EXPECT_EQ(s.w, 0) << at;
        EXPECT_EQ(s.g, 0.24) << at;
        EXPECT_FALSE(s.stopped) << at;
        expectNear(s.axis, s.carry, 0, at);
        EXPECT_GT(s.axis.y, std::cos(0.55)) << at;  // upright within about 30 degrees
        // Leaning out to the staff hand's side (-X, his right).
        const Vec3 right = V::norm(V::sub(own.now[8].a, own.now[5].a));
        EXPECT_GT(V::dot(s.axis, right), 0.3) << at;
        // The grip holds the staff 0.24 up its length; the drawn segment runs foot to head.
        expectNear(M::point(s.model, {0, 0.24, 0}), s.grip, 1e-5, at);
        expectNear(s.foot, M::point(s.model, {0, -0.79, 0}), 1e-5, at);
        expectNear(s.head, M::point(s.model, {0, 0.69, 0}), 1e-5, at);
        EXPECT_GT(s.foot.y, 0) << at;  // above the floor
        EXPECT_GT(s.head.y, own.now[4].a.y - 0.2) << at;  // the head of it by his own
    }
}

// Thoth's staff thrust at its fullest, with a rival body (Parmenides's drawn joints) moved to
// `rivalAt`, or none.
struct Thrust {
    Fighter thoth, rival;
    Move move;
    LimbCapture own;
};
Thrust thrust() {
    Thrust t{standing(kThoth, 0, 1), standing(kParmenides, 1.6, -1), {}, {}};
    t.move = moveFor(t.thoth, "f2");
    t.thoth.attack.set(t.move);
    t.thoth.state = "attack";
    t.thoth.attackSerial = 1;
    const double peak = t.move.start + 1;  // the strike weight is 1 here
    t.thoth.attackFrame = peak;
    t.own = captureAt(t.thoth, t.rival, peak, 100);
    return t;
}

TEST(Staff, AThrustAimsAlongTheAttackWithinTheSlopeClamp) {
    const Thrust t = thrust();
    ASSERT_TRUE(staffHandStrike(t.move));
    const LimbCapture rivalBody = captureAt(t.rival, t.thoth, 10, 100);
    const Vec3 ahead{1, 0, 0};
    struct Case {
        const char* name;
        double lift;        // the rival's body raised by this much (m)
        bool capture;       // his captured joints known; else his record
        double slope;       // expected rise per metre along the attack; NAN: towards his chest
    };
    const Case cases[] = {
        {"chest ahead", 0, true, NAN},
        {"high above", 1.5, true, 0.35},
        {"far below", -3.5, true, -0.5},
        {"record only", 0, false, NAN},
    };
    for (const Case& c : cases) {
        Fighter rival = t.rival;
        rival.x = 4;  // out of the staff's reach: nothing stops it
        rival.y = c.lift;
        const LimbCapture body = shifted(rivalBody, {4 - 1.6, c.lift, 0});
        StaffSwing swing;
        const StaffPose s = placeStaff(t.thoth, t.own, &rival, c.capture ? &body : nullptr, swing);
        EXPECT_NEAR(s.w, 1, 1e-12) << c.name;
        EXPECT_NEAR(s.g, 0.24 - 0.62, 1e-12) << c.name;
        EXPECT_FALSE(s.stopped) << c.name;
        expectNear(s.axis, s.aim, 1e-12, c.name);
        const double along = V::dot(s.axis, ahead);
        ASSERT_GT(along, 0.8) << c.name;
        const double slope = s.axis.y / along;
        EXPECT_GE(slope, -0.5 - 1e-12) << c.name;
        EXPECT_LE(slope, 0.35 + 1e-12) << c.name;
        Vec3 target = c.capture ? V::lerp(body.now[2].a, body.now[2].b, 0.3) : Vec3{rival.x, rival.y + 1.3, rival.z};
        const double expected = std::isnan(c.slope) ? (target.y - s.grip.y) / (target.x - s.grip.x) : c.slope;
        EXPECT_NEAR(slope, expected, 1e-9) << c.name;
        // The butt swung 0.42 of the side vector to one side (of the unit aim), chosen and
        // then kept.
        EXPECT_NEAR(std::abs(s.axis.z) / std::hypot(along, s.axis.y), 0.42, 1e-9) << c.name;
        EXPECT_TRUE(swing.fixed) << c.name;
        EXPECT_NE(swing.side, 0) << c.name;
    }
    // The rising moon swings it straight up at 45 degrees along the attack.
    Fighter riser = t.thoth;
    riser.attack.set(moveFor(riser, "df2"));
    riser.attackFrame = riser.attack->start + 1;
    StaffSwing swing;
    const StaffPose up = placeStaff(riser, t.own, nullptr, nullptr, swing);
    EXPECT_NEAR(up.axis.y, V::dot(up.axis, ahead), 1e-9);
    // A kick leaves it carried.
    Fighter kicker = t.thoth;
    kicker.attack.set(moveFor(kicker, "rk"));
    kicker.attackFrame = kicker.attack->start;
    EXPECT_EQ(placeStaff(kicker, t.own, &t.rival, nullptr, swing).w, 0);
}

TEST(Staff, TheHeadStopsShortOfTheFirstContact) {
    const Thrust t = thrust();
    const LimbCapture rivalBody = captureAt(t.rival, t.thoth, 10, 100);
    struct Body {
        int seg;
        double r;
    };
    const Body kRival[] = {{0, 0.15}, {1, 0.155}, {2, 0.15}, {3, 0.075}, {4, 0.11}};
    auto touches = [&](const LimbCapture& body, const Vec3& p) {
        for (const Body& b : kRival) {
            if (std::sqrt(pointSegmentDistSq(p, body.now[b.seg].a, body.now[b.seg].b)) < b.r + 0.022) return true;
        }
        return false;
    };
    struct Case {
        double rivalX;
        bool stopped, capped;
    };
    // Parmenides's chest 1.5 and 1.3 m ahead stops the head part way; at 1.0 m the staff is
    // pulled back as far as it goes; at 2.6 m it passes beside him.
    const Case cases[] = {{2.6, false, false}, {1.5, true, false}, {1.3, true, false}, {1.0, true, true}};
    for (const Case& c : cases) {
        const LimbCapture body = shifted(rivalBody, {c.rivalX - 1.6, 0, 0});
        Fighter rival = t.rival;
        rival.x = c.rivalX;
        StaffSwing swing;
        const StaffPose s = placeStaff(t.thoth, t.own, &rival, &body, swing);
        const std::string at = "rival at " + std::to_string(c.rivalX);
        ASSERT_EQ(s.stopped, c.stopped) << at;
        const double head = 0.66 - s.g;  // the head's distance from the grip
        if (!c.stopped) {
            EXPECT_NEAR(s.g, -0.38, 1e-12) << at;
            for (double d = 0; d <= head; d += 0.02) EXPECT_FALSE(touches(body, V::add(s.grip, V::mul(s.axis, d)))) << at;
            continue;
        }
        // The contact is the first 0.02 step that reaches his body.
        EXPECT_TRUE(touches(body, V::add(s.grip, V::mul(s.axis, s.contact)))) << at;
        if (s.contact >= 0.02) EXPECT_FALSE(touches(body, V::add(s.grip, V::mul(s.axis, s.contact - 0.02)))) << at;
        if (c.capped) {
            EXPECT_EQ(s.g, 0.44) << at;
        } else {
            EXPECT_LT(s.g, 0.44) << at;
            EXPECT_NEAR(head, s.contact - 0.012, 1e-12) << at;
        }
        expectNear(s.head, V::add(s.grip, V::mul(s.axis, 0.69 - s.g)), 1e-12, at);
    }
}

TEST(Staff, TheStoredSegmentIsThothsStrikingSurfaceWhileFresh) {
    const Thrust t = thrust();
    // The rival 1.6 m away: the thrusting fist falls short, the staff does not.
    Fighter rival = t.rival;
    const LimbCapture body = captureAt(rival, t.thoth, 10, 100);
    PoseCaptures poses;
    poses.limbs[0] = t.own;
    poses.limbs[1] = body;
    EXPECT_FALSE(overlapTest(t.thoth, rival, t.move, 100, &poses).hit);

    PropRig rig;
    rig.place(t.thoth, &t.own, &rival, &body, 100);
    EXPECT_EQ(names(rig), std::vector<std::string>{"staff"});
    ASSERT_TRUE(rig.staff());
    EXPECT_EQ(rig.staff()->frame, 100);
    expectNear(rig.staff()->from, rig.staffPose().foot, 0, "from");
    expectNear(rig.staff()->to, rig.staffPose().head, 0, "to");
    poses.staff[0] = rig.capture();
    const OverlapResult r = overlapTest(t.thoth, rival, t.move, 100, &poses);
    EXPECT_TRUE(r.hit);
    EXPECT_TRUE(r.drawn);
    EXPECT_TRUE(overlapTest(t.thoth, rival, t.move, 102, &poses).hit);   // two frames old
    EXPECT_FALSE(overlapTest(t.thoth, rival, t.move, 103, &poses).hit);  // three: stale

    // Without his joints this frame nothing is drawn, and the stored segment keeps its stamp.
    rig.place(t.thoth, nullptr, &rival, &body, 101);
    EXPECT_EQ(rig.count(), 0);
    ASSERT_TRUE(rig.staff());
    EXPECT_EQ(rig.capture().stamp, 100);
}

}  // namespace
}  // namespace zorv::fighter

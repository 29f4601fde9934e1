/*
 * Builds a head as a signed distance field (negative inside) from one HeadStyle. Skin, hair, beard
 * and headwear are separate fields joined by smooth unions, while the eyeballs and the mouth
 * interior are separate ellipsoid meshes returned as extra parts. The HeadModel constructor turns
 * the style's landmarks into model-space eye and mouth points, an eye-line height, an eye-spacing
 * scale and a cranium ellipsoid. Every field and colour method reads these cached values.
 * attributes decides which component owns each surface point and records lips, eyebrow, occlusion
 * and hair depth, and colour turns those weights into the final tint.
 */
#include "heads.h"

#include <cmath>

#include "fighter/landmarks.h"
#include "sdf.h"

namespace content {

namespace {

using zorv::fighter::landmarkX;
using zorv::fighter::landmarkY;

// A UV sphere (or ellipsoid) as a closed part.
RawMesh ellipsoidMesh(P3 c, P3 r, int seg, int rings) {
    RawMesh m;
    // The grid has (rings+1) x (seg+1) vertices. Column seg repeats column 0, and each pole row
    // holds coincident vertices, which keeps the triangle indexing a plain grid.
    for (int y = 0; y <= rings; ++y) {
        const double phi = M_PI * y / rings;
        for (int x = 0; x <= seg; ++x) {
            const double th = 2 * M_PI * x / seg;
            // Poles on the Z axis so that the front pole is the middle of the iris.
            const P3 n{std::sin(phi) * std::cos(th), std::sin(phi) * std::sin(th), std::cos(phi)};
            m.pos.push_back(c + mul(n, r));
            // Dividing the direction by the radii before normalising gives the ellipsoid's true
            // surface normal. For equal radii it reduces to n.
            m.nrm.push_back(unit(div(n, r)));
        }
    }
    for (int y = 0; y < rings; ++y) {
        for (int x = 0; x < seg; ++x) {
            const auto a = static_cast<std::uint32_t>(y * (seg + 1) + x);
            const std::uint32_t b = a + 1, c2 = a + seg + 1, d = c2 + 1;
            // Each grid cell becomes two triangles, where c2 and d are columns x and x+1 on the
            // next ring.
            m.tri.insert(m.tri.end(), {a, c2, d, a, d, b});
        }
    }
    return m;
}

// amount 0 keeps c and 1 gives the fixed grey. colour caps amount below 1, so some of the original
// tint survives.
RGB greyed(RGB c, double amount) {
    const RGB grey = rgb(0xc9c5bd);
    return mix(c, grey, amount);
}

class HeadModel : public Model {
public:
    explicit HeadModel(const HeadStyle& s) : s_(s) {
        // z is left at 0 here and set below, after the spacing scale is known.
        e1_ = {landmarkX(s.eye1u), landmarkY(s.eye1v), 0};
        e2_ = {landmarkX(s.eye2u), landmarkY(s.eye2v), 0};
        m_ = {landmarkX(s.mouthu), landmarkY(s.mouthv), 0};
        ey_ = (e1_.y + e2_.y) / 2;
        // k_ is half the eye spacing relative to 0.043, so eyes 0.086 apart give k_ = 1. The
        // eyeball radius, sockets, lids and brows all scale with it.
        k_ = (e2_.x - e1_.x) / 2 / 0.043;
        R_ = 0.0168 * k_;
        // Bulging eyes stand forward of the common eye plane, deep-set ones sit behind it.
        e1_.z = e2_.z = 0.077 - 0.005 * (s.face.socket - 1);
        m_.z = 0.097;
        // This cranium ellipsoid is shared by skinField, hair and wear. Its x radius follows
        // faceWidth and its other radii follow skullHeight and skullLength.
        crC_ = {0, s.widestY + 0.008, -0.022};
        crR_ = {0.114 * s.faceWidth, 0.128 * s.face.skullHeight, 0.128 * s.face.skullLength};
    }

    void bounds(P3& lo, P3& hi) const override {
        // Only beards that hang below the chin lower the box by beardLength. The min with 1.75
        // keeps the bottom at or below 1.75, down into the neck.
        const double beardDrop = s_.beard == Beard::Long || s_.beard == Beard::LongThin || s_.beard == Beard::Square ? s_.beardLength : 0;
        lo = {-0.2, std::min(1.75, m_.y - 0.09 - beardDrop), -0.2};
        hi = {0.2, ey_ + 0.25, 0.2};
    }
    double cell() const override { return 0.0033; }
    std::size_t triangleTarget() const override { return 26000; }
    // A point counts as soft mass when some non-skin component is smaller (deeper) there than the
    // skin field.
    bool softMass(P3 p) const override { return skinField(p) > std::min({hair(p), beard(p), wear(p)}); }

    // --- components (negative inside) ---
    double skinField(P3 p) const {
        const Anatomy& a = s_.face;
        const double ey = ey_, my = m_.y, mx = m_.x, fw = s_.faceWidth, H = ey - my;
        // Features are added with smin and hollows cut with smax of a negated field. The last
        // argument of each call is its blend width.
        double d = sdEllipsoid(p, crC_, crR_);
        // Forehead (sheared back above the brows when it recedes) and lower face.
        {
            // Above ey + 0.02 the sample point is pushed in z in proportion to height, so a
            // positive foreheadSlope tilts the forehead ellipsoid back.
            const P3 q = p + P3{0, 0, a.foreheadSlope * 0.3 * std::max(0.0, p.y - (ey + 0.02))};
            // up raises and enlarges the forehead by half of forehead times H, the eye-to-mouth
            // height.
            const double up = a.forehead * H * 0.5;
            d = smin(d, sdEllipsoid(q, {0, ey + 0.045 + up, 0.02}, {0.088 * fw, 0.06 + up, 0.09}), 0.02);
        }
        d = smin(d, sdEllipsoid(p, {mx * 0.5, ey - 0.045, 0.012 + a.midface}, {0.095 * s_.jaw * fw, 0.08, 0.094}), 0.03);
        // Mandible to chin, with heavy corners on a square jaw.
        const P3 chinC{mx, my - 0.49 * H, 0.086 + 0.012 * a.chin};
        for (int side : {-1, 1}) {
            d = smin(d, sdCapsule(p, {side * 0.086 * s_.jaw * fw, ey - 0.03, -0.035}, {mx + side * 0.03, my - 0.043, 0.076 + 0.006 * a.chin}, 0.018, 0.016), 0.02);
            // The added 0.012*(1-jawAngle) shrinks the corner. jawAngle 1 gives the full
            // ellipsoid, and 0.2 makes it about 0.0096 smaller.
            if (a.jawAngle > 0) d = smin(d, sdEllipsoid(p, {side * 0.08 * s_.jaw * fw, my - 0.025, -0.012}, {0.016, 0.018, 0.022}) + 0.012 * (1 - a.jawAngle), 0.02);
            // Jowls follow the same scheme: sag 1 gives the full lump, and smaller values shrink
            // it by 0.01 per unit below 1.
            if (a.sag > 0) d = smin(d, sdEllipsoid(p, {mx + side * 0.047, my - 0.022, 0.056}, {0.02, 0.022, 0.02}) + 0.01 * (1 - a.sag), 0.018);
        }
        d = smin(d, sdEllipsoid(p, chinC, P3{0.029 * s_.jaw, 0.024, 0.022} * a.chinHeight), 0.015);
        // Muzzle round the mouth.
        d = smin(d, sdEllipsoid(p, {mx, my + 0.012, 0.079 + 0.5 * a.midface}, {0.043 * std::sqrt(a.mouthWidth), 0.04, 0.036}), 0.02);
        // Cheekbones, cheek pads, and the hollows under the bones of a gaunt face.
        for (int side : {-1, 1}) {
            const P3 eye = side < 0 ? e1_ : e2_;
            // Each cheekbone sits 1.3 times as far out as its eye and 0.27 H below it, raised by
            // cheekHeight times H. gaunt and cheekbones enlarge it.
            const P3 bone{eye.x * 1.3, eye.y - 0.27 * H + a.cheekHeight * H, 0.064 + 0.004 * a.cheekbones + a.midface};
            d = smin(d, sdEllipsoid(p, bone, P3{0.03, 0.02, 0.028} * ((0.9 + 0.25 * s_.gaunt) * (1 + 0.1 * a.cheekbones))), 0.015);
            if (a.fullness > 0) {
                // Cheek pads drop further as sag grows and appear only when fullness is positive.
                const P3 pad{side * 0.055, ey - 0.5 * H - a.sag * 0.12 * H, 0.058 + 0.005 * a.fullness + a.midface};
                d = smin(d, sdEllipsoid(p, pad, {0.026, 0.03, 0.024}) + 0.01 * (1 - a.fullness), 0.02);
            }
            if (s_.gaunt > 0) {
                // Gaunt faces get hollows carved under the cheekbones and at the temples, sized in
                // proportion to gaunt.
                d = smax(d, -sdEllipsoid(p, {side * 0.072, ey - 0.066, 0.078 + a.midface}, P3{0.022, 0.028, 0.018} * s_.gaunt), 0.015);
                d = smax(d, -sdEllipsoid(p, {side * 0.094, ey + 0.03, 0.045}, P3{0.012, 0.02, 0.02} * s_.gaunt), 0.012);
            }
        }
        // Brow ridge; a scowl pulls the inner ends down.
        for (int side : {-1, 1}) {
            const P3 eye = side < 0 ? e1_ : e2_;
            const double lift = a.browHeight * H;
            // scowl lowers only the inner end of each ridge, by 0.007 per unit.
            const P3 inner{eye.x * 0.2, eye.y + 0.017 * k_ - s_.scowl * 0.007 + lift, 0.099};
            const P3 outer{eye.x * 1.45, eye.y + 0.019 * k_ + lift, 0.08};
            d = smin(d, sdCapsule(p, inner, outer, 0.0085 * s_.brow, 0.007 * s_.brow), 0.012);
        }
        // Nose: root, bridge (hooked, straight or snub), tip, wings and nostrils.
        const NoseShape nose = noseShape();
        // The bridge is two tapering capsules, root to mid and mid to tip.
        d = smin(d, sdCapsule(p, nose.root, nose.mid, 0.0092 * nose.w, 0.0098 * nose.w), 0.01);
        d = smin(d, sdCapsule(p, nose.mid, nose.tip, 0.0085 * nose.w, 0.0105 * nose.w), 0.006);
        // A snub nose (negative noseHook) gets a tip 15% larger.
        d = smin(d, sdSphere(p, nose.tip, 0.0122 * nose.w * a.tip * (s_.noseHook < 0 ? 1.15 : 1)), 0.006);
        for (int side : {-1, 1}) {
            d = smin(d, sdEllipsoid(p, nose.tip + P3{side * 0.0125 * nose.w * a.nostrils, 0.0, -0.017}, P3{0.0095 * a.nostrils, 0.0075, 0.0105} * nose.w), 0.009);
        }
        for (int side : {-1, 1}) {
            // Nostril holes are cut under the tip and spaced apart in proportion to nostrils.
            d = smax(d, -sdEllipsoid(p, nose.tip + P3{side * 0.0075 * nose.w * a.nostrils, -0.0105, -0.012}, {0.0035 * a.nostrils, 0.002, 0.0035}), 0.0025);
        }
        // Lips and the parting between them.
        d = smin(d, lipsField(p), 0.005);
        // A thin, flat ellipsoid at mouth height cuts the parting, and its width follows
        // mouthWidth.
        d = smax(d, -sdEllipsoid(p, {mx, my, 0.114}, {0.027 * a.mouthWidth, 0.0013, 0.02}), 0.0012);
        // Eye sockets, the eyeballs' room, heavy lids and bags, and the lids round the eyes.
        for (const P3& e : {e1_, e2_}) {
            // The side is judged against the midpoint of the two eyes, not x = 0.
            const double side = e.x < (e1_.x + e2_.x) / 2 ? -1 : 1;
            // A larger socket value makes the socket deeper and moves its centre forward by 0.011
            // k_ per unit.
            d = smax(d, -sdEllipsoid(p, e + P3{0, 0.002, 0.016 + 0.011 * k_ * (a.socket - 1)}, P3{0.023, 0.0155, 0.011 * a.socket} * k_), 0.006);
            // This clears a sphere 0.0011 larger than the eyeball, so the skin stays off the
            // separate eye mesh.
            d = smax(d, -(len(p - e) - (R_ + 0.0011)), 0.0012);
            // upperLid 1 gives the full heavy lid, and smaller values shrink it by 0.003 per unit
            // below 1.
            if (a.upperLid > 0) d = smin(d, sdEllipsoid(p, e + P3{side * 0.002, 0.0095 * k_, R_ * 0.78}, {0.016 * k_, 0.0035, 0.0055}) + 0.003 * (1 - a.upperLid), 0.003);
            if (a.bags > 0) d = smin(d, sdEllipsoid(p, e + P3{side * 0.003, -0.0125 * k_, R_ * 0.65}, {0.014 * k_, 0.0045, 0.0055}) + 0.003 * (1 - a.bags), 0.003);
            d = smin(d, lid(p, e), 0.0018);
        }
        // Ears.
        for (int side : {-1, 1}) {
            // Each ear sits just outside the face width, 0.014 below the eye line. It is turned
            // about Y by 0.25 rad plus 0.35 per unit of earsOut.
            P3 q = p - P3{side * (0.104 * fw + 0.004), ey - 0.014, -0.018};
            q = rotY(q, side * (0.25 + 0.35 * a.earsOut));
            const double es = k_ * a.ears;
            double ear = sdEllipsoid(q, {side * 0.007, 0, 0}, P3{0.0095, 0.032, 0.02} * es);
            ear = smax(ear, -sdEllipsoid(q, {side * 0.016, 0.002, 0.004}, P3{0.007, 0.02, 0.012} * es), 0.004);
            ear = smin(ear, sdSphere(q, {side * 0.005, -0.027 * es, 0.004}, 0.008 * a.ears), 0.006);
            d = smin(d, ear, 0.006);
        }
        // Neck down into the body's collar.
        d = smin(d, sdCapsule(p, {0, 1.74, -0.025}, {0, ey - 0.03, -0.03}, 0.059, 0.056), 0.03);
        // Age: forehead furrows, crow's feet, and the folds from the nose wings to the mouth.
        if (a.furrows > 0) d += a.furrows * 0.0009 * std::sin((p.y - ey) * 480 + 2 * std::sin(p.x * 40)) * sstep(ey + 0.03, ey + 0.05, p.y) * sstep(0.06, 0.1, p.z);
        if (a.crowsFeet > 0) {
            for (const P3& e : {e1_, e2_}) {
                const double side = e.x < 0 ? -1 : 1;
                // out is the distance beyond the outer eye corner. The 14 sine periods over the
                // angle round the eye make radial creases between 0.004 and 0.02 past the corner.
                const double out = side * (p.x - e.x) - 0.018 * k_;
                const double fan = std::atan2(p.y - e.y, std::max(1e-4, out));
                d += a.crowsFeet * 0.0006 * std::sin(fan * 14) * sstep(0.0, 0.004, out) * (1 - sstep(0.012, 0.02, out)) * sstep(0.03, 0.06, p.z);
            }
        }
        if (a.folds > 0) {
            for (int side : {-1, 1}) {
                const P3 wing = nose.tip + P3{side * 0.02 * nose.w * a.nostrils, -0.002, -0.02};
                const P3 corner{mx + side * 0.032 * a.mouthWidth, my - 0.014, 0.092};
                // A zero-radius capsule gives the distance to the segment from nose wing to mouth
                // corner. The positive Gaussian bump makes a groove up to 0.0022 deep, which falls
                // to 37% of that at 0.0028 away.
                const double r = sdCapsule(p, wing, corner, 0.0, 0.0);
                d += a.folds * 0.0022 * std::exp(-std::pow(r / 0.0028, 2));
            }
        }
        return d;
    }

    struct NoseShape {
        P3 root, mid, tip;
        double w;
    };
    NoseShape noseShape() const {
        const Anatomy& a = s_.face;
        const double nl = s_.noseLength, hook = s_.noseHook, H = ey_ - m_.y;
        const double rootX = (e1_.x + e2_.x) / 2;
        NoseShape n;
        n.w = s_.noseWidth;
        // The root sits just above the eye line midway between the eyes. bridge and forwardNose
        // push it forward.
        n.root = {rootX, ey_ + 0.003, 0.094 + 0.006 * a.bridge + 0.4 * a.forwardNose};
        // The tip lies 0.55 H times noseLength below the eye line, 80% of the way toward the mouth
        // in x. A noseHook of -1 raises it by 0.008 and sets it back by 0.004.
        n.tip = {m_.x * 0.8 + rootX * 0.2, ey_ - 0.55 * H * nl + (hook < 0 ? -hook * 0.008 : 0) + 0.006 * a.tipLift,
                 0.129 + 0.006 * nl + hook * 0.004 + a.forwardNose};
        // The midpoint bows forward with hook, hump and bridge, which sets the profile between
        // hooked, straight and dipped.
        n.mid = mix(n.root, n.tip, 0.5) + P3{0, 0, 0.003 + 0.005 * hook + 0.005 * a.hump + 0.002 * a.bridge};
        return n;
    }

    double lipsField(P3 p) const {
        const Anatomy& a = s_.face;
        const double mx = m_.x, my = m_.y;
        // The upper and lower lips are ellipsoids above and below the mouth line. Their heights
        // scale with lips and with upperLip or lowerLip, and their widths with mouthWidth.
        return std::min(sdEllipsoid(p, {mx, my + 0.0065, 0.109}, {0.026 * a.mouthWidth, 0.0072 * s_.lips * a.upperLip, 0.0105}),
                        sdEllipsoid(p, {mx, my - 0.0085, 0.106}, {0.023 * a.mouthWidth, 0.0088 * s_.lips * a.lowerLip, 0.0105}));
    }

    double lid(P3 p, P3 e) const {
        // A shell 0.0017 thick round a sphere just larger than the eyeball forms the lids.
        const double shell = std::abs(len(p - e) - (R_ + 0.0024)) - 0.0017;
        const double dx = p.x - e.x, dy = p.y - e.y;
        const double w = 0.0178 * k_, a = std::min(1.0, std::abs(dx) / w);
        const double up = 0.0052 * k_ * (1 - a * a) - s_.age * 0.0006, low = 0.0044 * k_ * (1 - a * a);
        // open is negative inside the almond-shaped opening, which spans w either side of the eye
        // centre. The upper arc lowers slightly with age.
        const double open = std::max({dy - up, -low - dy, std::abs(dx) - w});
        double l = std::max(shell, -open);
        // The shell is also clipped behind e.z - 0.25 R_, so only its front remains.
        return std::max(l, (e.z - 0.25 * R_) - p.z);
    }

    double hairline(P3 p) const {
        const double ey = ey_;
        double front = ey + s_.hairline;
        // Receding hair raises the front line by 0.012 at the centre and by up to 0.042 toward the
        // temples.
        if (s_.hair == Hair::Receding) front += 0.012 + 0.03 * sstep(0.01, 0.05, std::abs(p.x));
        const double side = ey + 0.03, back = ey - 0.075;
        // The hairline height blends from ey - 0.075 at the back, through ey + 0.03 at the sides
        // (z near 0), to the front height over the face.
        return p.z > 0.02 ? mix(side, front, sstep(0.02, 0.09, p.z)) : mix(back, side, sstep(-0.1, 0.0, p.z));
    }

    double hair(P3 p) const {
        // Returning 1 places every point outside, so the unions in sdf leave the other components
        // unchanged. beard and wear do the same.
        if (s_.hair == Hair::Bald) return 1;
        const double v = s_.hairVolume;
        // The hair mass is the cranium ellipsoid grown by hairVolume on every axis.
        P3 r = crR_ + P3{v, v, v};
        double d = sdEllipsoid(p, crC_ + P3{0, 0.004, -0.004}, r);
        if (s_.hair == Hair::Wild) {
            // Unkempt locks: large lumps, tufts and strands standing off the scalp.
            d -= 0.02 * (0.5 + 0.5 * fbm(p * 22, 3, 7)) + 0.008 * std::abs(noise3(p * 60, 9));
            d -= 0.004 * std::sin(p.x * 350 + 6 * noise3(p * 25, 10)) * std::sin(p.z * 300 + p.y * 120);
        }
        if (s_.curl > 0) {
            const double c = std::sin(p.x * 260 + 1.3 * std::sin(p.y * 190)) * std::sin(p.y * 250 + p.z * 90) * std::sin(p.z * 270 + p.x * 60);
            d -= s_.curl * (0.0045 * c + 0.002 * noise3(p * 160, 3));
        } else {
            d -= 0.0012 * noise3(p * 120, 5);
        }
        // Only above the hairline; the bald crown keeps a fringe round the sides and back.
        d = smax(d, hairline(p) - p.y, 0.008);
        // BaldCrown also removes everything above ey + 0.06 at the back. The cut lowers to ey +
        // 0.03 toward the front, so only a fringe remains.
        if (s_.hair == Hair::BaldCrown) d = smax(d, p.y - (ey_ + 0.06 - 0.03 * sstep(0.0, 0.08, p.z)), 0.012);
        if (s_.hair == Hair::Long) {
            // Locks falling behind the neck to the shoulders, with strand ridges.
            double locks = sdCapsule(p, {0, ey_ + 0.02, -0.075}, {0, ey_ - 0.16, -0.085}, 0.095, 0.075);
            locks = smax(locks, -p.z - 0.005 - 0.02, 0.02);
            locks = smax(locks, -(p.z + 0.0) , 0.03);
            locks -= 0.0025 * std::sin(p.x * 420 + 4 * noise3(p * 40, 4));
            d = smin(d, smax(locks, p.z + 0.01, 0.02), 0.02);
        }
        return d;
    }

    double beard(P3 p) const {
        if (s_.beard == Beard::None) return 1;
        const double mx = m_.x, my = m_.y, ey = ey_;
        const double bw = s_.beardWidth;
        // Each beard type adds a thickness to every radius: 0.016 for Bushy and CurlyFull, 0.003
        // for Trimmed, 0.006 for Short and 0.004 for LongThin. All other types get 0.011.
        double volume = s_.beard == Beard::Bushy || s_.beard == Beard::CurlyFull ? 0.016
                        : s_.beard == Beard::Trimmed ? 0.003
                        : s_.beard == Beard::Short ? 0.006
                        : s_.beard == Beard::LongThin ? 0.004 : 0.011;
        const bool close = s_.beard == Beard::Trimmed || s_.beard == Beard::Short;
        // Close beards shrink the whole shell by 7% so that it hugs the jaw.
        const double hug = close ? 0.93 : 1.0;
        double d = sdEllipsoid(p, {mx * 0.6, my - 0.008, 0.016}, P3{0.094 * s_.jaw * bw + volume, 0.074 + volume, 0.094 + volume} * hug);
        // The chin pad under the beard, however far it juts.
        const double chinJut = 0.012 * s_.face.chin, chinSize = std::max(1.0, s_.face.chinHeight);
        // The chin pad follows the skin's chin jut and never shrinks below chinHeight 1, so the
        // beard stays over a large chin.
        d = smin(d, sdEllipsoid(p, {mx, my - 0.045, 0.084 + chinJut}, P3{0.03, 0.026, 0.026} * chinSize + P3{volume, volume, volume} * 1.5), 0.02);
        // Heavy jaw corners and jowls stay under the beard.
        for (int side : {-1, 1}) {
            const Anatomy& f = s_.face;
            // These are the skinField jaw corners and jowls, grown by volume plus 0.003 so that
            // they stay under the beard.
            if (f.jawAngle > 0) d = smin(d, sdEllipsoid(p, {side * 0.08 * s_.jaw * s_.faceWidth, my - 0.025, -0.012}, {0.016, 0.018, 0.022}) + 0.012 * (1 - f.jawAngle) - volume - 0.003, 0.02);
            if (f.sag > 0) d = smin(d, sdEllipsoid(p, {mx + side * 0.047, my - 0.022, 0.056}, {0.02, 0.022, 0.02}) + 0.01 * (1 - f.sag) - volume - 0.003, 0.018);
        }
        const double L = s_.beardLength;
        if (s_.beard == Beard::Long || s_.beard == Beard::LongThin) {
            // LongThin uses a fixed radius of 0.03, while Long uses 0.05 times beardWidth. Either
            // way the capsule tapers to 35% at its end, L below the chin.
            const double r0 = s_.beard == Beard::LongThin ? 0.03 : 0.05 * bw;
            d = smin(d, sdCapsule(p, {mx, my - 0.05, 0.075}, {mx, my - 0.05 - L, 0.085}, r0, r0 * 0.35), 0.03);
        } else if (s_.beard == Beard::Square) {
            // A Square beard is a rounded box, L + 0.024 tall, hung below the chin.
            d = smin(d, sdBox(p, {mx, my - 0.05 - L / 2, 0.062}, {0.066 * bw, L / 2 + 0.012, 0.038}, 0.018), 0.025);
        } else if (s_.beard == Beard::Bushy || s_.beard == Beard::CurlyFull) {
            d = smin(d, sdEllipsoid(p, {mx, my - 0.055, 0.07}, {0.075 * bw, 0.05 + L * 0.5, 0.05}), 0.03);
        }
        // Strand and curl relief.
        if (s_.beardCurl > 0) {
            const double c = std::sin(p.x * 300 + 2 * std::sin(p.y * 200)) * std::sin(p.y * 280) * std::sin(p.z * 300 + p.x * 80);
            d -= s_.beardCurl * (0.0025 * c + 0.0012 * noise3(p * 200, 17));
        }
        // The straight strand relief fades out as beardCurl approaches 1.
        d -= (0.0006 * std::sin(p.x * 900 + 6 * noise3(p * 45, 11)) + 0.0012 * noise3(p * 140, 13)) * (1 - s_.beardCurl);
        // Bounded by the cheek line from the ear down to the mouth corners, open round the lips.
        const double cheekLine = mix(ey - 0.01, my + 0.018, sstep(0.0, 0.085, p.z));
        d = smax(d, p.y - cheekLine, 0.01);
        // Nothing is kept behind z = -0.045.
        d = smax(d, -(p.z + 0.045), 0.02);
        d = smax(d, -sdEllipsoid(p, {mx, my - 0.002, 0.112}, {0.026, 0.0125, 0.03}), 0.004);
        // Moustache over the upper lip.
        double mo = 1;
        for (int side : {-1, 1}) {
            // The moustache is two slanted capsules rising from beside the mouth corners to the
            // philtrum, joined by a bar over the upper lip.
            mo = std::min(mo, sdCapsule(p, {mx + side * 0.034, my - 0.006, 0.1}, {mx + side * 0.012, my + 0.0135, 0.117}, 0.0045, 0.0058));
        }
        mo = smin(mo, sdCapsule(p, {mx - 0.012, my + 0.0135, 0.117}, {mx + 0.012, my + 0.0135, 0.117}, 0.0058, 0.0058), 0.004);
        return smin(d, mo, 0.006);
    }

    double wear(P3 p) const {
        const double ey = ey_;
        switch (s_.wear) {
            case Wear::None: return 1;
            case Wear::Headband:
            case Wear::Fillet:
            case Wear::Diadem: {
                // A band round the hair, lower at the back.
                const double h = s_.wear == Wear::Fillet ? 0.0045 : (s_.wear == Wear::Diadem ? 0.008 : 0.0075);
                P3 q = p - P3{0, ey + s_.hairline + 0.01, crC_.z};
                q = rotX(q, -0.12);
                // The hair's cross-section at the band's height.
                const double t = (ey + s_.hairline + 0.01 - crC_.y) / (crR_.y + s_.hairVolume);
                const double section = std::sqrt(std::max(0.05, 1 - t * t));
                const double rx = (crR_.x + s_.hairVolume) * section + 0.004 + s_.curl * 0.003;
                const double rz = (crR_.z + s_.hairVolume) * section + 0.004 + s_.curl * 0.003;
                // radial is 0 on the ellipse with radii rx and rz, so the band is a thin shell
                // wrapped round the hair at that height.
                const double radial = std::sqrt(q.x * q.x / (rx * rx) + q.z * q.z / (rz * rz)) - 1;
                double band = std::max(std::abs(radial * 0.12) - 0.0032, std::abs(q.y) - h);
                if (s_.wear == Wear::Diadem) {
                    // The diadem adds a plaque and a jewel at the front of the band, at positive
                    // z.
                    band = smin(band, sdEllipsoid(q, {0, 0.008, rz * 0.99}, {0.02, 0.017, 0.006}), 0.004);
                    band = std::min(band, sdSphere(q, {0, 0.008, rz + 0.004}, 0.0055));
                }
                if (s_.wear == Wear::Fillet) {
                    // Tie ends hanging at the back.
                    for (int side : {-1, 1}) band = std::min(band, sdCapsule(q, {side * 0.012, 0, -rz}, {side * 0.02, -0.06, -rz - 0.012}, 0.0045, 0.003));
                }
                return band;
            }
            case Wear::Turban: {
                const P3 c{0, ey + 0.085, -0.025};
                double cap = sdEllipsoid(p, c, {0.128, 0.105, 0.142});
                // The cap ellipsoid is cut off below the hairline.
                cap = smax(cap, (ey + s_.hairline - 0.004) - p.y, 0.01);
                // Wrapped rolls round the brim and folds over the crown.
                P3 q = rotX(p - P3{0, ey + s_.hairline + 0.012, -0.022}, -0.18);
                // The torus roll round the brim is squashed in z to follow the head's depth.
                const double roll = sdTorusY(mul(q, {1 / 1.0, 1, 0.118 / 0.132}), {0, 0, 0}, 0.118, 0.017);
                cap = smin(cap, roll, 0.01);
                // The sine over the angle round the head gives nine spiral folds. wearColour
                // shades the same pattern.
                cap -= 0.003 * std::sin(std::atan2(p.x, p.z) * 9 + (p.y - ey) * 60);
                return cap;
            }
        }
        // This is reached only for a Wear value the switch does not list.
        return 1;
    }

    double sdf(P3 p) const override {
        double d = skinField(p);
        d = smin(d, hair(p), 0.006);
        d = smin(d, beard(p), 0.005);
        // Headwear is joined with a plain min, so it keeps a sharp edge against the hair and skin.
        d = std::min(d, wear(p));
        return d;
    }

    RawMesh extraParts() const override {
        // Both eyeballs share radius R_. The mouth interior is a flat ellipsoid at z 0.097, behind
        // the lips.
        RawMesh parts = ellipsoidMesh(e1_, {R_, R_, R_}, 36, 24);
        parts.append(ellipsoidMesh(e2_, {R_, R_, R_}, 36, 24));
        parts.append(ellipsoidMesh({m_.x, m_.y, 0.097}, {0.025, 0.0042, 0.0085}, 24, 12));
        return parts;
    }

    // attrs: 0 hair, 1 beard, 2 headwear, 3 lips, 4 occlusion, 5 eye (1 or 2), 6 mouth, 7 brow,
    // 8 cavity (fine creases), 9 depth of hair or beard above the skin (0 at the roots .. 1)
    Attrs attributes(P3 p, P3 n, int part) const override {
        Attrs a{};
        a[4] = 1;
        // part >= 0 marks an extra part. Points below ey_ - 0.05 are the mouth, and the rest are
        // the eye on their side.
        if (part >= 0) {
            const bool mouth = p.y < ey_ - 0.05;
            if (mouth) a[6] = 1;
            else a[5] = p.x < (e1_.x + e2_.x) / 2 ? 1 : 2;
            return a;
        }
        const double ds = skinField(p), dh = hair(p), db = beard(p), dw = wear(p);
        // owner is 1 when self lies 0.0015 or more inside the other component and 0 when it lies
        // 0.0015 outside, linear in between.
        auto owner = [](double self, double other) { return static_cast<float>(clampd(0.5 - (self - other) / 0.003, 0, 1)); };
        // Headwear takes priority, then hair, then beard. Each lower weight is scaled down by what
        // the higher ones already claim.
        a[2] = owner(dw, std::min({ds, dh, db}));
        a[0] = owner(dh, std::min({ds, db, dw})) * (1 - a[2]);
        a[1] = owner(db, std::min({ds, dh, dw})) * (1 - a[2]) * (1 - a[0]);
        const double lipD = lipsField(p);
        // The lip weight rises from 0 at 0.0025 outside the lips to full at 0.001 inside, and any
        // beard cover removes it.
        a[3] = static_cast<float>(sstep(0.0025, -0.001, lipD) * (1 - a[1]));
        // fieldOcclusion is called twice: with 0.004 for general shading and with 0.0012 for fine
        // creases.
        a[4] = static_cast<float>(fieldOcclusion(*this, p, n, 0.004));
        a[8] = static_cast<float>(fieldOcclusion(*this, p, n, 0.0012));
        // Hair depth is 0 at the skin surface and 1 at 0.014 or more outside it. colour darkens
        // the roots with it.
        a[9] = static_cast<float>(sstep(0.0, 0.014, ds));
        // Eyebrows painted over the brow ridge.
        for (const P3& e : {e1_, e2_}) {
            const double side = e.x < (e1_.x + e2_.x) / 2 ? -1 : 1;
            // t runs from 0 at a quarter of the eye's x to 1 at 1.45 of it, roughly the span of
            // the brow ridge capsule.
            const double t = clampd((p.x - e.x * 0.25) / (e.x * 1.45 - e.x * 0.25), 0, 1);  // 0 inner .. 1 outer
            // The brow line sits 0.021 k_ above the eye, drops at the inner end with scowl, arches
            // in the middle and falls slightly at the outer end.
            const double by = e.y + 0.021 * k_ - s_.scowl * 0.008 * (1 - t) + 0.004 * std::sin(t * M_PI) - 0.002 * t;
            // Thickness tapers from 0.0078 to 0.0048 across the brow. brow 1 leaves it unchanged.
            const double thick = (0.0078 - 0.003 * t) * (1 + 0.5 * s_.brow - 0.5);
            const double inside = side * (p.x - e.x * 0.22) > 0 && side * (p.x - e.x * 1.48) < 0 ? 1 : 0;
            a[7] = std::max(a[7], static_cast<float>(inside * sstep(thick, thick * 0.45, std::abs(p.y - by)) * sstep(0.07, 0.085, p.z)));
        }
        return a;
    }

    RGB colour(P3 p, P3, const Attrs& a) const override {
        const double age = s_.age;
        // Extra parts are handled first, so the eyes and mouth interior skip all skin, hair and
        // occlusion shading.
        if (a[5] > 0.5) return eyeColour(p, a[5] < 1.5 ? e1_ : e2_);
        if (a[6] > 0.5) return rgb(0x2a1210);
        // The skin is pulled 35% toward a fixed pale tone, then mottled by 7% of fbm.
        RGB skinC = mix(rgb(s_.skin), RGB{0.74, 0.65, 0.6}, 0.35);
        const double mottling = fbm(p * 55, 3, 21);
        skinC = skinC * (1 + 0.07 * mottling);
        // Warmth on cheeks, nose, lips' surround and ears; a paler forehead; the shaved or
        // bearded jaw cooler and greyer.
        const double cheek = std::exp(-std::pow((std::abs(p.x) - 0.06) / 0.025, 2) - std::pow((p.y - (ey_ - 0.035)) / 0.025, 2));
        const double noseTip = std::exp(-std::pow(p.x / 0.015, 2) - std::pow((p.y - (ey_ - 0.055)) / 0.015, 2)) * sstep(0.11, 0.13, p.z);
        const double ear = sstep(0.095, 0.11, std::abs(p.x)) * std::exp(-std::pow((p.y - (ey_ - 0.014)) / 0.03, 2)) * sstep(-0.05, -0.02, p.z);
        // Cheeks, nose tip and ears are warmed (red up, green and blue down) with weights 0.45,
        // 0.35 and 0.35.
        skinC = mix(skinC, mul(skinC, {1.08, 0.88, 0.83}), 0.45 * cheek + 0.35 * noseTip + 0.35 * ear);
        skinC = mix(skinC, mul(skinC, {1.03, 1.02, 0.98}), 0.25 * sstep(ey_ + 0.02, ey_ + 0.07, p.y));
        // jawShade covers the jaw below the mouth line, except the front of the chin near the
        // lips. Beardless faces get 60% of it.
        const double jawShade = sstep(m_.y + 0.015, m_.y - 0.01, p.y) * (1 - sstep(0.085, 0.11, p.z) * sstep(m_.y - 0.03, m_.y, p.y));
        skinC = mix(skinC, mul(skinC, {0.9, 0.94, 1.0}), 0.3 * jawShade * (s_.beard == Beard::None ? 0.6 : 1.0));
        // At age 1 the eye lines darken the skin by up to about 13%, and the spots blend in at up
        // to 0.72.
        if (age > 0.4) {
            // Fine wrinkles round the eyes and on the forehead, age spots on the old.
            const double crow = std::exp(-std::pow((std::abs(p.x) - 0.078) / 0.01, 2) - std::pow((p.y - ey_) / 0.012, 2));
            const double lines = 0.5 + 0.5 * std::sin((p.y + 0.002 * std::sin(p.x * 300)) * 900);
            skinC = skinC * (1 - (age - 0.4) * 0.22 * crow * lines);
            const double spots = sstep(0.45, 0.75, noise3(p * 210, 31)) * sstep(0.3, 0.6, noise3(p * 37, 33));
            skinC = mix(skinC, mul(skinC, {0.82, 0.7, 0.58}), std::min(1.0, (age - 0.4) * 1.6) * 0.75 * spots);
        }
        // Lips blend up to 65% toward a red scaled by the skin tone.
        RGB c = mix(skinC, mul(rgb(0xa8584f), skinC * 1.4), a[3] * 0.65);
        // Shadow under the upper lid line and a darker lid crease.
        for (const P3& e : {e1_, e2_}) {
            const double dx = (p.x - e.x) / 0.02, dy = (p.y - (e.y + 0.004)) / 0.006;
            c = c * (1 - 0.25 * std::exp(-dx * dx - dy * dy) * sstep(0.08, 0.09, p.z));
        }
        // Greying starts at age 0.45. At age 0.8, grey is 0.595. Hair is capped at 0.9 grey, beard
        // at 0.92 and brows at 0.8.
        const double grey = std::max(0.0, age - 0.45) * 1.7;
        const RGB hairC = greyed(rgb(s_.hairColour), std::min(0.9, grey));
        const RGB beardC = greyed(rgb(s_.beardColour), std::min(0.92, grey * 1.05));
        if (a[7] > 0) {
            const double strands = 0.75 + 0.25 * noise3({p.x * 900, p.y * 250, p.z * 900}, 41);
            // Eyebrows take the beard colour, broken into noise strands.
            c = mix(c, greyed(rgb(s_.beardColour), std::min(0.8, grey)) * strands, a[7] * 0.9);
        }
        // Hair and beard: strands along the fall of the hair, dark at the roots and in the
        // hollows between locks, lighter on the crowns of curls.
        const double roots = mix(0.5, 1.12, a[9]);
        if (a[0] > 0) {
            const double flow = s_.curl > 0 ? 0.7 + 0.3 * noise3(p * 400, 51) : 0.72 + 0.28 * noise3({p.x * 700, p.y * 90, p.z * 700}, 53);
            c = mix(c, hairC * (flow * roots), a[0]);
        }
        if (a[1] > 0) {
            const double flow = s_.beardCurl > 0 ? 0.7 + 0.3 * noise3(p * 420, 61) : 0.7 + 0.3 * noise3({p.x * 800, p.y * 80, p.z * 800}, 63);
            c = mix(c, beardC * (flow * roots), a[1]);
        }
        if (a[2] > 0) c = mix(c, wearColour(p), a[2]);
        // At full strength, occlusion darkens to 45% and creases to 72%.
        return c * (mix(0.45, 1.0, a[4]) * mix(0.72, 1.0, a[8]));
    }

    RGB wearColour(P3 p) const {
        RGB base = rgb(s_.wearColour);
        if (s_.wear == Wear::Turban) return base * (0.85 + 0.15 * std::sin(std::atan2(p.x, p.z) * 9 + (p.y - ey_) * 60)) * (0.95 + 0.05 * noise3(p * 300, 71));
        if (s_.wear == Wear::Diadem) {
            // The gem is a narrow strip at the front of the diadem, centred on x = 0.
            const bool gem = std::abs(p.x) < 0.006 && p.z > 0.1;
            return gem ? rgb(0x1f4f8f) : base * (0.9 + 0.2 * std::sin(p.x * 900));
        }
        return base * (0.9 + 0.1 * noise3(p * 500, 73));
    }

    RGB eyeColour(P3 p, P3 e) const {
        const P3 dir = unit(p - e);
        // ang is the angle in radians from the eyeball's +z pole. The iris reaches to 0.45 and the
        // pupil to 0.17.
        const double ang = std::acos(clampd(dir.z, -1, 1));
        const double irisR = 0.45, pupilR = 0.17;
        RGB sclera = rgb(0xe6ddd2) * (1 - 0.25 * sstep(0.7, 1.3, ang));
        // Past the iris, a dark ring blends into the sclera within 0.08 rad, and the sclera
        // darkens toward the sides.
        if (ang > irisR) return mix(rgb(0x5a3a32), sclera, sstep(irisR, irisR + 0.08, ang));
        const RGB iris = rgb(s_.irisColour) * (0.8 + 0.3 * noise3({std::atan2(dir.y, dir.x) * 6, ang * 20, 0}, 81));
        RGB c = mix(iris * 0.55, iris, sstep(irisR, irisR * 0.75, ang));
        c = mix(rgb(0x080605), c, sstep(pupilR, pupilR + 0.03, ang));
        // A catch-light makes the eye read at small sizes.
        const double hl = std::exp(-std::pow((dir.x + 0.12) / 0.06, 2) - std::pow((dir.y - 0.16) / 0.06, 2));
        return mix(c, {1, 1, 1}, 0.8 * hl);
    }

    AtlasOptions atlas() const override {
        AtlasOptions o;
        o.axisBias = {1, 1, 0.9, 0.9, 1.35, 1};
        return o;
    }

    const HeadStyle& style() const { return s_; }

private:
    HeadStyle s_;
    P3 e1_, e2_, m_;
    double ey_, k_, R_;
    P3 crC_, crR_;
};

}  // namespace

// HeadModel stores its own HeadStyle, so the caller's style need not outlive the returned model.
std::unique_ptr<Model> makeHead(const HeadStyle& style) { return std::make_unique<HeadModel>(style); }

}  // namespace content

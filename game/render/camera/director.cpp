/*
 * Computes the renderer's camera each frame from a snapshot of the game and of the page. Free
 * helpers build the target for each situation: menu framings, the round-one ritual and later
 * face-off, the fight orbit, the knock-out ending, victory and draw shots, and the replay and
 * photo-mode cameras. Director carries state across frames: the glided base camera and its shot
 * name, a separately smoothed fight camera, and timed impact and kick effects. hit and wallSplat
 * start those effects, and frame layers them on last. A private xorshift generator supplies the
 * shake jitter.
 */
#include "render/camera/director.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "modes/story_dialogue.h"
#include "render/camera/closing_lines.h"
#include "sim/detmath.h"
#include "sim/geometry.h"
#include "sim/roster.h"
#include "sim/stages.h"

namespace zorv::camera {

namespace {

// Each fighter holds the round-one ritual for this many phase frames, so frame 150 hands the shot
// to the other fighter.
constexpr double kIntroShotFrames = 150;
constexpr double kRitualPullIn = 76;  // local frame at which the ritual shot moves closer
// The victory hero shot covers phase frames 0 to 95, and the wide shot eases in over the next 114
// frames, then holds.
constexpr double kHeroFrames = 96;
constexpr double kWideFrames = 114;
// The ending camera reaches its final framing at phase frame 90 and stays there.
constexpr double kEndingFrames = 90;
// The skip button stays hidden for the first 35 frames of the ending phase.
constexpr double kSkipHiddenFrames = 35;

// Midpoint of the two fighters on the floor: heights are ignored and y is 0.
Vec3 floorMid(const SceneInput& s) {
    const FighterInfo& a = s.fighters[0];
    const FighterInfo& b = s.fighters[1];
    return {(a.x + b.x) / 2, 0, (a.z + b.z) / 2};
}

double floorDistance(const SceneInput& s) { return distanceXZ(s.fighters[0], s.fighters[1]); }

// A zero or negative window dimension falls back to 16:9 instead of dividing by zero.
double windowAspect(const ViewInput& v) {
    return v.windowWidth > 0 && v.windowHeight > 0 ? v.windowWidth / v.windowHeight : 16.0 / 9.0;
}

// An orbit position: `dist` from (x, z) in the direction `yaw`, at height `h`.
Vec3 orbit(double x, double z, double yaw, double dist, double h) {
    // Yaw 0 puts the eye on the +z side: orbit(0, 0, 0, 7, 2) gives (0, 2, 7).
    return {x + dist * dm::sin(yaw), h, z + dist * dm::cos(yaw)};
}

// An out-of-range character index is clamped to the first or last roster entry, so a bad index
// never reads past ROSTER.
const RosterEntry& rosterOf(const FighterInfo& f) {
    return ROSTER[static_cast<std::size_t>(std::clamp(f.character, 0, int(kRosterSize) - 1))];
}

// Takes the first stage whose id matches and whose caption is non-empty. Otherwise the generic
// caption is used.
std::string arenaCaption(const std::string& arena) {
    for (const StageInfo& s : STAGES)
        if (arena == s.id && s.caption && *s.caption) return s.caption;
    return "THREE-DIMENSIONAL COMBAT";
}

// The radius fits the fighters' floor separation plus a 2.65 margin across the horizontal field.
// For a separation of 8 at 16:9 it is 10.65 / (2·tan 0.29·1.78) ≈ 10.0. Any separation below about
// 4.9 falls back to the 7.1 floor.
Shot defaultShot(const SceneInput& s, const ViewInput& v) {
    const FighterInfo& a = s.fighters[0];
    const FighterInfo& b = s.fighters[1];
    const Vec3 floor = floorMid(s);
    // The look point rises 0.24 per unit of the higher fighter's height.
    const Vec3 mid{floor.x, 1.10 + 0.24 * std::max(a.y, b.y), floor.z};
    const double radius =
        std::max(7.1, (floorDistance(s) + 2.65) / (2 * dm::tan(0.29) * windowAspect(v)));
    Shot shot;
    shot.name = "fight";
    // The eye rises by the same amount as the look point, so a jump lifts the shot without tilting
    // it.
    shot.camera = {orbit(mid.x, mid.z, s.viewYaw, radius, 2.28 + mid.y - 1.1), mid};
    return shot;
}

Shot ritualShot(const SceneInput& s) {
    // Any introFirst other than 1 opens on fighter 0.
    const int first = s.introFirst == 1 ? 1 : 0;
    // Example: introFirst 1 and phase frame 200 give the second half, focus 0, local frame 50.
    // That is before the pull-in, so the distance is 2.25.
    const bool second = s.phaseFrame >= kIntroShotFrames;
    const int focus = second ? 1 - first : first;
    const double local = second ? s.phaseFrame - kIntroShotFrames : s.phaseFrame;
    // Mirrors the sideways offset, so the two fighters are framed from opposite shoulders.
    const double side = focus == 0 ? 1 : -1;
    const FighterInfo& f = s.fighters[focus];
    const double sy = dm::sin(f.yaw), cy = dm::cos(f.yaw);
    const bool early = local < kRitualPullIn;
    const double dist = early ? 2.25 : 1.85;
    Shot shot;
    shot.name = "ritual-" + std::to_string(focus);
    shot.focus = focus;
    shot.camera.at = {f.x, 1.52, f.z};
    // forward (sin yaw, 0, cos yaw) and right (cos yaw, 0, -sin yaw) on the floor plane
    shot.camera.eye = {f.x + sy * dist + cy * side * 0.58, 1.67, f.z + cy * dist - sy * side * 0.58};
    // With a dialogue script the speaker's line is the caption and its source the label.
    if (const DialogueLine* line = dialogueLine(static_cast<int>(s.introLines[static_cast<std::size_t>(focus)]))) {
        // The label is the source uppercased byte by byte. The unsigned-char cast keeps toupper
        // defined for non-ASCII bytes.
        std::string label(line->source);
        for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        shot.captions = Captions{rosterOf(f).shortName, std::move(label),
                                 "\xe2\x80\x9c" + std::string(line->text) + "\xe2\x80\x9d"};
        return shot;
    }
    // Without a dialogue line, fixed captions switch together with the pull-in at local frame 76.
    shot.captions = Captions{rosterOf(f).shortName, early ? "KNUCKLES READY" : "FINAL STRETCH",
                             early ? "The argument starts at striking distance."
                                   : "No walk-in. No wasted motion."};
    return shot;
}

// A fixed 6.2 orbit around the floor midpoint at height 2.05, on the same viewYaw as the fight.
Shot faceoffShot(const SceneInput& s, const ViewInput& v) {
    const Vec3 m = floorMid(s);
    Shot shot;
    shot.name = "faceoff";
    shot.camera = {orbit(m.x, m.z, s.viewYaw, 6.2, 2.05), {m.x, 1.12, m.z}};
    // Casting to long long prints round 2.0 as "2", not as the "2.000000" std::to_string gives for
    // a double.
    shot.captions = Captions{"ROUND " + std::to_string(static_cast<long long>(s.round)), "ZORVANE",
                             arenaCaption(v.arena)};
    return shot;
}

Shot victoryShot(const SceneInput& s) {
    // Any winner other than 1 frames fighter 0.
    const int w = s.winner == 1 ? 1 : 0;
    const FighterInfo& f = s.fighters[w];
    const double pf = s.phaseFrame;
    const bool hero = pf < kHeroFrames;
    // u restarts at 0 for each segment. Phase frame 48 gives u 0.5 in the hero shot, and frame 153
    // gives 0.5 in the wide shot.
    const double u = hero ? clamp(pf / kHeroFrames, 0, 1) : clamp((pf - kHeroFrames) / kWideFrames, 0, 1);
    const double su = smooth(u);
    Shot shot;
    shot.focus = w;
    if (hero) {
        shot.name = "victory-hero-" + std::to_string(w);
        const double az = s.resultYaw + lerp(-0.42, -0.12, su);
        shot.camera = {orbit(f.x, f.z, az, lerp(3.0, 3.3, su), 1.15), {f.x, 1.22, f.z}};
    } else {
        shot.name = "victory-wide-" + std::to_string(w);
        const double az = s.resultYaw + lerp(0.40, 0.05, su);
        shot.camera = {orbit(f.x, f.z, az, lerp(4.3, 3.7, su), 1.85), {f.x, 1.02, f.z}};
    }
    // Same clamp as rosterOf, so the closing line always belongs to the fighter whose name is
    // shown.
    const auto ch = static_cast<std::size_t>(std::clamp(f.character, 0, int(kRosterSize) - 1));
    // A winner with two or more rounds is labelled a match victory.
    shot.captions = Captions{rosterOf(f).shortName, f.rounds >= 2 ? "MATCH VICTORY" : "ROUND VICTORY",
                             CLOSING_LINES[ch].second};
    return shot;
}

}  // namespace

// Matches exactly and case-sensitively.
Phase phaseNamed(std::string_view phase) {
    if (phase == "intro") return Phase::Intro;
    if (phase == "fight") return Phase::Fight;
    if (phase == "ending") return Phase::Ending;
    if (phase == "victory") return Phase::Victory;
    if (phase == "match") return Phase::Match;
    return Phase::Menu;
}

// dt is clamped to [0, 0.05], so a stalled frame advances the drift and zoom by at most 0.05 s.
Camera previewCamera(PreviewState& p, double dt, double windowWidth, double aspect) {
    const double step = clamp(dt, 0, 0.05);
    p.drift += step;
    // Zoom falls 1.1 per second, reaching 0 about 0.91 s after it is reset to 1.
    p.zoom = std::max(0.0, p.zoom - 1.1 * step);
    // A slow sway of ±0.45 rad with a period of 2π/0.11 ≈ 57 s of drift.
    const double a = 0.45 * dm::sin(0.11 * p.drift);
    // Zoom 1 gives radius 10.8 and height 2.15. Zoom 0 settles at 8.6 and 1.8.
    const double r = 8.6 + 2.2 * dm::pow(p.zoom, 1.6);
    const double h = 1.8 + 0.35 * p.zoom;
    // On wide windows the arena's description takes the left: the fighters stand to its right.
    const double ox = windowWidth > 820 ? -0.95 * std::min(1.25, aspect / 1.78) : 0;
    return {{ox + r * dm::sin(a), h, r * dm::cos(a)}, {ox, 1.15 + 0.1 * p.zoom, 0}};
}

// Menu shots are fixed framings, and only the title screen sets home. The intro uses the ritual in
// round 1 and the face-off after it. A victory with a winner of 0 or 1 gets the victory shot; any
// other winner gets the draw, which reuses the fight framing. Fight, Ending and Match use the
// default shot here.
Shot baseShot(const SceneInput& s, const ViewInput& v) {
    switch (s.phase) {
        case Phase::Menu: {
            Shot shot;
            shot.menu = true;
            if (v.screen == Screen::Select) {
                shot.select = true;
                shot.name = "select";
                shot.camera = {{0, 1.55, 6.05}, {0, 0.96, 0}};
            } else {
                shot.home = v.screen == Screen::Title;
                shot.name = "home";
                shot.camera = {{0, 1.53, 5.9}, {0, 1.06, 0}};
            }
            return shot;
        }
        case Phase::Intro:
            return s.round <= 1 ? ritualShot(s) : faceoffShot(s, v);
        case Phase::Victory:
            if (s.winner == 0 || s.winner == 1) return victoryShot(s);
            {
                Shot shot = defaultShot(s, v);
                shot.name = "draw";
                shot.captions = Captions{"NO CONSENSUS", "DRAW", "The question remains open."};
                return shot;
            }
        default:
            return defaultShot(s, v);
    }
}

// Only a change of name counts: within the same shot frame always glides, and a ritual-0 to
// ritual-1 switch cuts.
bool cutsOnChange(std::string_view shot) {
    // Only the face-off and the draw glide in from the previous shot.
    return shot != "faceoff" && shot != "draw";
}

double glideFactor(std::string_view shot, double dt) {
    const double rate = shot == "faceoff" ? 3.7 : 5.5;
    // Exponential smoothing that is independent of frame rate. At dt 1/60 and rate 5.5 the blend
    // is about 0.088 per frame. The 0.001 floor keeps a zero or negative dt from stalling or
    // reversing the glide.
    return 1 - dm::exp(-std::max(dt, 0.001) * rate);
}

Camera fightTarget(const SceneInput& s, const ViewInput& v) {
    const FighterInfo& a = s.fighters[0];
    const FighterInfo& b = s.fighters[1];
    // The separation is floored at 0.5, and a tall canvas is treated as aspect 1.05 or wider so
    // the radius cannot grow without bound.
    const double sep = std::max(0.5, floorDistance(s));
    const double aspect =
        std::max(1.05, v.canvasHeight > 0 ? v.canvasWidth / v.canvasHeight : 16.0 / 9.0);
    const bool touch = v.touchLayout;
    const double fov = touch ? 0.27 : 0.285;
    const double lo = touch ? 7.25 : 6.75, hi = touch ? 10.6 : 9.6;
    const double margin = touch ? 2.95 : 2.65;
    // Desktop example: separation 3 at 16:9 gives 5.65 / (2·tan 0.285·1.78) ≈ 5.4, clamped up to
    // 6.75. The touch layout uses a narrower field and a larger range.
    double radius = clamp((sep + margin) / (2 * dm::tan(fov) * aspect), lo, hi);
    // Fighters spread along z add 0.2 per unit of depth, at most 0.9, so depth separation is not
    // cropped.
    radius += std::min(0.9, 0.20 * std::fabs(a.z - b.z));
    const double maxY = std::max(a.y, b.y);
    const Vec3 m = floorMid(s);
    // Height rises with the airborne fighter and by up to 0.15 as the fighters separate.
    const double h = (touch ? 1.75 : 1.45) + 0.3 * maxY + std::min(0.15, 0.012 * sep);
    return {orbit(m.x, m.z, s.viewYaw, radius, h), {m.x, 1.1 + 0.3 * maxY, m.z}};
}

double fightGlideFactor(bool touchLayout, double dt) {
    // A faster blend than glideFactor: at dt 1/60 it is about 0.135 on desktop.
    return 1 - dm::exp(-std::max(dt, 0.001) * (touchLayout ? 7.6 : 8.7));
}

Camera endingCamera(const SceneInput& s) {
    // t runs from 0 to 1 over 90 phase frames, then holds.
    const double t = clamp(s.phaseFrame / kEndingFrames, 0, 1);
    const FighterInfo& w = s.fighters[s.winner == 1 ? 1 : 0];  // a draw frames the first fighter
    const Vec3 m = floorMid(s);
    // The focus moves 65% of the way from the midpoint to the winner.
    const double fx = lerp(m.x, w.x, 0.65 * t), fz = lerp(m.z, w.z, 0.65 * t);
    // A non-finite resultYaw falls back to the fight's viewYaw.
    const double yaw = std::isfinite(s.resultYaw) ? s.resultYaw : s.viewYaw;
    const double r = lerp(7.0, 5.6, smooth(t));
    return {orbit(fx, fz, yaw, r, lerp(2.30, 2.05, t)), {fx, lerp(1.05, 1.25, t), fz}};
}

Camera replayCamera(const ReplayView& r) {
    const Vec3& L = r.loser;
    const Vec3& W = r.winner;
    const double mx = (L.x + W.x) / 2, mz = (L.z + W.z) / 2;
    // u is the progress through the clip. The span is floored at 1, so an empty clip does not
    // divide by zero.
    const double u = (r.t - r.start) / std::max(1.0, r.end - r.start);
    // Closeness to the hit is 1 at hitAt and falls linearly to 0 at 26 time units away: 13 units
    // gives 0.5. Freezing holds it at 1.
    const double near = r.freezing ? 1 : clamp(1 - std::fabs(r.t - r.hitAt) / 26, 0, 1);
    const double nearS = smooth(near);
    const double axis = dm::atan2(L.z - W.z, L.x - W.x);
    // The view sits about 0.52 rad off the winner-to-loser axis, on the side chosen by side, and
    // sweep swings it further.
    const double yaw = axis + r.side * (kPi / 2 - 1.05 + 2.0 * r.sweep);
    // The camera closes from 4.3 to 2.9 near the hit, and backs out by up to 0.18 in the last 30%
    // of the clip.
    const double rad = lerp(4.3, 2.9, nearS) + 0.6 * std::max(0.0, u - 0.7);
    // The focus is 45% of the way from the midpoint toward the loser. Near the hit it is pulled up
    // to 60% toward the impact point.
    Vec3 focus{lerp(mx, L.x, 0.45), 1.05 + 0.5 * L.y, lerp(mz, L.z, 0.45)};
    if (r.impact) focus = V::lerp(focus, *r.impact, 0.6 * nearS);
    // This uses cos for x and −sin for z, matching atan2(z, x) above rather than orbit's
    // convention. The eye starts low at 0.72 and rises to the focus height near the hit.
    const Vec3 eye{focus.x + rad * dm::cos(yaw), lerp(0.72, focus.y + 0.05, nearS) + 0.5 * std::max(0.0, u - 0.6),
                   focus.z - rad * dm::sin(yaw)};
    return {eye, focus};
}

// Yaw and the target's x and z are left unbounded.
PhotoView clampPhoto(PhotoView p) {
    p.pitch = clamp(p.pitch, kPhotoPitchMin, kPhotoPitchMax);
    p.dist = clamp(p.dist, kPhotoDistMin, kPhotoDistMax);
    p.target.y = clamp(p.target.y, kPhotoTargetMin, kPhotoTargetMax);
    return p;
}

// Inverts photoCamera: yaw is atan2(dx, dz) and pitch is the elevation above the floor plane,
// measured from the same target photoCamera orbits.
PhotoView photoFromEye(const Vec3& e, const Vec3& f0, const Vec3& f1) {
    PhotoView p;
    p.target = {(f0.x + f1.x) / 2, 1.15 + 0.5 * std::max(f0.y, f1.y), (f0.z + f1.z) / 2};
    const double dx = e.x - p.target.x, dy = e.y - p.target.y, dz = e.z - p.target.z;
    p.yaw = dm::atan2(dx, dz);
    p.pitch = dm::atan2(dy, std::sqrt(dx * dx + dz * dz));
    // The opening distance is held to [1.2, 14], inside the wider photo limits that apply later.
    p.dist = clamp(std::sqrt(dx * dx + dy * dy + dz * dz), 1.2, 14);
    return clampPhoto(p);
}

PhotoView panPhoto(PhotoView p, double dx, double dy) {
    // Moves along the view's right vector (cos yaw, 0, −sin yaw), so positive dx pans right on
    // screen.
    p.target.x += dx * dm::cos(p.yaw);
    p.target.z -= dx * dm::sin(p.yaw);
    p.target.y += dy;
    return clampPhoto(p);
}

Camera photoCamera(const PhotoView& p) {
    const double cp = dm::cos(p.pitch);
    // Spherical coordinates around the target: pitch 0 is level, and positive pitch raises the
    // eye.
    Vec3 eye{p.target.x + p.dist * dm::sin(p.yaw) * cp, p.target.y + p.dist * dm::sin(p.pitch),
             p.target.z + p.dist * dm::cos(p.yaw) * cp};
    // The eye is lifted to the floor limit without moving the target, so a low pitch looks up at
    // it instead of going through the floor.
    eye.y = std::max(kPhotoEyeFloor, eye.y);
    return {eye, p.target};
}

Vec3 caveClamp(const Vec3& eye) {
    return {clamp(eye.x, -12.6, 12.6), clamp(eye.y, 0.45, 7.6), clamp(eye.z, -9.6, 21.5)};
}

double impactEnvelope(double u) {
    // Rises over the first 0.12 s. From 0.3 s the second branch fades over 0.55 s, inside
    // kImpactLife.
    return u < 0.12 ? smooth(u / 0.12) : 1 - smooth((u - 0.3) / 0.55);
}

Camera pushIn(const Camera& c, const Vec3& p, double e) {
    // The closer point lies 62% of the way from p to the eye. With the eye 10 from p and e = 1,
    // the eye ends 6.58 from p and the look point moves 45% toward p.
    const Vec3 closer = V::add(p, V::mul(V::sub(c.eye, p), 0.62));
    return {V::lerp(c.eye, closer, 0.9 * e), V::lerp(c.at, p, 0.45 * e)};
}

double impactTimeScale(double u) {
    // Steps run at 0.32 speed for 0.26 s, then ease back to full speed by 0.46 s.
    return u < 0.26 ? 0.32 : lerp(0.32, 1.0, smooth((u - 0.26) / 0.2));
}

bool isHeavy(const HitInfo& h) {
    return (h.counter && h.rank >= 3) || h.launcher || (h.knockdown && h.rank >= 4);
}

bool isPunch(std::string_view kind, std::string_view anim) {
    if (kind == "punch" || kind == "rise" || kind == "rush") return true;
    for (std::string_view a : {"jab", "cross", "hook", "backfist", "body", "uppercut", "palm", "elbow", "shoulder"})
        if (anim == a) return true;
    return false;
}

// Rank is clamped to 1..5. A plain rank-2 punch gives 0.071 and a kick 0.0497. A rank-5 counter
// punch gives 0.1875.
double kickAmplitude(double rank, bool counter, bool punch) {
    const double weight = (counter ? 1.5 : 1.0) * (punch ? 1.0 : 0.7);
    return (0.035 + 0.018 * clamp(rank, 1, 5)) * weight;
}

double kickEnvelope(double u) {
    // A linear 16 ms attack, then a cosine at 22 rad/s damped with a 0.075 s time constant. By
    // kKickLife it is under 2% of its peak.
    if (u < 0.016) return u / 0.016;
    const double v = u - 0.016;
    return dm::exp(-v / 0.075) * dm::cos(22 * v);
}

Camera applyKick(const Camera& c, double dx, double dz, double amplitude, double u) {
    const double e = kickEnvelope(u);
    const Vec3 push{dx * amplitude * e, 0, dz * amplitude * e};
    // The look point moves 55% as far as the eye, so the kick tilts the view along the hit
    // direction.
    Camera out{V::add(c.eye, push), V::add(c.at, V::mul(push, 0.55))};
    // Dollies toward the look point only on positive lobes: 1.8% of the gap at e = 1 and amplitude
    // 0.08.
    const double toward = 0.018 * std::max(0.0, e) * amplitude / 0.08;
    out.eye = V::add(out.eye, V::mul(V::sub(out.at, out.eye), toward));
    return out;
}

Director::Director() : Director(0x5eed5eedcafef00dULL) {}
// A zero seed becomes 1, because xorshift state 0 never leaves 0.
Director::Director(std::uint64_t seed) : random_(seed ? seed : 1) {}

double Director::uniform() {
    // xorshift64*: the shake's own numbers, never the simulation's.
    random_ ^= random_ >> 12;
    random_ ^= random_ << 25;
    random_ ^= random_ >> 27;
    // The top 53 bits of the multiplied state scaled by 2^-53 give a uniform double in [0, 1).
    return static_cast<double>((random_ * 0x2545F4914F6CDD1DULL) >> 11) * 0x1.0p-53;
}

Vec3 Director::jitter(double s, double vertical) {
    const double r1 = uniform(), r2 = uniform(), r3 = uniform();
    // Each axis is centred on 0: x spans s, y spans s·vertical and z spans half of s. Each call
    // consumes three numbers, in order.
    return {(r1 - 0.5) * s, (r2 - 0.5) * s * vertical, (r3 - 0.5) * s * 0.5};
}

DirectorOutput Director::frame(const SceneInput& scene, const ViewInput& view) {
    DirectorOutput out;
    out.preview = view.preview;
    // Pausing removes shake but not the glides.
    const double shake = scene.paused ? 0 : view.shake;

    if (view.preview.open) {
        out.view = previewCamera(out.preview, view.dt, view.windowWidth, windowAspect(view));
        // Dropping the fight camera makes the next fight frame snap. state_ and shot_ keep their
        // values while the preview is open.
        fight_.reset();
    } else {
        Shot shot = baseShot(scene, view);
        // shot_ starts empty, so the first shot cuts, unless it is a face-off or draw, which glide
        // from the initial state_.
        if (shot.name != shot_ && cutsOnChange(shot.name)) {
            state_ = shot.camera;
        } else {
            const double k = glideFactor(shot.name, view.dt);
            state_ = {V::lerp(state_.eye, shot.camera.eye, k), V::lerp(state_.at, shot.camera.at, k)};
        }
        shot_ = shot.name;

        if (scene.phase == Phase::Fight) {
            const Camera target = fightTarget(scene, view);
            if (!fight_) {
                fight_ = target;  // the first fight frame snaps
            } else {
                const double k = fightGlideFactor(view.touchLayout, view.dt);
                fight_ = Camera{V::lerp(fight_->eye, target.eye, k), V::lerp(fight_->at, target.at, k)};
            }
            // During a fight the smoothed fight camera overwrites the glided base camera, so the
            // shot glide above has no effect there.
            state_ = *fight_;
            out.view = {V::add(state_.eye, jitter(shake, 0.65)), state_.at};
        } else {
            fight_.reset();
            if (scene.phase == Phase::Ending) {
                // The ending replaces state_ outright, so leaving it glides from where the ending
                // stopped.
                state_ = endingCamera(scene);  // no glide, no shake
                out.view = state_;
            } else {
                out.view = {V::add(state_.eye, jitter(shake, 1.0)), state_.at};
            }
        }
        // Applied after the shake, so jitter cannot push the eye out of the box. Menu shots are
        // exempt.
        if (view.arena == "cave" && !shot.menu) out.view.eye = caveClamp(out.view.eye);

        out.home = shot.home;
        out.select = shot.select;
        out.menu = shot.menu;
        out.focus = shot.focus;
        out.captions = std::move(shot.captions);
    }

    if (view.replacement) {
        out.view = *view.replacement;
        // Focus and captions from the base shot are kept under a replacement camera.
        out.home = out.select = out.menu = false;
    }

    if (impact_) {
        const double u = std::max(0.0, view.now - impact_->start);
        // An impact ends when its life is over, outside the fight, while paused or during a
        // replay. Otherwise it pushes in on whatever view is current, a replacement included.
        if (u > kImpactLife || scene.phase != Phase::Fight || scene.paused || view.replayRunning)
            impact_.reset();
        else
            out.view = pushIn(out.view, impact_->point, impactEnvelope(u));
    }
    if (kick_) {
        const double u = std::max(0.0, view.now - kick_->start);
        // A kick ends only on expiry or pause, so it can continue outside the fight phase.
        if (u > kKickLife || scene.paused)
            kick_.reset();
        else
            out.view = applyKick(out.view, kick_->dx, kick_->dz, kick_->amplitude, u);
    }

    const Phase p = scene.phase;
    // The preview open over a cinematic phase suppresses the cinematic flag.
    out.cinematic = !view.preview.open && (p == Phase::Intro || p == Phase::Ending || p == Phase::Victory);
    out.copyHidden = p == Phase::Ending;
    out.skipHidden = p == Phase::Ending && scene.phaseFrame < kSkipHiddenFrames;
    // state is the camera before shake, impact and kick, or the last base camera while the preview
    // is open.
    out.state = state_;
    out.shot = shot_;
    return out;
}

void Director::registerImpact(const Vec3& point, double now, bool replayRunning) {
    if (replayRunning) return;
    // The gap is measured from the last accepted impact: after one at 10.0 s, an impact at 10.8 s
    // is dropped and one at 11.2 s starts.
    if (lastImpact_ && now - *lastImpact_ < kImpactGap) return;
    impact_ = Impact{now, point};
    lastImpact_ = now;
}

void Director::hit(const HitInfo& h, double now, bool replayRunning) {
    // A new kick always replaces the running one and restarts its envelope, even during a replay.
    kick_ = Kick{now, h.dx, h.dz, kickAmplitude(h.rank, h.counter, h.punch)};
    if (isHeavy(h)) registerImpact(h.point, now, replayRunning);
}

void Director::wallSplat(const Vec3& point, double now, bool replayRunning) {
    registerImpact(point, now, replayRunning);
}

double Director::timeScale(double now) const {
    // This does not check kImpactLife; impact_ is cleared only by frame.
    return impact_ ? impactTimeScale(std::max(0.0, now - impact_->start)) : 1.0;
}

}  // namespace zorv::camera

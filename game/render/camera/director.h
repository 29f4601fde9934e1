#pragma once
// The camera director: where the renderer's eye is and what it looks at, frame by frame, and
// which cinematic captions are on screen. GL-free; the page feeds it what it reads of the
// displayed game (SceneInput) and of the window (ViewInput) and applies its DirectorOutput.
//
// Each frame runs, in order: the arena-select preview (alone, when open) or the base shot with
// its cut or glide and shake; the fight and ending cameras; the cave clamp; a replacement camera
// (K.O. replay, photo mode); the impact push-in; the punch kick.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "render/math/math.h"

namespace zorv::camera {

struct Camera {
    Vec3 eye, at;
};

enum class Phase { Menu, Intro, Fight, Ending, Victory, Match };
// The phase of a game record's `phase` text; anything unknown counts as the menu.
Phase phaseNamed(std::string_view phase);

struct FighterInfo {
    double x = 0, y = 0, z = 0, yaw = 0;
    double rounds = 0;
    int character = 0;  // roster index
};

// What the director reads of the displayed game (the menu phase when there is none).
struct SceneInput {
    Phase phase = Phase::Menu;
    double phaseFrame = 0;
    double round = 1;
    double introFirst = 0;
    // The pre-fight line each player speaks in the round-one introduction (-1: none).
    std::array<double, 2> introLines{{-1, -1}};
    double winner = 0;  // -1 for a draw
    double resultYaw = 0;
    double viewYaw = 0;
    bool paused = false;
    std::array<FighterInfo, 2> fighters{};
};

enum class Screen { Title, Select, Other };

// The arena select's preview camera: the drift clock and the zoom (1 right after an arena is
// adopted, falling to 0).
struct PreviewState {
    bool open = false;
    double drift = 0;
    double zoom = 1;
};

// What the director reads of the page.
struct ViewInput {
    double dt = 0;
    double now = 0;  // wall clock, seconds
    Screen screen = Screen::Title;
    double windowWidth = 1280, windowHeight = 720;  // CSS pixels
    double canvasWidth = 1280, canvasHeight = 720;
    bool touchLayout = false;
    double shake = 0;   // the effects' screen shake
    std::string arena;  // id of the arena on screen
    PreviewState preview;
    // A camera that replaces every earlier stage (the K.O. replay, photo mode); never clamped.
    std::optional<Camera> replacement;
    bool replayRunning = false;
};

struct Captions {
    std::string name, label, caption;
};

// A shot of the base director: its name, target camera, focused fighter and captions.
struct Shot {
    std::string name;
    Camera camera;
    int focus = -1;
    std::optional<Captions> captions;
    bool home = false, select = false, menu = false;
};

struct DirectorOutput {
    Camera view;   // the renderer's eye and at
    Camera state;  // `cameraState` (no shake, no impact or kick)
    std::string shot;
    bool home = false, select = false, menu = false;
    int focus = -1;
    bool cinematic = false;
    bool copyHidden = false;  // the caption block
    bool skipHidden = false;  // the skip button
    std::optional<Captions> captions;
    PreviewState preview;  // advanced by the preview camera
};

// A blow landing in the live game, as the reactions see it.
struct HitInfo {
    Vec3 point;        // contact point, or the struck fighter's chest
    double dx = 0, dz = 0;  // unit floor direction attacker -> victim
    double rank = 2;
    bool counter = false;
    bool launcher = false;
    bool knockdown = false;
    bool punch = false;
};

// --- The shots and reactions as pure functions ------------------------------------------------

// A. The arena-select preview; advances `preview` by this frame.
Camera previewCamera(PreviewState& preview, double dt, double windowWidth, double aspect);
// B. The base shot for the scene (targets before cut or glide).
Shot baseShot(const SceneInput& scene, const ViewInput& view);
// C. Whether a change to `shot` jumps instead of gliding, and the glide's blend this frame.
bool cutsOnChange(std::string_view shot);
double glideFactor(std::string_view shot, double dt);
// G. The fight camera's target and the knock-out ending's camera.
Camera fightTarget(const SceneInput& scene, const ViewInput& view);
double fightGlideFactor(bool touchLayout, double dt);
Camera endingCamera(const SceneInput& scene);
// Stage 4: the cave's walls keep the eye within this box.
Vec3 caveClamp(const Vec3& eye);
// I. The impact's weight u seconds in, the push-in toward `point`, and the step-rate factor.
double impactEnvelope(double u);
Camera pushIn(const Camera& c, const Vec3& point, double e);
double impactTimeScale(double u);
bool isHeavy(const HitInfo& hit);
// J. Whether a move of this type and animation counts as a punch, the kick's amplitude, its
// weight u seconds in, and the kick applied to a camera.
bool isPunch(std::string_view kind, std::string_view anim);
double kickAmplitude(double rank, bool counter, bool punch);
double kickEnvelope(double u);
Camera applyKick(const Camera& c, double dx, double dz, double amplitude, double u);

// H. The K.O. replay camera, from the recorded frame at the play head.
struct ReplayView {
    Vec3 loser, winner;  // positions (y is the height above the floor)
    double t = 0, start = 0, end = 0, hitAt = 0;
    bool freezing = false;
    double side = 1, sweep = 0;
    std::optional<Vec3> impact;  // contact point of the finishing blow
};
Camera replayCamera(const ReplayView& r);

// Photo mode's free camera: orbit around a target.
struct PhotoView {
    Vec3 target;
    double yaw = 0, pitch = 0, dist = 4;
};
inline constexpr double kPhotoPitchMin = -0.35, kPhotoPitchMax = 1.3;
inline constexpr double kPhotoDistMin = 1, kPhotoDistMax = 16;
inline constexpr double kPhotoTargetMin = 0.1, kPhotoTargetMax = 4;
inline constexpr double kPhotoEyeFloor = 0.12;
// The framing that photo mode opens with: the target between the fighters as drawn, the angles
// and distance of the current eye.
PhotoView photoFromEye(const Vec3& eye, const Vec3& fighter0, const Vec3& fighter1);
// Keeps pitch, distance and target height within their limits.
PhotoView clampPhoto(PhotoView p);
// Pans the target by dx along the view's right and dy vertically.
PhotoView panPhoto(PhotoView p, double dx, double dy);
Camera photoCamera(const PhotoView& p);

// Impacts last this long (wall-clock seconds), and a new one needs this gap after the last.
inline constexpr double kImpactLife = 0.9;
inline constexpr double kImpactGap = 1.1;
inline constexpr double kKickLife = 0.32;

// --- The stateful director --------------------------------------------------------------------

class Director {
public:
    Director();
    explicit Director(std::uint64_t seed);

    DirectorOutput frame(const SceneInput& scene, const ViewInput& view);
    // A blow landed in the live game: always a kick, an impact when heavy.
    void hit(const HitInfo& hit, double now, bool replayRunning);
    // A wall splat in the live game: an impact at `point`.
    void wallSplat(const Vec3& point, double now, bool replayRunning);
    // The frame loop's step-rate factor from the running impact (1 without one).
    double timeScale(double now) const;

    const Camera& state() const { return state_; }
    const std::string& shot() const { return shot_; }
    bool impactRunning() const { return impact_.has_value(); }
    bool kickRunning() const { return kick_.has_value(); }

private:
    struct Impact {
        double start;
        Vec3 point;
    };
    struct Kick {
        double start, dx, dz, amplitude;
    };

    void registerImpact(const Vec3& point, double now, bool replayRunning);
    Vec3 jitter(double strength, double vertical);
    double uniform();

    Camera state_{{0, 2.3, 7}, {0, 1.08, 0}};
    std::string shot_;
    std::optional<Camera> fight_;
    std::optional<Impact> impact_;
    std::optional<double> lastImpact_;
    std::optional<Kick> kick_;
    std::uint64_t random_;
};

}  // namespace zorv::camera

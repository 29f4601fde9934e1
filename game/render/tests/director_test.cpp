// The camera director: shot choice, cuts and glides, the fight and ending cameras, the cave
// clamp and the two reactions to heavy blows.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "modes/story_dialogue.h"
#include "render/camera/closing_lines.h"
#include "render/camera/director.h"
#include "render/camera/game_scene.h"
#include "sim/fight_game.h"

namespace zorv::camera {
namespace {

// One simulation frame at 60 Hz; view() uses it as dt, so the glide factors below are worked for
// dt = 1/60 s.
constexpr double kFrame = 1.0 / 60;

// Compares the three components separately so a failure names the axis, with `what` attached as
// its label.
void expectNear(const Vec3& a, const Vec3& b, const std::string& what, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Two fighters facing each other across x, as a round starts.
SceneInput scene(Phase phase, double phaseFrame = 0) {
    SceneInput s;
    s.phase = phase;
    s.phaseFrame = phaseFrame;
    // Both fighters stand 1.72 from the origin on x, with yaws +pi/2 and -pi/2 so each faces the
    // other; the ritual eye positions below are worked from these numbers.
    s.fighters[0] = {-1.72, 0, 0, kPi / 2, 0, 6};
    s.fighters[1] = {1.72, 0, 0, -kPi / 2, 0, 4};
    return s;
}

ViewInput view(double now = 0) {
    ViewInput v;
    v.dt = kFrame;
    v.now = now;
    // Screen::Other keeps the director off the menu shots, so the scene's phase alone picks the
    // shot.
    v.screen = Screen::Other;
    return v;
}

double horizontalDistance(const Camera& c) {
    // Height is ignored, so for the fight camera this is the orbit radius that the radius cases
    // measure.
    return std::hypot(c.eye.x - c.at.x, c.eye.z - c.at.z);
}

TEST(Director, LeavingTheMenuForTheIntroSnapsToTheFirstRitualShot) {
    FightGame game({}, 7);
    game.enterMenu({{{6, 0}, {4, 0}}});
    Director d;
    ViewInput v = view();
    v.screen = Screen::Select;
    // Thirty frames on the select screen let the director settle on the select shot before the
    // intro begins.
    for (int k = 0; k < 30; ++k) d.frame(sceneOf(&game), v);
    EXPECT_EQ(d.shot(), "select");

    game.start("local");
    ASSERT_EQ(game.phase, "intro");
    for (const double first : {0.0, 1.0}) {
        Director fresh;
        // Each fresh director first settles on the select screen, so the single intro frame that
        // follows is a change of shot. Its eye and target must then equal the ritual shot exactly,
        // which shows it cuts rather than glides.
        for (int k = 0; k < 30; ++k) fresh.frame(sceneOf(&game), v);
        // introFirst picks which fighter opens the ritual: 0 gives ritual-0 and 1 gives ritual-1.
        game.introFirst = first;
        const SceneInput s = sceneOf(&game);
        const DirectorOutput out = fresh.frame(s, view());
        const std::string expected = first == 1 ? "ritual-1" : "ritual-0";
        EXPECT_EQ(out.shot, expected);
        expectNear(out.state.eye, baseShot(s, view()).camera.eye, expected + " eye");
        expectNear(out.state.at, baseShot(s, view()).camera.at, expected + " at");
        EXPECT_TRUE(out.cinematic);
        EXPECT_FALSE(out.menu);
    }
}

TEST(Director, RitualShotsFrameEachFighterFromHisFrontAndSide) {
    const struct {
        double phaseFrame, introFirst;
        const char* shot;
        Vec3 eye;
        const char* label;
    } cases[] = {
        // Player 1 at x -1.72 faces +x: 2.25 ahead, 0.58 to his right (-z).
        {0, 0, "ritual-0", {-1.72 + 2.25, 1.67, -0.58}, "KNUCKLES READY"},
        {76, 0, "ritual-0", {-1.72 + 1.85, 1.67, -0.58}, "FINAL STRETCH"},
        // Player 2 faces -x; his side is -1, which also puts the eye at -z.
        {150, 0, "ritual-1", {1.72 - 2.25, 1.67, -0.58}, "KNUCKLES READY"},
        {10, 1, "ritual-1", {1.72 - 2.25, 1.67, -0.58}, "KNUCKLES READY"},
        {299, 1, "ritual-0", {-1.72 + 1.85, 1.67, -0.58}, "FINAL STRETCH"},
    };
    for (const auto& c : cases) {
        SceneInput s = scene(Phase::Intro, c.phaseFrame);
        s.introFirst = c.introFirst;
        const Shot shot = baseShot(s, view());
        const std::string what = std::string(c.shot) + " at " + std::to_string(c.phaseFrame);
        EXPECT_EQ(shot.name, c.shot) << what;
        expectNear(shot.camera.eye, c.eye, what, 1e-12);
        // ASSERT stops the case before the captions pointer is read if a shot has none.
        ASSERT_TRUE(shot.captions) << what;
        EXPECT_EQ(shot.captions->label, c.label) << what;
        EXPECT_EQ(shot.captions->name, shot.focus == 0 ? "ARISTOTLE" : "PLATO") << what;
    }
}

// With introLines set, the caption is the spoken line in quotation marks, the label is its source
// in capitals, and the name is the focused fighter's.
TEST(Director, ScriptedRitualShotsCaptionTheSpeakersLine) {
    // Player 1 speaks line 3 (Parmenides's second), player 2 the first exchange's reply.
    const int p1Line = 3, p2Line = ownLineTotal() + 1;
    for (const double first : {0.0, 1.0}) {
        SceneInput s = scene(Phase::Intro, 20);
        s.introFirst = first;
        s.introLines = {static_cast<double>(p1Line), static_cast<double>(p2Line)};
        // Frames 20 and 170 are each checked against whichever fighter the shot focuses on, so the
        // expected line is chosen by focus rather than fixed per frame.
        for (const double frame : {20.0, 170.0}) {
            s.phaseFrame = frame;
            const Shot shot = baseShot(s, view());
            ASSERT_TRUE(shot.captions);
            const DialogueLine* line = dialogueLine(shot.focus == 0 ? p1Line : p2Line);
            std::string source(line->source);
            // Casting through unsigned char keeps std::toupper defined for bytes above 127.
            for (char& c : source) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(shot.captions->caption, "\xe2\x80\x9c" + std::string(line->text) + "\xe2\x80\x9d");
            EXPECT_EQ(shot.captions->label, source);
            EXPECT_EQ(shot.captions->name, shot.focus == 0 ? "ARISTOTLE" : "PLATO");
        }
    }
}

TEST(Director, EnteringTheFightSnapsThenGlides) {
    Director d;
    SceneInput s = scene(Phase::Intro, 200);
    // Twenty intro frames at phase frame 200 settle on ritual-1, so the switch to the fight is a
    // change of shot that must land exactly on the fight target.
    for (int k = 0; k < 20; ++k) d.frame(s, view());
    ASSERT_EQ(d.shot(), "ritual-1");

    s.phase = Phase::Fight;
    s.phaseFrame = 0;
    s.viewYaw = 0.3;
    const DirectorOutput first = d.frame(s, view());
    EXPECT_EQ(first.shot, "fight");
    const Camera target = fightTarget(s, view());
    expectNear(first.state.eye, target.eye, "first fight frame");
    // With no shake requested, the shown view equals the target as well as the state.
    expectNear(first.view.eye, target.eye, "no shake");
    expectNear(first.view.at, target.at, "at");
    EXPECT_FALSE(first.cinematic);

    // Later frames glide toward a moved target by 1 - e^(-dt 8.7).
    s.fighters[1].x += 1;
    // Moving player 2 by 1 m shifts the target. One 60 Hz frame of glide uses k = 1 - e^(-0.145) ≈
    // 0.135, so the eye covers about 13.5 % of the way from the old target to the new one.
    const DirectorOutput next = d.frame(s, view());
    const Camera moved = fightTarget(s, view());
    const double k = 1 - std::exp(-kFrame * 8.7);
    expectNear(next.state.eye, V::lerp(target.eye, moved.eye, k), "glide");
}

// On a 16:9 canvas the orbit radius is held between 6.75 and 9.6, or between 7.25 and 10.6 with
// the touch layout. A z spread of 20 adds only 0.9 above the cap.
TEST(Director, FightRadiusFollowsTheGapWithinItsLimits) {
    const struct {
        const char* name;
        double gap, depth;  // fighters' distance along x, and their z difference
        bool touch;
        double radius;
    } cases[] = {
        {"10 m apart on 16:9 is capped", 10, 0, false, 9.6},
        {"touch layout caps wider", 10, 0, true, 10.6},
        {"close fighters keep the minimum", 0.2, 0, false, 6.75},
        {"touch minimum", 0.2, 0, true, 7.25},
        {"depth adds at most 0.9", 10, 20, false, 9.6 + 0.9},
    };
    for (const auto& c : cases) {
        SceneInput s = scene(Phase::Fight);
        // The fighters are placed symmetrically about the origin, so gap and depth are the full
        // separations along x and z.
        s.fighters[0] = {-c.gap / 2, 0, -c.depth / 2, 0, 0, 0};
        s.fighters[1] = {c.gap / 2, 0, c.depth / 2, 0, 0, 0};
        ViewInput v = view();
        v.canvasWidth = 1920;
        v.canvasHeight = 1080;
        v.touchLayout = c.touch;
        EXPECT_NEAR(horizontalDistance(fightTarget(s, v)), c.radius, 1e-12) << c.name;
    }
    // In between the radius follows the fit: (sep + 2.65) / (2 tan 0.285 * aspect).
    SceneInput s = scene(Phase::Fight);
    s.fighters[0].x = -3;
    s.fighters[1].x = 3;
    ViewInput v = view();
    v.canvasWidth = 1920;
    v.canvasHeight = 1080;
    // Worked: a 6 m gap gives 6 + 2.65 = 8.65, and 2 tan 0.285 x 16/9 ≈ 1.042, so the radius is
    // about 8.30, which lies between the two limits.
    EXPECT_NEAR(horizontalDistance(fightTarget(s, v)), 8.65 / (2 * std::tan(0.285) * 16 / 9), 1e-9);
}

TEST(Director, SecondHeavyHitWithinTheGapStartsNothing) {
    Director d;
    HitInfo heavy;
    heavy.point = {0, 1.3, 0};
    // A counter hit at rank 3 counts as heavy; in the table below, rank 2 does not.
    heavy.counter = true;
    heavy.rank = 3;
    heavy.dx = 1;
    SceneInput s = scene(Phase::Fight);
    d.frame(s, view(0));

    // The first heavy hit slows time to 0.32. The scale then rises back, reaching 0.32 + 0.68 x
    // 0.5 = 0.66 at 0.36 s and 1 by 0.5 s.
    d.hit(heavy, 10.0, false);
    EXPECT_DOUBLE_EQ(d.timeScale(10.1), 0.32);
    EXPECT_NEAR(d.timeScale(10.36), 0.32 + 0.68 * 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(d.timeScale(10.5), 1);
    d.frame(s, view(10.5));
    // The impact outlasts the slow-down: it is still running 0.5 s after the hit.
    EXPECT_TRUE(d.impactRunning());

    d.hit(heavy, 10.8, false);  // 0.8 s after the first
    // A heavy hit 0.8 s after the one that started the impact brings no new slow-down.
    EXPECT_DOUBLE_EQ(d.timeScale(10.85), 1);
    EXPECT_DOUBLE_EQ(d.timeScale(11.0), 1);
    d.frame(s, view(10.95));  // the first impact is over, and no second one took its place
    EXPECT_FALSE(d.impactRunning());
    EXPECT_TRUE(d.kickRunning()) << "every hit still kicks";

    d.hit(heavy, 11.15, false);  // 1.15 s after the first registered impact
    // A hit 1.15 s after the first impact falls outside the gap, so the slow-down starts again.
    // The gap therefore ends somewhere between 0.8 and 1.15 s.
    EXPECT_DOUBLE_EQ(d.timeScale(11.2), 0.32);
}

// In the table, a counter hit is heavy at rank 3 but not at rank 2, and a knockdown at rank 4 but
// not at rank 3. A launcher is heavy even at rank 1, and rank 5 with no flag is light.
TEST(Director, WhichBlowsAreHeavy) {
    const struct {
        double rank;
        bool counter, launcher, knockdown, heavy;
    } cases[] = {
        {2, true, false, false, false},  // a counter hit needs rank 3
        {3, true, false, false, true},
        {1, false, true, false, true},   // any launcher
        {3, false, false, true, false},  // a knockdown needs rank 4
        {4, false, false, true, true},
        {5, false, false, false, false},
    };
    for (const auto& c : cases) {
        HitInfo h;
        h.rank = c.rank;
        h.counter = c.counter;
        h.launcher = c.launcher;
        h.knockdown = c.knockdown;
        EXPECT_EQ(isHeavy(h), c.heavy) << c.rank << c.counter << c.launcher << c.knockdown;
    }
    // A light hit still starts the kick but no impact. A heavy hit whose third argument is true,
    // marked as a replay, starts no impact either.
    Director d;
    HitInfo light;
    light.rank = 2;
    d.hit(light, 1, false);
    EXPECT_FALSE(d.impactRunning());
    EXPECT_TRUE(d.kickRunning());
    HitInfo heavy;
    heavy.launcher = true;
    d.hit(heavy, 2, true);  // during a replay
    EXPECT_FALSE(d.impactRunning());
}

TEST(Director, ImpactPushesTowardThePointAndEndsWithTheFight) {
    Director d;
    SceneInput s = scene(Phase::Fight);
    d.frame(s, view(0));
    // A wall splat at 5 s starts an impact toward its point without any HitInfo.
    d.wallSplat({1, 1.2, 0.5}, 5, false);
    const DirectorOutput at = d.frame(s, view(5.2));  // full weight between 0.12 and 0.3 s
    // Weight 1 means the view is the full push toward the splat point, worked from the director's
    // current state.
    const Camera expected = pushIn(d.state(), {1, 1.2, 0.5}, 1);
    expectNear(at.view.eye, expected.eye, "pushed eye");
    expectNear(at.view.at, expected.at, "pushed at");

    // Leaving the fight phase ends the impact at once and returns the time scale to 1, only 0.25 s
    // after the splat.
    s.phase = Phase::Ending;
    d.frame(s, view(5.25));
    EXPECT_FALSE(d.impactRunning());
    EXPECT_DOUBLE_EQ(d.timeScale(5.25), 1);
}

TEST(Director, CaveClampHoldsForTheFightCameraOnly) {
    SceneInput s = scene(Phase::Fight);
    s.fighters[0] = {11, 0, 8, 0, 0, 0};
    s.fighters[1] = {12, 0, 9, 0, 0, 0};
    // The fighters stand near the cave's +x, +z corner and shake 0.6 is on. On each of forty
    // frames the eye must still stay inside x ±12.6, y 0.45..7.6 and z -9.6..21.5.
    s.viewYaw = 0.9;  // looking from beyond the +x, +z corner
    ViewInput v = view();
    v.arena = "cave";
    v.shake = 0.6;
    Director d;
    for (int k = 0; k < 40; ++k) {
        const Vec3 eye = d.frame(s, v).view.eye;
        ASSERT_GE(eye.x, -12.6);
        ASSERT_LE(eye.x, 12.6);
        ASSERT_GE(eye.y, 0.45);
        ASSERT_LE(eye.y, 7.6);
        ASSERT_GE(eye.z, -9.6);
        ASSERT_LE(eye.z, 21.5);
    }
    EXPECT_GT(fightTarget(s, v).eye.x, 12.6) << "the unclamped camera would leave the cave";

    v.arena = "aegean";
    // The aegean arena has no such clamp, so the same scene puts the eye past 12.6.
    EXPECT_GT(Director().frame(s, v).view.eye.x, 12.6);
    v.arena = "cave";
    v.replacement = Camera{{30, 9, -20}, {0, 1, 0}};  // replay and photo cameras are not clamped
    expectNear(Director().frame(s, v).view.eye, {30, 9, -20}, "replacement");
}

TEST(Director, PausedMeansNoShakeAndTheKickEnds) {
    Director d;
    SceneInput s = scene(Phase::Fight);
    ViewInput v = view(0);
    v.shake = 0.5;
    d.frame(s, v);
    HitInfo h;
    // A rank 5 punch with dx 1 starts a kick that, 0.05 s later, has moved the view off the state.
    h.dx = 1;
    h.rank = 5;
    h.punch = true;
    d.hit(h, 0, false);
    v.now = 0.05;
    const DirectorOutput live = d.frame(s, v);
    EXPECT_GT(V::len(V::sub(live.view.eye, live.state.eye)), 0.0);

    s.paused = true;
    v.now = 0.06;
    // Pausing ends the kick and drops the 0.5 shake, so view and state match exactly.
    const DirectorOutput paused = d.frame(s, v);
    EXPECT_FALSE(d.kickRunning());
    EXPECT_EQ(paused.view.eye, paused.state.eye);
    EXPECT_EQ(paused.view.at, paused.state.at);
    s.paused = false;
    v.shake = 0;
    v.now = 0.07;
    // Unpaused with shake 0, view and state still match: the kick that the pause ended is not
    // resumed.
    const DirectorOutput after = d.frame(s, v);
    EXPECT_EQ(after.view.eye, after.state.eye) << "the kick does not come back";
}

TEST(Director, PunchKickShape) {
    // Worked: kickAmplitude(9, false, true) comes to 0.035 + 0.018 x 5 = 0.125, and
    // kickAmplitude(0, true, false) to 0.053 x 1.5 x 0.7 = 0.05565. The envelope rises to 0.5 at 8
    // ms and to 1 at 16 ms, then is below 0 pi/22 s later.
    EXPECT_DOUBLE_EQ(kickAmplitude(9, false, true), 0.035 + 0.018 * 5);
    EXPECT_DOUBLE_EQ(kickAmplitude(0, true, false), (0.035 + 0.018) * 1.5 * 0.7);
    EXPECT_DOUBLE_EQ(kickEnvelope(0.008), 0.5);
    EXPECT_DOUBLE_EQ(kickEnvelope(0.016), 1);
    EXPECT_LT(kickEnvelope(0.016 + kPi / 22), 0) << "it swings back";
    const Camera c{{0, 2, 8}, {0, 1, 0}};
    // Worked: the eye's z of 8 moves to 7.92, and the target moves 0.55 x 0.08 = 0.044 toward -z.
    // The eye then goes 1.8 % of the 7.964 gap toward the target, ending near 7.777.
    const Camera kicked = applyKick(c, 0, -1, 0.08, 0.016);
    // Pushed 0.08 toward -z, at by 0.55 of that, then 1.8 % of the way toward at.
    EXPECT_NEAR(kicked.at.z, -0.044, 1e-12);
    EXPECT_NEAR(kicked.eye.z, 7.92 + (-0.044 - 7.92) * 0.018, 1e-12);
    // isPunch counts a kick type with the elbow animation, and a rush with no animation, but not a
    // roundhouse kick.
    EXPECT_TRUE(isPunch("kick", "elbow"));
    EXPECT_TRUE(isPunch("rush", ""));
    EXPECT_FALSE(isPunch("kick", "roundhouse"));
}

TEST(Director, FaceoffGlidesAndOtherShotsCut) {
    Director d;
    SceneInput s = scene(Phase::Victory, 100);
    s.winner = 0;
    d.frame(s, view());
    const Camera before = d.state();
    s.phase = Phase::Intro;
    s.round = 2;
    s.phaseFrame = 0;
    ViewInput v = view();
    v.arena = "giza";
    // Going from a victory to the next round's intro yields the faceoff shot, which glides. Its k
    // = 1 - e^(-3.7/60) ≈ 0.060 per 60 Hz frame, much slower than the fight's 0.135.
    const DirectorOutput out = d.frame(s, v);
    EXPECT_EQ(out.shot, "faceoff");
    const Camera target = baseShot(s, v).camera;
    const double k = 1 - std::exp(-kFrame * 3.7);
    expectNear(out.state.eye, V::lerp(before.eye, target.eye, k), "faceoff glide");
    ASSERT_TRUE(out.captions);
    EXPECT_EQ(out.captions->name, "ROUND 2");
    // The caption names the arena; with an empty arena name it falls back to a general line.
    EXPECT_EQ(out.captions->caption, "GIZA PLATEAU · UNDER THE PYRAMIDS");
    v.arena = "";
    EXPECT_EQ(baseShot(s, v).captions->caption, "THREE-DIMENSIONAL COMBAT");

    // Each listed shot cuts when it becomes current; the draw shot does not.
    for (const char* shot : {"home", "select", "fight", "ritual-0", "victory-hero-1", "victory-wide-0"})
        EXPECT_TRUE(cutsOnChange(shot)) << shot;
    EXPECT_FALSE(cutsOnChange("draw"));
}

TEST(Director, VictoryShotsAndTheDraw) {
    SceneInput s = scene(Phase::Victory, 0);
    s.winner = 1;
    s.resultYaw = 0.5;
    s.fighters[1].rounds = 2;
    // The hero shot orbits the winner at radius 3 and height 1.15, at angle resultYaw - 0.42 =
    // 0.08. Two rounds won label it a match victory and take its line from CLOSING_LINES[4].
    Shot hero = baseShot(s, view());
    EXPECT_EQ(hero.name, "victory-hero-1");
    EXPECT_EQ(hero.focus, 1);
    expectNear(hero.camera.eye, {1.72 + 3.0 * std::sin(0.5 - 0.42), 1.15, 3.0 * std::cos(0.5 - 0.42)}, "hero");
    EXPECT_EQ(hero.captions->label, "MATCH VICTORY");
    EXPECT_EQ(hero.captions->caption, CLOSING_LINES[4].second);

    // At phase frame 96 + 114 = 210 the shot is the wide one, with radius 3.7, height 1.85 and
    // angle 0.55. One round won labels it a round victory.
    s.phaseFrame = 96 + 114;
    s.fighters[1].rounds = 1;
    Shot wide = baseShot(s, view());
    EXPECT_EQ(wide.name, "victory-wide-1");
    expectNear(wide.camera.eye, {1.72 + 3.7 * std::sin(0.55), 1.85, 3.7 * std::cos(0.55)}, "wide");
    EXPECT_EQ(wide.captions->label, "ROUND VICTORY");

    // A winner of -1 selects the draw shot, with its own name and caption.
    s.winner = -1;
    Shot draw = baseShot(s, view());
    EXPECT_EQ(draw.name, "draw");
    EXPECT_EQ(draw.captions->name, "NO CONSENSUS");
    EXPECT_EQ(draw.captions->caption, "The question remains open.");
}

TEST(Director, EndingMovesTowardTheWinnerWithoutShake) {
    SceneInput s = scene(Phase::Ending, 90);
    s.winner = 1;
    s.resultYaw = 0;
    ViewInput v = view();
    v.shake = 1;
    Director d;
    // At phase frame 90 the ending camera stands over 0.65 of the winner's x (1.72 x 0.65 ≈
    // 1.118). The eye is at height 2.05 and z 5.6, looks at height 1.25, and the shake of 1 is not
    // applied.
    const DirectorOutput out = d.frame(s, v);
    const double fx = 1.72 * 0.65;
    expectNear(out.view.eye, {fx, 2.05, 5.6}, "eye");
    expectNear(out.view.at, {fx, 1.25, 0}, "at");
    // copyHidden is set at frame 90 while skipHidden is not; at frame 20, skipHidden is set too.
    EXPECT_TRUE(out.copyHidden);
    EXPECT_FALSE(out.skipHidden);
    s.phaseFrame = 20;
    EXPECT_TRUE(d.frame(s, v).skipHidden);
}

TEST(Director, ArenaSelectPreviewDriftsAndZoomsIn) {
    Director d;
    SceneInput s;  // menu
    ViewInput v = view();
    v.screen = Screen::Select;
    v.windowWidth = 1780;
    v.windowHeight = 1000;
    v.preview = {true, 0, 1};
    v.dt = 0.2;  // long frames count as 0.05 s
    // The 0.2 s frame is cut to 0.05 s, so drift becomes 0.05 and the zoom falls by 0.055 from 1.
    // The menu, home and select flags all stay off while the preview runs.
    const DirectorOutput out = d.frame(s, v);
    EXPECT_DOUBLE_EQ(out.preview.drift, 0.05);
    EXPECT_DOUBLE_EQ(out.preview.zoom, 1 - 0.055);
    EXPECT_FALSE(out.menu || out.home || out.select);
    // Worked: the orbit angle is 0.45 sin(0.11 x 0.05) and the radius is 8.6 + 2.2 x 0.945^1.6.
    // The eye's height is 1.8 + 0.35 x 0.945, around a centre at x -0.95.
    const double a = 0.45 * std::sin(0.11 * 0.05);
    const double r = 8.6 + 2.2 * std::pow(0.945, 1.6);
    expectNear(out.view.eye, {-0.95 + r * std::sin(a), 1.8 + 0.35 * 0.945, r * std::cos(a)}, "preview eye", 1e-12);
    v.windowWidth = 800;
    v.windowHeight = 450;
    EXPECT_DOUBLE_EQ(d.frame(s, v).view.at.x, 0) << "narrow windows centre the arena";
}

TEST(GameScene, HitsTakeTheBlowFromTheEventOrTheAttackersMove) {
    FightGame game({}, 3);
    game.start("local");
    Fighter& attacker = game.fighters[0];
    attacker.attack.set(Move{});
    attacker.attack->type = "kick";
    attacker.attack->anim = "uppercut";
    attacker.attack->launch = 4.6;
    EventFields e;
    e.type = "hit";
    e.fighter = 1;
    e.attacker = 0;
    e.x = 9;  // not a measured contact: the victim's chest is used
    e.hasX = true;
    // When the event gives no contact, hitOf takes the blow from the attacker's current move. A
    // kick type with the uppercut animation and launch 4.6 gives a launcher that counts as a
    // punch, at rank 2.
    HitInfo h = hitOf(e, game);
    expectNear(h.point, {game.fighters[1].x, 1.2, game.fighters[1].z}, "chest");
    EXPECT_DOUBLE_EQ(h.dx, 1);  // player 1 stands at -x, the victim at +x
    EXPECT_TRUE(h.launcher);
    EXPECT_TRUE(h.punch);
    EXPECT_DOUBLE_EQ(h.rank, 2);

    // A measured contact uses the event's own point, with y and z left at 0 here. The event's
    // kind, animation and direction replace those of the move.
    e.contact = true;
    e.kind = "kick";
    e.anim = "roundhouse";
    e.dx = 0;
    e.dz = -1;
    e.hasDirection = true;
    h = hitOf(e, game);
    expectNear(h.point, {9, 0, 0}, "contact");
    EXPECT_FALSE(h.punch);
    EXPECT_DOUBLE_EQ(h.dz, -1);

    EventFields splat;
    splat.type = "wallSplat";
    splat.fighter = 1;
    // splatPointOf uses the named fighter's position at height 1.2 unless the event carries x. In
    // that case x and z come from the event and the height stays 1.2.
    expectNear(splatPointOf(splat, game), {game.fighters[1].x, 1.2, game.fighters[1].z}, "splatted fighter");
    splat.hasX = true;
    splat.x = 2;
    splat.z = 3;
    expectNear(splatPointOf(splat, game), {2, 1.2, 3}, "no height given");
}

}  // namespace
}  // namespace zorv::camera

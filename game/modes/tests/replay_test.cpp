// The K.O. replay: recorder, starting rules, the play head, skipping, new rounds, the drawn
// frame, and the replay and photo cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modes/replay.h"
#include "sim/geometry.h"
#include "sim/state.h"
#include "support/native/alloc_count.h"

namespace zorv::replay {
namespace {

// A displayed game wired as the page wires it: events noted as raised, steps recorded, the
// ending held by the replay. Re-emitted events are logged.
struct Rig {
    Replay replay{7};
    FightGame game;
    std::vector<std::pair<std::string, bool>> replayed;

    // Set to count only the recorder's own work (notes and snapshots), not the game's step.
    bool measure = false;

    Rig() : game([this](const GameEvent& e) {
                     testing::setCounting(measure);
                     replay.onEvent(e);
                     testing::setCounting(false);
                 }, 11) {
        game.endingHold = &replay;
        replay.setEventOut(
            [](void* self, const GameEvent& e, bool sound) {
                static_cast<Rig*>(self)->replayed.emplace_back(e.type(), sound);
            },
            this);
    }
    void step() {
        game.step();
        replay.afterStep(game);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // A fight that has run `n` recorded steps, then ends by knock-out (or on time) right now,
    // with a landed blow noted at the step before.
    void fightThenKo(int n, bool timeout = false, double loser = 1, bool draw = false) {
        game.cinematics = false;
        game.start("local");
        steps(n);
        GameEvent hit("hit");
        hit.number("x", 0.4).number("y", 2.6).number("z", -0.2).number("fighter", loser).number("attacker", 1 - loser);
        replay.onEvent(hit);
        game.fighters[static_cast<int>(loser)].hp = draw ? game.fighters[1 - static_cast<int>(loser)].hp : 0;
        if (draw) {
            game.fighters[0].hp = 0;
            game.fighters[1].hp = 0;
        }
        if (timeout) game.timer = 0;
        game.finishRound();
    }
    // Runs the ending until the replay starts (phase frame 94); false when it never does.
    bool toReplay() {
        for (int i = 0; i < 120 && game.phase == "ending"; ++i) {
            step();
            if (replay.active()) return true;
        }
        return false;
    }
};

TEST(ReplayRecorder, RingOf260ShiftsIndicesAndDropsOldNotes) {
    Recorder rec;
    FightGame game;
    game.cinematics = false;
    game.start("local");
    for (int i = 0; i < 250; ++i) {
        if (i == 5) rec.note(GameEvent("step").number("fighter", 0));
        if (i == 200) rec.note(GameEvent("hit").number("x", 1).text("element", "fire"));
        if (i == 210) rec.note(GameEvent("ko").number("winner", 0).flag("timeout", false));
        if (i == 211) rec.note(GameEvent("attack").number("fighter", 0));  // not a kept type
        game.visualFrame = i;
        rec.record(game);
    }
    ASSERT_EQ(rec.length(), 250u);
    EXPECT_EQ(rec.koAt(), 209);
    ASSERT_EQ(rec.eventCount(), 3u);
    EXPECT_EQ(rec.eventIndex(0), 5);
    EXPECT_EQ(rec.eventIndex(1), 200);
    EXPECT_STREQ(rec.eventAt(1).event().find("element")->text, "fire");
    for (int i = 250; i < 270; ++i) {
        game.visualFrame = i;
        rec.record(game);
    }
    // Ten dropped: the step note (index 5) fell below 0, the rest shifted by ten.
    EXPECT_EQ(rec.length(), Recorder::kCapacity);
    EXPECT_EQ(rec.at(0).visualFrame, 10);
    EXPECT_EQ(rec.at(259).visualFrame, 269);
    EXPECT_EQ(rec.koAt(), 199);
    ASSERT_EQ(rec.eventCount(), 2u);
    EXPECT_STREQ(rec.eventAt(0).type, "hit");
    EXPECT_EQ(rec.eventIndex(0), 190);
    EXPECT_EQ(rec.eventIndex(1), 200);
    rec.clear();
    EXPECT_EQ(rec.length(), 0u);
    EXPECT_EQ(rec.eventCount(), 0u);
    EXPECT_EQ(rec.koAt(), -1);
}

TEST(ReplayStart, RefusalsAndWindows) {
    struct Case {
        const char* name;
        int steps;
        bool timeout, training, disabled, draw;
        StartResult result;
        double start, end, loser;
    };
    // koAt = steps - 1 (the last snapshot before the knock-out); the ending adds 93 more, all
    // within the 260 held.
    const Case cases[] = {
        {"eight steps in", 8, false, false, false, false, StartResult::NoKnockout, 0, 0, 0},
        {"time-out", 150, true, false, false, false, StartResult::Timeout, 0, 0, 0},
        {"training", 150, false, true, false, false, StartResult::Training, 0, 0, 0},
        {"disabled", 150, false, false, true, false, StartResult::Disabled, 0, 0, 0},
        {"clamped 60 before, 40 after", 150, false, false, false, false, StartResult::Started, 89, 189, 1},
        {"early knock-out from 0", 30, false, false, false, false, StartResult::Started, 0, 69, 1},
        {"double knock-out shows player 1", 150, false, false, false, true, StartResult::Started, 89, 189, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.replay.enabled = !c.disabled;
        r.game.cinematics = false;
        r.game.start(c.training ? "training" : "local");
        r.steps(c.steps);
        r.replay.onEvent(GameEvent("hit").number("x", 0.4).number("y", 2.6).number("fighter", 1));
        if (c.draw) r.game.fighters[0].hp = r.game.fighters[1].hp = 0;
        else r.game.fighters[1].hp = 0;
        if (c.timeout) r.game.timer = 0;
        r.game.finishRound();
        for (int i = 0; i < 93; ++i) r.step();  // phase frame 93: not yet
        EXPECT_FALSE(r.replay.active());
        r.step();
        EXPECT_EQ(r.replay.tryStart(r.game), r.replay.active() ? StartResult::Playing : c.result);
        if (c.result != StartResult::Started) {
            EXPECT_FALSE(r.replay.active());
            r.step();
            EXPECT_EQ(r.game.phase, "victory");  // the ending goes on unheld
            continue;
        }
        ASSERT_TRUE(r.replay.active());
        const Active& a = *r.replay.active();
        EXPECT_EQ(a.start, c.start);
        EXPECT_EQ(a.end, c.end);
        EXPECT_EQ(a.loser, c.loser);
        EXPECT_EQ(std::fabs(a.side), 1);
        // The finishing blow: noted at index koAt + 1, so hitAt = koAt; its height clamped.
        EXPECT_EQ(a.hitAt, c.steps - 1);
        ASSERT_TRUE(a.imp.has_value());
        EXPECT_EQ(a.imp->x, 0.4);
        EXPECT_EQ(a.imp->y, 1.9);
        EXPECT_EQ(a.imp->z, 0);
        EXPECT_EQ(r.game.phaseFrame, 94);
    }
}

TEST(ReplayStart, TooShortAroundTheKnockout) {
    // Knock-out at koAt 19 with only ten ending steps recorded: start 0, end 29.
    Rig r;
    r.fightThenKo(20);
    for (int i = 0; i < 10; ++i) r.step();
    EXPECT_EQ(r.replay.tryStart(r.game), StartResult::TooShort);
}

TEST(ReplayPlay, PlayHeadFreezeAndLength) {
    // 100 fight steps (koAt 99, the blow noted at 100, so hitAt 99) and 93 ending steps before
    // the start at phase frame 94: start 39, end 139. The head moves 0.6 per step while at
    // least 22 from the blow (64 steps to 77.4), 0.38 while at least 9 (34 steps to 90.32),
    // 0.22 (40 steps to 99.12): the freeze starts on step 138 with t = 100 and holds 50 steps;
    // then 37 steps to 108.14, 34 to 121.06 and 30 to 139.06, where it ends.
    Rig r;
    r.fightThenKo(100);
    ASSERT_TRUE(r.toReplay());
    const Active a0 = *r.replay.active();
    ASSERT_EQ(a0.start, 39);
    ASSERT_EQ(a0.end, 139);
    ASSERT_EQ(a0.hitAt, 99);
    int steps = 0, freezeAt = -1, frozenSteps = 0;
    r.replayed.clear();
    while (r.replay.active() && steps < 1000) {
        const bool wasFreezing = r.replay.active()->freeze > 0;
        r.step();
        ++steps;
        if (wasFreezing) ++frozenSteps;
        if (!r.replay.active()) break;
        const Active& a = *r.replay.active();
        EXPECT_EQ(r.game.phaseFrame, 94);
        if (a.freeze == Replay::kFreezeSteps && !wasFreezing) {
            freezeAt = steps;
            EXPECT_EQ(a.t, 100);
        }
    }
    EXPECT_EQ(freezeAt, 138);
    EXPECT_EQ(frozenSteps, 50);
    EXPECT_EQ(steps, 138 + 50 + 37 + 34 + 30);
    // Resumed at phase frame 95: the victory follows on the same step.
    EXPECT_EQ(r.game.phase, "victory");
    // The blow was re-emitted once, with its sound; footsteps and the K.O. without.
    int hits = 0;
    for (const auto& [type, sound] : r.replayed) {
        if (type == "hit") ++hits;
        EXPECT_EQ(sound, type == "hit" || type == "land" || type == "block");
    }
    EXPECT_EQ(hits, 1);
}

TEST(ReplayPlay, SkipDuringFreezeAndNewRound) {
    Rig r;
    r.fightThenKo(100);
    ASSERT_TRUE(r.toReplay());
    while (r.replay.active() && r.replay.active()->freeze == 0) r.step();
    ASSERT_TRUE(r.replay.active());
    EXPECT_TRUE(r.replay.skip(r.game));
    EXPECT_FALSE(r.replay.active());
    EXPECT_EQ(r.game.phaseFrame, 95);
    const Cues cues = r.replay.takeCues();
    EXPECT_TRUE(cues.freezeEnded);
    EXPECT_TRUE(cues.ended);
    r.step();
    EXPECT_EQ(r.game.phase, "victory");
    EXPECT_FALSE(r.replay.skip(r.game));  // nothing playing: the skip is the game's own

    // A new round ends a running replay without resuming and forgets the recording.
    Rig s;
    s.fightThenKo(100);
    ASSERT_TRUE(s.toReplay());
    s.game.round += 1;
    s.game.newRound();
    EXPECT_FALSE(s.replay.active());
    EXPECT_EQ(s.replay.recorder.length(), 0u);
    EXPECT_EQ(s.replay.recorder.koAt(), -1);
    EXPECT_EQ(s.game.phaseFrame, 0);
}

TEST(ReplayDraw, InterpolatedFrameAndSwap) {
    Rig r;
    r.fightThenKo(100);
    ASSERT_TRUE(r.toReplay());
    Recorder& rec = r.replay.recorder;
    // Doctor two neighbouring snapshots: same state and attack, yaw across the seam.
    auto& A = const_cast<Snapshot&>(rec.at(50));
    auto& B = const_cast<Snapshot&>(rec.at(51));
    A.fighters[0].state = B.fighters[0].state = "walk";
    A.fighters[0].x = 1.0;
    B.fighters[0].x = 1.5;
    A.fighters[0].z = 0;
    B.fighters[0].z = 3;  // too far apart: not blended
    A.fighters[0].yaw = kPi - 0.1;
    B.fighters[0].yaw = -kPi + 0.1;
    A.visualFrame = 10;
    B.visualFrame = 12;
    A.viewYaw = 0.3;
    B.viewYaw = 0.5;
    A.fighters[1].state = "idle";
    B.fighters[1].state = "walk";
    A.fighters[1].x = 2;
    B.fighters[1].x = 2.5;
    Frame f;
    r.replay.frameAt(50.5, f);
    EXPECT_DOUBLE_EQ(f.fighters[0].x, 1.25);
    EXPECT_EQ(f.fighters[0].z, 0);
    EXPECT_NEAR(std::fabs(f.fighters[0].yaw), kPi, 1e-12);
    EXPECT_DOUBLE_EQ(f.visualFrame, 11);
    EXPECT_EQ(f.viewYaw, 0.3);
    EXPECT_EQ(f.fighters[1].x, 2);  // a change of state shows A as it is

    // The swap exchanges only what drawing reads; swapping back leaves the live game exactly as
    // it was, down to its input histories.
    const std::string live = zorv::saveState(r.game);
    {
        FrameSwap swap(r.game, f);
        EXPECT_EQ(r.game.phase, "fight");
        EXPECT_DOUBLE_EQ(r.game.fighters[0].x, 1.25);
        EXPECT_EQ(r.game.viewYaw, 0.3);
    }
    EXPECT_EQ(zorv::saveState(r.game), live);
}

TEST(ReplayRecorder, ASnapshotCarriesWhatDrawingReads) {
    Rig r;
    r.game.cinematics = false;
    r.game.start("local");
    InputRecord p1;
    p1.add(Action::rp);
    r.game.fighters[0].x = -0.5;
    r.game.fighters[1].x = 0.5;
    r.game.step(p1, InputRecord{});
    r.steps(3);  // mid-punch
    const Fighter& live = r.game.fighters[0];
    ASSERT_TRUE(live.attack);
    const Fighter& shot = r.replay.recorder.at(r.replay.recorder.length() - 1).fighters[0];
    EXPECT_EQ(shot.state, live.state);
    EXPECT_EQ(shot.stateTime, live.stateTime);
    ASSERT_TRUE(shot.attack);
    EXPECT_EQ(shot.attack->key, live.attack->key);
    EXPECT_EQ(shot.attack->anim, live.attack->anim);
    EXPECT_EQ(shot.attack->recovery, live.attack->recovery);
    EXPECT_EQ(shot.attackFrame, live.attackFrame);
    EXPECT_EQ(shot.x, live.x);
    EXPECT_EQ(shot.yaw, live.yaw);
    EXPECT_EQ(shot.hp, live.hp);
}

TEST(ReplayRecorder, RecordingAFullRingDoesNotAllocate) {
    Rig r;
    r.game.cinematics = false;
    r.game.start("cpu");
    InputRecord p1;
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // The script of the step allocation test, whose steps touch no heap once warm.
            p1.x = (i / 40) % 3 - 1.0;
            p1.y = (i % 90) < 20 ? -1 : 0;
            p1.z = (i % 70) < 10 ? 1 : 0;
            p1.actions.clear();
            if (i % 13 == 0) p1.add(Action::rp);
            r.game.step(p1, InputRecord{});
            testing::setCounting(r.measure);
            r.replay.afterStep(r.game);
            testing::setCounting(false);
        }
    };
    run(700);  // past 260: every slot of the ring has been filled once
    ASSERT_EQ(r.game.phase, "fight");
    ASSERT_EQ(r.replay.recorder.length(), Recorder::kCapacity);
    testing::resetAllocationCount();
    r.measure = true;
    run(600);
    r.measure = false;
    EXPECT_EQ(testing::allocationsCounted(), 0);
    EXPECT_GT(r.replay.recorder.eventCount(), 0u);
}

TEST(ReplayCamera, ReplayAndPhotoFormulas) {
    camera::ReplayView v;
    v.loser = {1, 0, 0};
    v.winner = {-1, 0, 0};
    v.start = 0;
    v.end = 100;
    v.hitAt = 60;
    v.side = 1;
    // Far from the blow: low and wide, 4.3 from the focus, square to the fighters' axis.
    v.t = 0;
    camera::Camera c = camera::replayCamera(v);
    EXPECT_NEAR(c.at.x, 0.45, 1e-12);
    EXPECT_NEAR(c.at.y, 1.05, 1e-12);
    EXPECT_NEAR(c.eye.y, 0.72, 1e-12);
    const double yaw = 0 + (kPi / 2 - 1.05);
    EXPECT_NEAR(c.eye.x, 0.45 + 4.3 * std::cos(yaw), 1e-9);
    EXPECT_NEAR(c.eye.z, -4.3 * std::sin(yaw), 1e-9);
    // In the freeze: 2.9 away, at the focus height, pulled 0.6 toward the contact point.
    v.freezing = true;
    v.t = 61;
    v.impact = Vec3{1, 1.5, 0};
    c = camera::replayCamera(v);
    EXPECT_NEAR(c.at.y, 1.05 + 0.6 * 0.45, 1e-12);
    EXPECT_NEAR(c.eye.y, c.at.y + 0.05 + 0.5 * 0.01, 1e-12);  // u = 0.61 lifts it a little
    EXPECT_NEAR(std::hypot(c.eye.x - c.at.x, c.eye.z - c.at.z), 2.9, 1e-9);
    // Late in the replay the camera backs off and rises.
    v.freezing = false;
    v.impact.reset();
    v.t = 100;
    c = camera::replayCamera(v);
    EXPECT_NEAR(std::hypot(c.eye.x - c.at.x, c.eye.z - c.at.z), 4.3 + 0.6 * 0.3, 1e-9);
    EXPECT_NEAR(c.eye.y, 0.72 + 0.5 * 0.4, 1e-9);

    // Photo: entering frames the fighters' midpoint; limits hold; the eye never goes under 0.12.
    camera::PhotoView p = camera::photoFromEye({0, 1.15, 30}, {-1, 0, 0}, {1, 0, 0});
    EXPECT_NEAR(p.target.y, 1.15, 1e-12);
    EXPECT_NEAR(p.yaw, 0, 1e-12);
    EXPECT_NEAR(p.pitch, 0, 1e-12);
    EXPECT_EQ(p.dist, 14);
    p.pitch = -2;
    p.dist = 40;
    p.target.y = 9;
    p = camera::clampPhoto(p);
    EXPECT_EQ(p.pitch, -0.35);
    EXPECT_EQ(p.dist, 16);
    EXPECT_EQ(p.target.y, 4);
    p.target.y = 0.1;
    p.dist = 16;
    EXPECT_EQ(camera::photoCamera(p).eye.y, 0.12);
    p.pitch = 0.5;
    p.target.y = 1;
    p.dist = 2;
    c = camera::photoCamera(p);
    EXPECT_NEAR(c.eye.y, 1 + 2 * std::sin(0.5), 1e-12);
    EXPECT_NEAR(c.eye.z, 2 * std::cos(0.5), 1e-12);
    p.yaw = kPi / 2;
    const camera::PhotoView q = camera::panPhoto(p, 1, 0.5);
    EXPECT_NEAR(q.target.x, p.target.x, 1e-12);  // right of a view from +x is -z
    EXPECT_NEAR(q.target.z, p.target.z - 1, 1e-12);
    EXPECT_NEAR(q.target.y, 1.5, 1e-12);
}

}  // namespace
}  // namespace zorv::replay

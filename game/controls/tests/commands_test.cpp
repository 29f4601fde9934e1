// Command interpretation: input sequences, frame by frame, against the commands, buffer and
// moves they must yield.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "controls/commands.h"
#include "sim/fight_game.h"
#include "sim/state.h"

namespace zorv {
namespace {

// One frame of input for fighter 0 (facing +1, so screen right is forward): an optional keypad
// direction (1 down-back, 2 down, 3 down-forward, 4 back, 5 neutral, 6 forward) followed by
// action names, e.g. "3", "6+rp", "lp", "2+bothP".
InputRecord frameInput(std::string_view token) {
    InputRecord in;
    std::size_t at = 0;
    if (!token.empty() && token[0] >= '1' && token[0] <= '6') {
        const int d = token[0] - '0';
        in.x = (d - 1) % 3 - 1;
        in.y = d <= 3 ? -1 : 0;
        at = token.size() > 1 ? 2 : 1;
    }
    while (at < token.size()) {
        std::size_t plus = token.find('+', at);
        if (plus == std::string_view::npos) plus = token.size();
        const int code = actionCode(token.substr(at, plus - at));
        EXPECT_GE(code, 0) << token;
        if (code >= 0) in.actions.push_back(code);
        at = plus + 1;
    }
    return in;
}

// A local match in its fight phase whose interpretation is driven one frame at a time, so
// that what the step would do with the buffer afterwards does not interfere.
struct Bench {
    std::vector<std::string> events;
    FightGame game{[this](const GameEvent& e) { events.push_back(e.type()); }, 7};

    explicit Bench(const char* mode = "local") {
        game.cinematics = false;
        game.start(mode);
        events.clear();
    }
    Fighter& f() { return game.fighters[0]; }
    void feed(const InputRecord& in, int index = 0) {
        game.frame += 1;
        queueInput(game, game.fighters[index], in);
    }
    void play(std::initializer_list<const char*> frames) {
        for (const char* t : frames) feed(frameInput(t));
    }
    void idle(int frames) {
        for (int i = 0; i < frames; ++i) feed(InputRecord{});
    }
    // Notation of every command queued so far, oldest first.
    std::vector<std::string> pressed() {
        std::vector<std::string> out;
        for (const ButtonEntry& b : f().buttonHistory) out.push_back(b.code);
        return out;
    }
    std::vector<std::string> queue() {
        std::vector<std::string> out;
        for (const Command& c : f().commandQueue) out.push_back(c.key);
        return out;
    }
    std::string buffer() { return f().buffer ? f().buffer->key : std::string("none"); }
    int count(std::string_view type) const {
        int n = 0;
        for (const std::string& e : events) n += e == type;
        return n;
    }
};

using Keys = std::vector<std::string>;

TEST(Commands, DirectionsAndMotionsGiveMoveKeys) {
    struct Case {
        std::vector<const char*> frames;
        const char* key;
    };
    const Case cases[] = {
        {{"lp"}, "lp"},
        {{"rp"}, "rp"},
        {{"4+rp"}, "rp"},
        {{"6+rp"}, "f2"},
        {{"6+lp"}, "lp"},
        {{"6+lk"}, "f3"},
        {{"6+rk"}, "f4"},
        {{"3+lk"}, "lk"},
        {{"2+lp"}, "df1"},
        {{"2+rp"}, "df2"},
        {{"1+rp"}, "df2"},
        {{"2+bothP"}, "df2"},
        {{"bothP"}, "special"},
        {{"2+lk"}, "lk"},
        {{"6+bothK"}, "bothK"},
        {{"throw"}, "throw"},
        {{"2+throwR"}, "throwR"},
        {{"rise"}, "rise"},
        {{"super"}, "super"},
        // Quarter circle, dragon punch and double quarter circle, with either punch.
        {{"2", "3", "6", "lp"}, "special"},
        {{"2", "3", "6+rp"}, "special"},
        {{"6", "2", "3", "rp"}, "rise"},
        {{"6", "2", "3+lp"}, "rise"},
        {{"2", "3", "6", "2", "3", "6", "lp"}, "super"},
        // Other directions between the motion's steps do not break it.
        {{"2", "1", "2", "3", "5", "6", "lp"}, "special"},
        // A motion without its middle step is no motion.
        {{"2", "6", "lp"}, "lp"},
        {{"2", "6+rp"}, "f2"},
        // Kicks never read motions.
        {{"2", "3", "6+lk"}, "f3"},
    };
    for (const Case& c : cases) {
        Bench b;
        for (const char* t : c.frames) b.feed(frameInput(t));
        std::string trace;
        for (const char* t : c.frames) trace += std::string(t) + " ";
        EXPECT_EQ(b.buffer(), c.key) << trace;
    }
}

TEST(Commands, MotionWindows) {
    struct Case {
        std::vector<const char*> motion;  // one direction per frame, then neutral
        int age;  // frames from the motion's first direction to the button
        const char* key;
    };
    const Case cases[] = {
        {{"2", "3", "6"}, 23, "special"},
        {{"2", "3", "6"}, 24, "lp"},
        {{"6", "2", "3"}, 23, "rise"},
        {{"6", "2", "3"}, 24, "lp"},
        {{"2", "3", "6", "2", "3", "6"}, 49, "super"},
        {{"2", "3", "6", "2", "3", "6"}, 50, "lp"},
        // Too slow for the double motion, but its second half is a quarter circle.
        {{"2", "3", "6", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5",
          "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "2", "3", "6"},
         52, "special"},
    };
    for (const Case& c : cases) {
        Bench b;
        for (const char* t : c.motion) b.feed(frameInput(t));
        b.idle(c.age - static_cast<int>(c.motion.size()));
        b.play({"lp"});
        EXPECT_EQ(b.buffer(), c.key) << c.motion.size() << " directions, age " << c.age;
    }
}

TEST(Commands, ReleasedForwardIsLentToALateButton) {
    struct Case {
        const char* mode;
        const char* held;  // the direction let go before the press
        int age;           // frames since the release when the button comes
        const char* button;
        const char* key;
    };
    const Case cases[] = {
        {"local", "6", 1, "rp", "f2"},
        {"local", "6", 2, "rp", "f2"},
        {"local", "6", 3, "rp", "f2"},
        {"local", "6", 4, "rp", "rp"},
        {"local", "6", 2, "lk", "f3"},
        {"local", "3", 2, "lp", "df1"},
        {"local", "3", 2, "bothP", "df2"},
        {"local", "4", 2, "rp", "rp"},
    };
    for (const Case& c : cases) {
        Bench b(c.mode);
        b.play({c.held, c.held});
        b.idle(c.age);  // the first neutral frame is the release
        const std::string press = c.button;
        b.feed(frameInput(press));
        EXPECT_EQ(b.buffer(), c.key) << c.held << " age " << c.age << " " << c.button;
        // The lent direction served the command only: the fighter is not left walking on it.
        EXPECT_EQ(b.f().input.x, 0);
        EXPECT_EQ(b.f().input.y, 0);
    }
}

TEST(Commands, LentDirectionIsForwardForTheDashRuleButNeverForTheCpu) {
    Bench b;
    b.play({"6", "5", "5+rp"});  // tap forward, let go, press 2 a frame later: a second tap
    EXPECT_EQ(b.buffer(), "f2");
    EXPECT_EQ(b.count("dash"), 1);
    EXPECT_EQ(b.f().dash, 9);

    // The CPU's records carry its mark: they mean exactly what they say.
    Bench cpu("cpu");
    Fighter& p2 = cpu.game.fighters[1];  // facing -1: screen left is forward
    InputRecord forward;
    forward.x = -1;
    forward.ai = true;
    InputRecord neutral;
    neutral.ai = true;
    InputRecord rp = frameInput("rp");
    rp.ai = true;
    cpu.feed(forward, 1);
    cpu.feed(neutral, 1);
    cpu.feed(rp, 1);
    ASSERT_TRUE(p2.buffer);
    EXPECT_EQ(p2.buffer->key, "rp");
}

TEST(Commands, LateChords) {
    struct Case {
        int gap;           // frames between the first press and its partner
        double attackAge;  // the first press's move has run this many frames (0: none runs)
        const char* first;
        const char* second;
        Keys pressed;
        bool cancelled;
    };
    const Case cases[] = {
        {1, 1, "lp", "rp", {"1", "1+2"}, true},
        {3, 3, "lp", "rp", {"1", "1+2"}, true},
        {3, 4, "lk", "rk", {"3", "3+4"}, true},
        {3, 5, "lp", "lk", {"1", "1+3"}, false},   // too late to replace the move, still a chord
        {4, 4, "lp", "rp", {"1", "2"}, false},     // too late for a chord
        {2, 2, "rp", "rk", {"2", "2+4"}, true},
        {2, 2, "lp", "lp", {"1", "1"}, false},     // no pair
        {2, 2, "lk", "rp", {"3", "2"}, false},     // no pair
    };
    for (const Case& c : cases) {
        Bench b;
        b.play({c.first});
        Fighter& f = b.f();
        if (c.attackAge > 0) {  // the step started the first press's move
            f.buffer.present = false;
            f.attack.present = true;
            f.attack->key = c.first;
            f.attackFrame = c.attackAge;
            f.state = "attack";
        }
        b.idle(c.gap - 1);
        b.play({c.second});
        EXPECT_EQ(b.pressed(), c.pressed) << c.first << "+" << c.second << " gap " << c.gap;
        EXPECT_EQ(!f.attack && f.state == "idle" && f.chordUpgraded, c.cancelled)
            << c.first << "+" << c.second << " gap " << c.gap << " age " << c.attackAge;
    }
}

TEST(Commands, LateChordReplacesAWaitingPressAndUpgradesOnlyOnce) {
    Bench b;
    Fighter& f = b.f();
    f.state = "stun";  // nothing starts; the buffer waits
    b.play({"lp", "rp"});
    EXPECT_EQ(b.buffer(), "special");
    EXPECT_EQ(b.queue(), Keys{});

    // bothP then bothK a frame later is the super chord; a move started from the first
    // chord was itself an upgrade, so it is not replaced a second time.
    Bench c;
    Fighter& g = c.f();
    c.play({"lp"});
    g.buffer.present = false;
    g.attack.present = true;
    g.attack->key = "lp";
    g.attackFrame = 1;
    g.state = "attack";
    c.play({"rp"});
    ASSERT_TRUE(g.chordUpgraded);
    g.buffer.present = false;
    g.attack.present = true;  // the chord's move started
    g.attack->key = "special";
    g.attackFrame = 1;
    g.state = "attack";
    c.play({"bothK"});
    EXPECT_EQ(c.pressed(), (Keys{"1", "1+2", "SUPER"}));
    EXPECT_TRUE(g.attack);
    EXPECT_EQ(g.attack->key, "special");
}

TEST(Commands, PrioritiesAndQueueLimit) {
    Bench b;
    b.f().state = "stun";
    b.play({"lp", "rk", "throw"});
    // The throw displaces the waiting jab, which goes back to the front of the queue.
    EXPECT_EQ(b.buffer(), "throw");
    EXPECT_EQ(b.queue(), (Keys{"lp", "rk"}));
    EXPECT_EQ(b.f().buffer->priority, 2);
    b.play({"super"});  // a priority-2 buffer is not displaced: the super waits at the front
    EXPECT_EQ(b.buffer(), "throw");
    EXPECT_EQ(b.queue(), (Keys{"super", "lp", "rk"}));

    // Consecutive presses here never pair up into chords.
    Bench q;
    q.f().state = "stun";
    q.play({"lp", "rk", "2+lp", "bothK", "lk", "rp", "2+rp", "lk"});
    EXPECT_EQ(q.buffer(), "lp");
    // Six wait behind the buffer; the last kick found the queue full and was left out, though
    // the training display shows the press.
    EXPECT_EQ(q.queue(), (Keys{"rk", "df1", "bothK", "lk", "rp", "df2"}));
    EXPECT_EQ(q.pressed().back(), "3");
    q.play({"throwR"});
    EXPECT_EQ(q.buffer(), "throwR");
    EXPECT_EQ(q.queue(), (Keys{"lp", "rk", "df1", "bothK", "lk", "rp"}));
    // The training display keeps the last 18 presses.
    q.play({"lp", "rk", "lp", "rk", "lp", "rk", "lp", "rk", "lp", "rk"});
    EXPECT_EQ(q.pressed().size(), 18u);
    EXPECT_EQ(q.pressed().back(), "4");
}

TEST(Commands, RepeatedCommandNeedsTwoFrames) {
    struct Case {
        std::vector<const char*> frames;
        Keys pressed;
    };
    const Case cases[] = {
        {{"lp", "lp"}, {"1"}},
        {{"lp", "5", "lp"}, {"1", "1"}},
        {{"lp", "rp"}, {"1", "1+2"}},  // different command (a late chord)
        {{"lk", "6+lk"}, {"3", "f+3"}},
        {{"throw", "throw"}, {"1+3"}},
    };
    for (const Case& c : cases) {
        Bench b;
        b.f().state = "stun";
        for (const char* t : c.frames) b.feed(frameInput(t));
        EXPECT_EQ(b.pressed(), c.pressed) << c.frames.size();
    }
}

TEST(Commands, QueuedCommandsExpire) {
    for (bool touch : {false, true}) {
        Bench b;
        b.game.touchBuffer = touch;
        const double life = touch ? 22 : 18;
        b.f().state = "stun";
        b.play({"lp"});
        const double queuedAt = b.game.frame;
        EXPECT_EQ(b.f().buffer->expires, queuedAt + life);
        b.play({"rk"});
        // The waiting kick is dropped from the queue's front once its last frame has passed.
        b.idle(static_cast<int>(life));  // up to the kick's last frame
        EXPECT_EQ(b.queue(), Keys{"rk"}) << touch;
        b.idle(1);
        EXPECT_EQ(b.queue(), Keys{}) << touch;
    }
}

// Full steps: the command must start within its life or never.
TEST(Commands, BufferedMoveStartsWithinItsLifeOnly) {
    struct Case {
        bool touch;
        int freeAfter;  // frames after the press at which the fighter can act again
        bool hitstop;
        bool starts;
    };
    const Case cases[] = {
        {false, 18, false, true}, {false, 19, false, false},
        {true, 22, false, true},  {true, 23, false, false},
        {false, 19, true, false},  // hit-stop frames count too
    };
    for (const Case& c : cases) {
        FightGame game([](const GameEvent&) {}, 3);
        game.cinematics = false;
        game.start("local");
        game.touchBuffer = c.touch;
        Fighter& f = game.fighters[0];
        auto hold = [&] {
            f.state = "stun";
            f.duration = 999;
            f.stateTime = 0;
        };
        hold();
        game.step(frameInput("lp"));
        if (c.hitstop) game.hitstop = 6;
        for (int i = 1; i < c.freeAfter; ++i) {
            hold();
            game.step();
        }
        f.state = "idle";
        f.stateTime = 0;
        game.step();
        EXPECT_EQ(f.attack && f.attack->key == "lp", c.starts)
            << "touch " << c.touch << " after " << c.freeAfter << " hitstop " << c.hitstop;
    }
}

TEST(Commands, DoubleTapsDash) {
    struct Case {
        std::vector<const char*> frames;
        int dashes;
        double dashDir;
    };
    const Case cases[] = {
        {{"6", "5", "6"}, 1, 1},
        {{"4", "5", "4"}, 1, -1},
        {{"6", "5", "6", "5", "6"}, 1, 1},  // the tap that dashed is forgotten
        {{"6", "5", "6", "5", "6", "5", "6"}, 2, 1},
        {{"6", "5", "4"}, 0, 0},
        {{"6", "2", "6"}, 0, 0},              // from a crouch it is no tap
        {{"3", "5", "6", "5", "6"}, 1, 1},
    };
    for (const Case& c : cases) {
        Bench b;
        for (const char* t : c.frames) b.feed(frameInput(t));
        EXPECT_EQ(b.count("dash"), c.dashes) << c.frames.size();
        if (c.dashes) EXPECT_EQ(b.f().dashDir, c.dashDir);
    }
    // The two taps at most 13 frames apart.
    for (int gap : {13, 14}) {
        Bench b;
        b.play({"6"});
        b.idle(gap - 1);
        b.play({"6"});
        EXPECT_EQ(b.count("dash"), gap <= 13 ? 1 : 0) << gap;
    }
    // A fighter that cannot act or is airborne taps nothing.
    Bench busy;
    busy.f().state = "stun";
    busy.play({"6", "5", "6"});
    Bench air;
    air.f().y = 0.5;
    air.play({"6", "5", "6"});
    EXPECT_EQ(busy.count("dash") + air.count("dash"), 0);
}

TEST(Commands, SidestepJumpAndGuardEdges) {
    Bench b;
    Fighter& f = b.f();
    InputRecord step;
    step.z = 1;
    b.feed(step);
    b.feed(step);  // held: one sidestep
    EXPECT_EQ(b.count("sidestep"), 1);
    EXPECT_EQ(f.stepBurst, 9);
    b.idle(1);
    step.z = -0.5;
    b.feed(step);
    EXPECT_EQ(b.count("sidestep"), 2);
    EXPECT_EQ(b.game.stats.sidesteps, 2);
    b.idle(1);
    f.state = "stun";
    b.feed(step);
    EXPECT_EQ(b.count("sidestep"), 2);

    Bench j;
    InputRecord jump;
    jump.jump = true;
    j.feed(jump);
    EXPECT_EQ(j.f().jumpUntil, j.game.frame + 12);
    const double requested = j.f().jumpUntil;
    j.feed(jump);  // still held: no new request
    EXPECT_EQ(j.f().jumpUntil, requested);

    Bench g;
    Fighter& d = g.f();
    InputRecord guard;
    guard.guard = true;
    g.idle(2);
    g.feed(guard);
    const double pressedAt = g.game.frame;
    g.feed(guard);
    EXPECT_EQ(d.guardStart, pressedAt);
    EXPECT_EQ(d.guardHeldUntil, g.game.frame + 4);
    g.idle(3);
    EXPECT_EQ(d.guardHeldUntil, pressedAt + 5);  // the grace counts from the last held frame
    g.play({"4"});  // holding back guards too
    EXPECT_EQ(d.guardStart, g.game.frame);
    InputRecord backStep = frameInput("4");
    backStep.z = 1;  // ... unless stepping
    g.idle(1);
    g.feed(backStep);
    EXPECT_EQ(d.guardStart, g.game.frame - 2);
}

TEST(Commands, ThrowBreakInsideTheWindow) {
    struct Case {
        const char* press;
        double windowLeft;  // frames until the window closes (negative: closed)
        bool breaks;
    };
    const Case cases[] = {
        {"lp", 5, true}, {"rp", 0, true}, {"bothP", 5, true}, {"throw", 5, true},
        {"throwR", 5, true}, {"lk", 5, false}, {"bothK", 5, false}, {"lp", -1, false},
    };
    for (const Case& c : cases) {
        Bench b;
        Fighter& victim = b.f();
        b.game.grapple.present = true;
        b.game.grapple->attacker = 1;
        b.game.grapple->victim = 0;
        b.game.fighters[1].state = "throwing";
        b.game.fighters[1].grappleRole = "attacker";
        victim.grappleRole = "victim";
        victim.state = "grabbed";
        victim.throwWindow.present = true;
        victim.throwWindow->until = b.game.frame + 1 + c.windowLeft;
        b.feed(frameInput(c.press));
        EXPECT_EQ(b.count("tech"), c.breaks ? 1 : 0) << c.press << " " << c.windowLeft;
        EXPECT_EQ(victim.buttonHistory.empty(), c.breaks) << c.press << " " << c.windowLeft;
    }
}

// Through the real step: the buffered command becomes the move.
TEST(Commands, StepsStartTheInterpretedMove) {
    struct Case {
        const char* mode;
        std::vector<const char*> frames;
        const char* move;
    };
    const Case cases[] = {
        {"local", {"lp"}, "lp"},
        {"local", {"rk"}, "rk"},
        {"local", {"6+rp"}, "f2"},
        {"local", {"2+lp"}, "df1"},
        {"local", {"6", "5", "5+rp"}, "f2"},
        {"training", {"2", "3", "6+lp"}, "special"},  // a special costs the full meter
        {"local", {"6", "2", "3+rp"}, "rise"},
    };
    for (const Case& c : cases) {
        FightGame game([](const GameEvent&) {}, 5);
        game.cinematics = false;
        game.start(c.mode);
        for (const char* t : c.frames) game.step(frameInput(t));
        const Fighter& f = game.fighters[0];
        ASSERT_TRUE(f.attack) << c.move;
        EXPECT_EQ(f.attack->key, c.move);
    }
}

TEST(Commands, InterpretationStateCarriesOverToACopy) {
    FightGame a([](const GameEvent&) {}, 9);
    a.cinematics = false;
    a.start("local");
    a.touchBuffer = true;
    const char* opening[] = {"6", "5", "2", "3", "lp", "rp", "5", "6"};
    for (const char* t : opening) a.step(frameInput(t));
    FightGame b([](const GameEvent&) {}, 9);
    adoptState(b, saveState(a));
    EXPECT_TRUE(b.touchBuffer);
    const char* rest[] = {"5", "6+rk", "5", "4", "5", "4", "lk", "2", "2+rp", "5", "5", "5"};
    for (const char* t : rest) {
        a.step(frameInput(t));
        b.step(frameInput(t));
        ASSERT_EQ(stateChecksum(a), stateChecksum(b)) << t;
    }
}

}  // namespace
}  // namespace zorv

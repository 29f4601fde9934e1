// Headless play-strength figures of the CPU opponent (not a test: prints figures).
//
//   cpu_tournament [matches]     levels against each other over seeded matches (default 240 per
//                                pairing): fighters rotated, sides swapped, open and walled stages
//   cpu_tournament --habits [steps]
//                                the game's CPU at each level against scripted habitual players
//                                in sparring, with the figure each habit should move early and
//                                late in the session
//
// The game's own CPU plays fighter II (and learns); fighter I is driven by the same decision with
// a mind the tool keeps in the game's state (game.cpu.minds[0]) at its own level.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/cpu.h"
#include "sim/fight_game.h"
#include "sim/moves.h"
#include "sim/roster.h"
#include "sim/stages.h"

using namespace zorv;

namespace {

constexpr const char* kStages[] = {"aegean", "ephesus", "giza", "cave", "aegean", "ephesus"};

bool onFloor(const Fighter& f) { return !(f.y > 0); }

struct MatchResult {
    int winner = -1;  // fighter index, -1 for a draw or an unfinished match
    double steps = 0;
};

// Plays one cpu-mode match without rendering. Fighter 0 is steered by cpu::decide at level0 with
// the mind kept in g.cpu.minds[0]; fighter 1 is played by the game's CPU at g.difficulty = level1.
// c0 and c1 are character indices.
MatchResult playMatch(int level0, int level1, double c0, double c1, const char* stage,
                      std::uint32_t seed) {
    FightGame g(FightGame::EventSink{}, seed);
    g.cinematics = false;
    g.stage = stage;
    g.difficulty = level1;
    // The second value of each pair is 1 for fighter 1 only when both pick the same character,
    // else 0.
    g.start("cpu", MatchSelection{{{c0, 0}, {c1, c0 == c1 ? 1.0 : 0.0}}});
    MatchResult r;
    // Stops on the "match" phase or after 40000 steps. Outside the "fight" phase fighter 0 gets an
    // empty record, so round transitions run on.
    for (int s = 0; s < 40000 && g.phase != "match"; ++s) {
        InputRecord in;
        if (g.phase == "fight") in = cpu::decide(g, g.fighters[0], g.fighters[1], g.cpu.minds[0], level0);
        g.step(in);
        r.steps += 1;
    }
    // A win needs two rounds while the other side has fewer; both or neither at two leaves -1.
    if (g.fighters[0].rounds >= 2 && g.fighters[1].rounds < 2) r.winner = 0;
    if (g.fighters[1].rounds >= 2 && g.fighters[0].rounds < 2) r.winner = 1;
    return r;
}

void tournament(int matches) {
    struct Pairing {
        int strong, weak;
    };
    const Pairing pairings[] = {{2, 0}, {1, 0}, {2, 1}};
    for (const Pairing& p : pairings) {
        int wins = 0, losses = 0, draws = 0, openWins = 0, openGames = 0, wallWins = 0, wallGames = 0;
        double steps = 0;
        for (int k = 0; k < matches; ++k) {
            // Characters rotate over 12: k = 0 gives 0 against 3, k = 1 gives 1 against 8, and k =
            // 12 gives 0 against 4. The k / 12 term shifts the weak side once per full rotation of
            // the strong one.
            const double strongChar = k % 12;
            const double weakChar = (k * 5 + 3 + k / 12) % 12;
            // Sides alternate with k's parity while the stage changes every two matches, so each
            // stage sees the strong level once on each side. The seed depends only on k, so every
            // pairing replays the same seeds.
            const bool strongFirst = k % 2 == 0;
            const char* stage = kStages[(k / 2) % 6];
            const std::uint32_t seed = 1000u + static_cast<std::uint32_t>(k);
            const MatchResult r = strongFirst
                ? playMatch(p.strong, p.weak, strongChar, weakChar, stage, seed)
                : playMatch(p.weak, p.strong, weakChar, strongChar, stage, seed);
            const int strongIndex = strongFirst ? 0 : 1;
            const bool open = wallsOf(stage) == nullptr;
            steps += r.steps;
            if (r.winner < 0) ++draws;
            else if (r.winner == strongIndex) ++wins;
            else ++losses;
            (open ? openGames : wallGames) += 1;
            if (r.winner == strongIndex) (open ? openWins : wallWins) += 1;
        }
        // Wins are a share of all matches, draws included. std::max(1, ...) keeps the open and
        // walled shares defined when a small match count gives no games of one kind.
        std::printf("%-6s vs %-6s  %d matches: won %d (%.1f %%), lost %d, drawn/unfinished %d;"
                    " open %.1f %% of %d, walled %.1f %% of %d; %.0f steps per match\n",
                    cpu::LEVEL_NAMES[p.strong], cpu::LEVEL_NAMES[p.weak], matches, wins,
                    100.0 * wins / matches, losses, draws, 100.0 * openWins / std::max(1, openGames),
                    openGames, 100.0 * wallWins / std::max(1, wallGames), wallGames,
                    steps / matches);
        std::fflush(stdout);
    }
}

// ----- habit runs -------------------------------------------------------------------------------

struct Window {
    // share() is NaN for an empty window, which habits() takes as a reason to leave the session
    // out.
    double a = 0, b = 0;  // numerator, denominator
    void add(bool hit) { a += hit; b += 1; }
    double share() const { return b > 0 ? a / b : NAN; }
};

// The player's slow high: the slowest standing normal of `character` with a high level (so
// that every level's reaction delay can still see it coming).
std::string slowHigh(double character) {
    // Keeps the first normal with the largest start among high ones, since the comparison is
    // strict. The key stays empty when the character has no high normal.
    std::string key;
    double start = 0;
    for (const NamedMove& r : moveRecords(character))
        if (isNormalKey(r.id) && r.move.level == "high" && r.move.start > start) {
            key = r.id;
            start = r.move.start;
        }
    return key;
}

double distanceOf(const FightGame& g) {
    const double dx = g.fighters[1].x - g.fighters[0].x, dz = g.fighters[1].z - g.fighters[0].z;
    return std::sqrt(dx * dx + dz * dz);
}

enum class Habit { StandBlock, RepeatHigh, MashAfterBlock, TechRoll };
const char* habitName(Habit h) {
    switch (h) {
        case Habit::StandBlock: return "always blocks standing   (share of lows among CPU moves)";
        case Habit::RepeatHigh: return "repeats one slow high    (share of those highs ducked)";
        case Habit::MashAfterBlock: return "presses after each block (share of those presses that hit the CPU)";
        case Habit::TechRoll: return "always tech-rolls        (CPU attacks in the get-up window per knockdown)";
    }
    return "";
}

// One training session: player character 5, scripted with the habit, against the game's CPU
// (character 4) at `level` with trainingCPU on. out[0] gets the early figure and out[1] the late
// one.
void habitRun(Habit habit, int level, int totalSteps, std::uint32_t seed, double out[2]) {
    const double playerChar = 5;  // Socrates
    const double cpuChar = 4;     // Plato
    FightGame g(FightGame::EventSink{}, seed);
    g.cinematics = false;
    g.difficulty = level;
    g.start("training", MatchSelection{{{playerChar, 0}, {cpuChar, 1}}});
    g.trainingCPU = true;
    const std::string high = slowHigh(playerChar);
    Window win[2];
    // Seeded with the current id so that an attack already under way at the start is not counted
    // as new.
    double lastCpuAtk = g.fighters[1].atkId;
    double lastPlayerAtk = 0;
    std::string prevPlayerState = "idle";
    bool mashPending = false;
    double mashId = -1;
    bool mashCounted = true;
    double knockdowns[2] = {0, 0}, oki[2] = {0, 0};
    bool wasDown = false;
    const int quarter = totalSteps / 4;
    // With the default 14400 steps, part is 0 for steps 0 to 1199, 1 for steps 10800 to 14399, and
    // -1 between, where nothing is counted.
    for (int s = 0; s < totalSteps; ++s) {
        // Early: the first twelfth of the session (the habit barely shown yet); late: the last
        // quarter.
        const int part = s < totalSteps / 12 ? 0 : (s >= totalSteps - quarter ? 1 : -1);
        Fighter& p = g.fighters[0];
        Fighter& c = g.fighters[1];
        InputRecord in;
        const bool free = FightGame::canControl(p);
        switch (habit) {
            case Habit::StandBlock:
                in.guard = true;
                if (distanceOf(g) > 2.5) in = InputRecord{}, in.x = p.facing;
                break;
            case Habit::RepeatHigh:
                // The high goes out only on steps that are multiples of 45 and find the player
                // free; a step that misses waits for the next multiple.
                if (distanceOf(g) > 1.3) in.x = p.facing;
                else if (free && s % 45 == 0) in.actions.push_back(actionCode(high));
                else in.guard = true;
                break;
            case Habit::MashAfterBlock:
                in.guard = true;
                // prevPlayerState holds the state seen before the previous step, so this fires on
                // the first step whose state is no longer guard. The press then waits until the
                // player is free.
                if (prevPlayerState == "guard" && p.state != "guard") mashPending = true;
                if (mashPending && free) {
                    in = InputRecord{};
                    in.add(Action::lp);
                    mashPending = false;
                }
                if (distanceOf(g) > 2.5) in = InputRecord{}, in.x = p.facing;
                break;
            case Habit::TechRoll:
                // While knocked down and airborne the player presses lp on every step. Otherwise
                // it closes to 1.6 and presses rp on every 30th step when free.
                if (p.state == "down" && p.y > 0) in.add(Action::lp);
                else if (distanceOf(g) > 1.6) in.x = p.facing;
                else if (free && s % 30 == 0) in.add(Action::rp);
                break;
        }
        prevPlayerState = p.state;
        g.step(in);

        // Figures.
        if (c.atkId != lastCpuAtk) {
            // A change of the CPU's atkId after the step marks a new CPU attack. StandBlock scores
            // whether that attack is low, and TechRoll counts it if the player is in getup.
            lastCpuAtk = c.atkId;
            if (habit == Habit::StandBlock && part >= 0 && c.attack) win[part].add(c.attack->level == "low");
            if (habit == Habit::TechRoll && part >= 0 && p.state == "getup") oki[part] += 1;
        }
        // Each of the player's highs thrown within reach counts once, on its last active frame:
        // ducked when it has not hit and the CPU crouches under it.
        if (habit == Habit::RepeatHigh && p.attack && p.attack->key == high &&
            p.attackFrame == p.attack->start + p.attack->active - 1 && part >= 0 &&
            distanceOf(g) < (p.attack->reach > 0 ? p.attack->reach : 1) + 0.6)
            win[part].add(!p.attackHit && c.crouch);
        // Every new player attack opens a trial. A trial that has not hit by the time the next
        // attack begins is scored as a miss; one that hits is scored by whether the CPU is then in
        // stun or down. A trial still open at the end is never scored.
        if (habit == Habit::MashAfterBlock) {
            if (p.atkId != lastPlayerAtk) {
                if (!mashCounted && part >= 0) win[part].add(false);
                lastPlayerAtk = p.atkId;
                mashId = p.atkId;
                mashCounted = false;
            }
            if (!mashCounted && p.atkId == mashId && p.attackHit && part >= 0) {
                win[part].add(c.state == "stun" || c.state == "down");
                mashCounted = true;
            }
        }
        const bool down = p.state == "down";
        if (down && !wasDown && part >= 0) knockdowns[part] += 1;
        wasDown = down;
    }
    // TechRoll reports CPU attacks in getup per knockdown, NaN when a part saw no knockdown; the
    // other habits report their window's share.
    for (int i = 0; i < 2; ++i)
        out[i] = habit == Habit::TechRoll ? (knockdowns[i] > 0 ? oki[i] / knockdowns[i] : NAN) : win[i].share();
}

void habits(int steps) {
    for (Habit h : {Habit::StandBlock, Habit::RepeatHigh, Habit::MashAfterBlock, Habit::TechRoll}) {
        std::printf("%s\n", habitName(h));
        for (int level = 0; level < 3; ++level) {
            // Three sessions per level, averaged.
            double early = 0, late = 0;
            int n = 0;
            // Seeds 501 to 503. A session with either figure NaN is left out entirely, so there
            // may be fewer than three sessions, and zero sessions prints NaN.
            for (std::uint32_t seed = 1; seed <= 3; ++seed) {
                double out[2];
                habitRun(h, level, steps, 500u + seed, out);
                if (std::isnan(out[0]) || std::isnan(out[1])) continue;
                early += out[0];
                late += out[1];
                ++n;
            }
            std::printf("  %-6s early %.3f  late %.3f  (sessions %d)\n", cpu::LEVEL_NAMES[level],
                        n ? early / n : NAN, n ? late / n : NAN, n);
        }
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // --habits takes an optional step count (default 14400). Otherwise the first argument is the
    // match count (default 240), and anything atoi reads as below 1, a non-number included, prints
    // the usage and exits with 2.
    if (argc >= 2 && std::strcmp(argv[1], "--habits") == 0) {
        habits(argc >= 3 ? std::atoi(argv[2]) : 14400);
        return 0;
    }
    const int matches = argc >= 2 ? std::atoi(argv[1]) : 240;
    if (matches < 1) {
        std::fprintf(stderr, "usage: cpu_tournament [matches] | --habits [steps]\n");
        return 2;
    }
    tournament(matches);
    return 0;
}

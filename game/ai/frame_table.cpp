/*
 * Builds and caches each roster character's frame table by running every tabled move in a
 * throwaway sandbox game and reading the measurement it produces. buildInto walks FRAME_KEYS,
 * fills each entry from the character's move, then measureEntry asks measure for a block run and a
 * hit run, each trying MEASURE_DISTANCES through simOnce until the result fits. frameTable keeps
 * one table per character for the process's life; the functions at the end pick punishers and
 * format advantage cells.
 */
#include "ai/frame_table.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "sim/fight_game.h"
#include "sim/geometry.h"
#include "sim/hit_test.h"
#include "sim/moves.h"
#include "sim/roster.h"

namespace zorv {

namespace {

constexpr double kSocrates = 5;
constexpr double kAristotle = 6;
constexpr std::uint32_t kSandboxSeed = 11;

struct Notation {
    const char* key;
    const char* input;
};
constexpr Notation NOTATIONS[] = {
    {"lp", "1"}, {"rp", "2"}, {"lk", "3"}, {"rk", "4"}, {"df1", "d/f+1"}, {"df2", "d/f+2"},
    {"f2", "f+2"}, {"f3", "f+3"}, {"f4", "f+4"}, {"bothK", "3+4"}, {"special", "1+2"},
    {"rise", "d+1+2"}, {"throw", "1+3"}, {"throwR", "2+4"}, {"super", "SUPER"},
    {"d1", "d+1"}, {"d2", "d+2"}, {"d3", "d+3"}, {"d4", "d+4"}};

constexpr const char* PUNISHERS[] = {"lp", "rp", "df1", "df2", "f2", "lk", "f3", "rk", "f4", "d1", "d2"};

// Only whole numbers from 0 to kRosterSize - 1 pass; for 2.5 or -1 the callers below return empty
// results.
bool isRosterIndex(double c) {
    return c >= 0 && c < static_cast<double>(kRosterSize) && c == std::floor(c);
}

// Halves round upward: 2.5 gives 3 and -2.5 gives -2.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

// The label without its notation: everything after the first "·", trimmed.
std::string moveName(const std::string& label) {
    static const std::string dot = "\xC2\xB7";
    // With no dot the whole label is kept; only spaces are trimmed, and a name of nothing but
    // spaces becomes empty.
    const std::size_t at = label.find(dot);
    std::string name = at == std::string::npos ? label : label.substr(at + dot.size());
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

// Both fighters at rest, `distance` apart on the x axis and facing each other.
void place(FightGame& g, double distance) {
    for (int i = 0; i < 2; ++i) {
        Fighter& f = g.fighters[i];
        const double side = i == 0 ? -1.0 : 1.0;
        // For distance 2, fighter 0 stands at x = -1 facing +x and fighter 1 at x = 1 facing -x.
        f.x = side * distance / 2;
        f.y = 0;
        f.z = 0;
        f.vx = f.vy = f.vz = 0;
        f.yaw = -side * kPi / 2;
        f.attackYaw = f.yaw;
        f.facing = -side;
        f.state = "idle";
        f.stateTime = 0;
        f.crouch = false;
    }
}

bool acceptable(const FrameMeasurement& m, bool block) {
    // A measurement counts only with att 0 and a result that fits the run: a guarded run may not
    // end in HIT, an unguarded one not in BLOCK.
    if (m.att != 0) return false;
    return block ? m.result != "HIT" : m.result != "BLOCK";
}

// Tables per character; `building` guards against a request made while one is being built.
struct TableCache {
    std::array<std::optional<FrameTable>, kRosterSize> tables;
    std::array<bool, kRosterSize> building{};
};

TableCache& cache() {
    static TableCache c;
    return c;
}

void fillEntry(FrameEntry& e, std::string_view key, const Move& m, double character) {
    e.key = key;
    e.input = notationOf(key);
    e.label = moveName(m.label);
    e.level = m.level;
    e.startup = m.start;
    e.damage = roundHalfUp(m.damage);
    e.reach = m.reach;
    e.advance = m.advance;
    e.homing = m.homing;
    e.sig = isSignatureMove(m);
    e.track = e.sig ? "" : trackLabel(m);
    const char* bounce = groundBounceKey(character);
    e.bounce = bounce && key == bounce;
    e.down = m.down;
    e.launch = m.launch;
    e.rank = m.rank;
    e.type = m.type;
}

// Fills block/hit from the runs; the startup of the move as it ran replaces the built one.
void measureEntry(FrameEntry& e, double character) {
    // Signature, projectile and throw entries keep block and hit unset; a move that cannot start
    // in the sandbox also keeps its built startup.
    if (e.sig || e.type == "projectile" || e.type == "throw") return;
    const SandboxRun onBlock = measure(character, e.key, true);
    if (!onBlock.started) return;
    e.startup = onBlock.move.start;
    if (onBlock.measurement) {
        e.block = onBlock.measurement->adv;
        e.blockTag = onBlock.measurement->tag;
    }
    const SandboxRun onHit = measure(character, e.key, false);
    if (onHit.measurement) {
        e.hit = onHit.measurement->adv;
        e.hitTag = onHit.measurement->tag;
    }
}

void buildInto(FrameTable& table, double character) {
    Fighter probe = newFighter(0, character, 0);
    Move move;
    for (const char* key : FRAME_KEYS) {
        // Crouch is set per key so d1-d4 build the crouching variant of their standing button.
        probe.crouch = crouchingKey(key);
        // Keys the character has no move for are skipped, so entries follow FRAME_KEYS order with
        // gaps.
        if (!makeMove(standingKeyOf(key), probe, move)) continue;
        FrameEntry e;
        fillEntry(e, key, move, character);
        measureEntry(e, character);
        table.entries.push_back(std::move(e));
    }
}

}  // namespace

const char* notationOf(std::string_view key) {
    for (const Notation& n : NOTATIONS)
        if (key == n.key) return n.input;
    return "";
}

std::string_view standingKeyOf(std::string_view tableKey) {
    if (tableKey == "d1") return "lp";
    if (tableKey == "d2") return "rp";
    if (tableKey == "d3") return "lk";
    if (tableKey == "d4") return "rk";
    return tableKey;
}

bool crouchingKey(std::string_view tableKey) { return standingKeyOf(tableKey) != tableKey; }

const FrameEntry* FrameTable::find(std::string_view key) const {
    for (const FrameEntry& e : entries)
        if (e.key == key) return &e;
    return nullptr;
}

SandboxRun simOnce(double character, std::string_view key, bool block, double distance) {
    SandboxRun run;
    if (!isRosterIndex(character)) return run;
    FightGame g(FightGame::EventSink{}, kSandboxSeed);
    // A fixed seed makes every measurement of the same move replay identically.
    g.random = GameRandom::lcg32(kSandboxSeed);
    g.sandbox = true;
    g.cinematics = false;
    // The dummy is the kAristotle character when kSocrates is tested and kSocrates otherwise, so
    // attacker and dummy always differ.
    const double dummy = character == kSocrates ? kAristotle : kSocrates;
    run.dummy = dummy;
    g.start("training", MatchSelection{{{character, 0}, {dummy, 1}}});
    g.trainingGuard = block;
    place(g, distance);
    // Two steps let the training match start, then the fighters are placed again so the attack
    // begins at rest from the exact distance.
    g.step();
    g.step();
    place(g, distance);
    Fighter& f = g.fighters[0];
    f.meter = 100;
    // beginAttack receives the standing key, so d1-d4 need the crouching posture set on the
    // fighter first.
    if (crouchingKey(key)) {
        f.crouch = true;
        f.state = "crouch";
    }
    if (!g.beginAttack(f, standingKeyOf(key))) return run;
    run.started = true;
    run.move = *f.attack;
    // Stops at the first finished measurement; after kSandboxSteps steps without one, the run has
    // a started move and no measurement.
    for (int i = 0; i < kSandboxSteps; ++i) {
        g.step();
        if (g.fdLast && g.fdLast->done) {
            run.measurement = *g.fdLast;
            break;
        }
    }
    return run;
}

SandboxRun measure(double character, std::string_view key, bool block) {
    SandboxRun first;
    // A hit run ending in BLOCK at the first distance tries the next; if none fits, the first run
    // returns with its measurement dropped, keeping startup but leaving advantage unknown.
    for (std::size_t i = 0; i < MEASURE_DISTANCES.size(); ++i) {
        SandboxRun run = simOnce(character, key, block, MEASURE_DISTANCES[i]);
        if (!run.started) return run;
        if (i == 0) first = run;
        if (run.measurement && acceptable(*run.measurement, block)) return run;
    }
    first.measurement.reset();
    return first;
}

FrameTable buildFrameTable(double character) {
    FrameTable table;
    if (isRosterIndex(character)) buildInto(table, character);
    return table;
}

const FrameTable& frameTable(double character) {
    static const FrameTable none;
    if (!isRosterIndex(character)) return none;
    TableCache& c = cache();
    const auto i = static_cast<std::size_t>(character);
    if (c.tables[i]) return *c.tables[i];
    // A request made while this character's table is being built gets the empty table instead of
    // recursing.
    if (c.building[i]) return none;
    c.building[i] = true;
    FrameTable table;
    // A build that throws keeps the entries made so far, and that partial table is cached like a
    // full one, so it is not rebuilt.
    try {
        buildInto(table, character);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Frame table of %s stopped after %zu moves: %s\n", ROSTER[i].name,
                     table.entries.size(), e.what());
    }
    c.building[i] = false;
    c.tables[i] = std::move(table);
    return *c.tables[i];
}

bool frameTableReady(double character) {
    return isRosterIndex(character) && cache().tables[static_cast<std::size_t>(character)].has_value();
}

const FrameEntry* bestPunisher(const FrameTable& table, double advantage) {
    const FrameEntry* best = nullptr;
    double bestScore = 0;
    for (const char* key : PUNISHERS) {
        const FrameEntry* e = table.find(key);
        // At advantage -12 only moves with startup 12 or less fit; signature moves and a NaN
        // startup never do.
        if (!e || e->sig || !(e->startup <= -advantage)) continue;
        const double score = e->damage + (e->launch > 0 ? 60 : 0);
        // The first candidate is taken whatever its score; later ones need a strictly higher
        // score, so PUNISHERS order breaks ties.
        if (!best || score > bestScore) {
            best = e;
            bestScore = score;
        }
    }
    return best;
}

const FrameEntry* bestPunisher(double character, double advantage) {
    return bestPunisher(frameTable(character), advantage);
}

std::vector<NamedMove> moveRecords(double character) {
    std::vector<NamedMove> out;
    if (!isRosterIndex(character)) return out;
    Fighter probe = newFighter(0, character, 0);
    Move move;
    for (const char* key : MOVE_KEYS)
        if (makeMove(key, probe, move)) out.push_back({key, move});
    probe.crouch = true;
    // Crouching variants of four keys follow the standing moves, under ids prefixed with d:.
    for (const char* key : {"lk", "rk", "bothK", "throw"})
        if (makeMove(key, probe, move)) out.push_back({std::string("d:") + key, move});
    return out;
}

std::string advantageText(const Nullable<double>& adv) {
    if (!adv) return "—";
    const double v = *adv;
    char number[32];
    // The magnitude is printed with %g and the sign added separately: 3 gives +3, -12 the minus
    // sign then 12.
    std::snprintf(number, sizeof number, "%g", std::fabs(v));
    if (v > 0) return std::string("+") + number;
    if (v < 0) return std::string("\xE2\x88\x92") + number;  // the minus sign
    return "\xC2\xB1" "0";
}

std::string cellText(const Nullable<double>& adv, std::string_view tag, bool hitCell) {
    // Hit cells show a knockdown or launch tag instead of a number, block cells a STRING tag.
    if (hitCell && (tag == "KND" || tag == "LAUNCH")) return std::string(tag);
    if (!hitCell && tag == "STRING") return "STRING";
    return advantageText(adv);
}

std::string colourClass(const Nullable<double>& adv, std::string_view tag) {
    // KND and LAUNCH colour a cell even when its advantage is unknown; otherwise -10 or worse is
    // unsafe and anything between -10 and 0 is minus.
    if (tag == "KND" || tag == "LAUNCH") return "knd";
    if (!adv) return "";
    const double v = *adv;
    if (v > 0) return "plus";
    if (v == 0) return "even";
    if (v <= -10) return "unsafe";
    return "minus";
}

}  // namespace zorv

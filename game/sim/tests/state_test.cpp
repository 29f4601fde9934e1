// Full state: save, adopt, checksum, single fields, and the JSON forms of events and snapshot.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "sim/state.h"
#include "sim_test_support.h"

namespace zorv {
namespace {

using nlohmann::json;
using testing::LoggedGame;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reproducible varied input: walking, crouching, sidesteps, jumps, guard and buttons.
class InputScript {
public:
    // Two scripts built from the same seed yield the same inputs, which is what lets the tests
    // feed two games identically.
    explicit InputScript(std::uint32_t seed) : state_(seed) {}
    // Each field takes its own draw in a fixed order, so reordering or adding a draw shifts every
    // later input of a run.
    InputRecord next() {
        InputRecord in;
        // pick(3) gives 0, 1 or 2, so x is -1, 0 or 1.
        in.x = static_cast<double>(pick(3)) - 1;
        in.y = pick(4) == 0 ? -1 : 0;
        // A sidestep takes a further draw for its sign, so only a sidestep advances the state a
        // third time in this line.
        in.z = pick(6) == 0 ? 0.8 * (pick(2) ? 1 : -1) : 0;
        in.jump = pick(10) == 0;
        in.guard = pick(8) == 0;
        // About one record in five carries a single action code from 0 to 15.
        if (pick(5) == 0) in.actions.push_back(static_cast<double>(pick(16)));
        return in;
    }

private:
    std::uint32_t pick(std::uint32_t n) {
        // Unsigned arithmetic wraps modulo 2^32, so the state is a 32-bit linear congruential
        // sequence, and each result is taken from its upper sixteen bits reduced modulo n.
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 16) % n;
    }
    std::uint32_t state_;
};

Move sampleMove() {
    Move m;
    m.key = "special";
    m.label = "EVER-LIVING FIRE FIST";
    m.character = 3;
    m.type = "firecombo";
    m.limb = "R";
    m.anim = "cross";
    m.rank = 4;
    m.start = 10;
    m.active = 39;
    m.recovery = 24;
    m.damage = 50;
    m.level = "mid";
    m.advance = 2;
    // Four timings; the round-trip test checks for four entries, and a checksum change removes the
    // entry at index 3.
    for (double t : {0, 8, 17, 28}) m.multi.push_back(t);
    m.parry.push_back(3);
    m.parry.push_back(31);
    m.zone.set(MoveZone{0.45, 2.15, 0.72});
    // In doubles, 0.1 + 0.2 is 0.30000000000000004, so an exact round trip needs the saved text to
    // keep every significant digit.
    m.projectileSpeed = 0.1 + 0.2;  // not a short decimal
    return m;
}

// A match in its fight phase with every kind of field filled, including values JSON lacks.
void fillMidMatch(FightGame& g) {
    // After the cinematic is skipped, 200 scripted steps put the match in an ordinary mid-fight
    // state before the special values are written over it.
    g.start("local");
    g.skipCinematic();
    InputScript script(9);
    for (int i = 0; i < 200; ++i) g.step(script.next(), script.next());
    Fighter& a = g.fighters[0];
    Fighter& b = g.fighters[1];
    // Infinity, negative infinity, NaN, negative zero and 1000/3, which has no exact decimal form,
    // each test a different way a number can be lost in text.
    a.vx = kInf;
    b.hitPower = -kInf;
    b.comboAt = kNaN;
    a.z = -0.0;
    a.hp = 1000.0 / 3;
    a.attack.set(sampleMove());
    // preAtk receives a copy of the same move, so two optional Move fields are filled.
    a.preAtk = a.attack;
    a.buffer.set(Command{"rp", 4000, 1, 3990});
    a.commandQueue.push_back(Command{"super", 4010, 2, 3995});
    // Two lastTap entries; the round trip reads back the one under "1", at 3984.
    a.lastTap.set("-1", 3980);
    a.lastTap.set("1", 3984);
    a.frameData.set(FrameData{"COUNTER", 10, -3, 88});
    a.throwWindow.set(ThrowWindow{4001, 94, "L"});
    a.buttonHistory.push_back(ButtonEntry{"d/f+1", 3990});
    // Optional fields of the second fighter are filled too, so both fighter records carry nested
    // optional records.
    b.poison.set(Poison{240, 112.0 / 240});
    b.splat.set(WallSplat{Point3{0.7, 0, -0.7}, 3999});
    b.wallHit.set(WallHit{2.5, WallEdge{1, 0, 0, 1, 7.3, 0, 7.3}});
    b.brk.set(BreakStruggle{3, 0.5, -0.5, "breaker"});
    b.contactPt.set(Point3{0.1, 1.2, 0.3});
    b.grappleRole = "victim";
    b.victoryFx = "fire";
    Projectile p;
    p.owner = 1;
    p.x = 0.5;
    p.life = 100;
    p.move = sampleMove();
    p.signature = "tetractys";
    // A single projectile gives the projectiles list one entry, which later tests edit and clear.
    g.projectiles.push_back(p);
    g.stats.parries = 2;
}

TEST(FullState, RoundTripKeepsEveryValueExactly) {
    // Constructed without an event sink and with seed 1; the second game uses seed 2.
    FightGame a(nullptr, 1);
    fillMidMatch(a);
    Grapple grab;
    grab.move = sampleMove();
    grab.kind = "rear";
    // A grapple is added only here, so the round trip covers a filled game-level optional as well.
    grab.dir = PlanarVec{1, 0};
    a.grapple.set(grab);
    const std::string saved = saveState(a);
    EXPECT_NE(saved.find("\"__inf\""), std::string::npos);
    EXPECT_NE(saved.find("\"__-inf\""), std::string::npos);
    EXPECT_NE(saved.find("\"__nan\""), std::string::npos);

    FightGame b(nullptr, 2);
    adoptState(b, saved);
    // Re-saving the adopted game gives byte-identical text, so nothing was rounded, dropped or
    // reordered on the way in.
    EXPECT_EQ(saveState(b), saved);
    EXPECT_EQ(stateChecksum(b), stateChecksum(a));
    EXPECT_EQ(b.fighters[0].vx, kInf);
    EXPECT_EQ(b.fighters[1].hitPower, -kInf);
    EXPECT_TRUE(std::isnan(b.fighters[1].comboAt));
    EXPECT_TRUE(std::signbit(b.fighters[0].z));
    EXPECT_EQ(b.fighters[0].hp, 1000.0 / 3);
    EXPECT_EQ(b.fighters[0].attack->projectileSpeed, 0.1 + 0.2);
    EXPECT_EQ(b.fighters[0].attack->multi.size(), 4u);
    // find returns nothing when the key is absent, and the ternary then compares 0 instead.
    EXPECT_EQ(b.fighters[0].lastTap.find("1") ? *b.fighters[0].lastTap.find("1") : 0, 3984);
    EXPECT_EQ(b.grapple->kind, "rear");
    EXPECT_EQ(b.projectiles.size(), 1u);
    // After adoption the generator still holds its own construction seed of 2, because the saved
    // state does not include it.
    EXPECT_EQ(b.random.state(), 2u);  // the random source is not part of the state
}

TEST(FullState, ChecksumSeesEveryKindOfField) {
    FightGame g(nullptr, 1);
    fillMidMatch(g);
    const std::uint64_t base = stateChecksum(g);
    // Each change touches one kind of value: a 1e-12 nudge, the sign of zero, a flag, a text, a
    // list length, an optional's presence, a map entry, the projectile list and a game-level
    // number.
    const std::function<void(FightGame&)> changes[] = {
        [](FightGame& x) { x.fighters[1].x += 1e-12; },
        [](FightGame& x) { x.fighters[0].z = 0.0; },  // was -0
        [](FightGame& x) { x.fighters[0].airUsed = !x.fighters[0].airUsed; },
        [](FightGame& x) { x.fighters[0].attack->label += "!"; },
        [](FightGame& x) { x.fighters[0].attack->multi.eraseAt(3); },
        [](FightGame& x) { x.fighters[0].frameData.present = false; },
        [](FightGame& x) { x.fighters[0].lastTap.set("1", 1); },
        [](FightGame& x) { x.projectiles.clear(); },
        [](FightGame& x) { x.contactDeadlock = 1; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        // Each change is applied to a fresh copy of g, so every change is checked alone against
        // the same base.
        FightGame copy = g;
        changes[i](copy);
        EXPECT_NE(stateChecksum(copy), base) << "change " << i;
    }
    FightGame copy = g;
    copy.fighters[1].comboAt = -kNaN;  // another NaN is the same value
    EXPECT_EQ(stateChecksum(copy), base);
}

TEST(FullState, AdoptedCopyContinuesIdentically) {
    LoggedGame a(11);
    a.game.start("local");
    InputScript warmup(3);
    for (int i = 0; i < 400; ++i) a.game.step(warmup.next(), warmup.next());
    // A timer of 300 and fighter 1 at 700 hp make the 1000 steps below run through a timeout, the
    // result and the next round's intro.
    a.game.timer = 300;  // the run below crosses a timeout, the result and the next intro
    a.game.fighters[1].hp = 700;

    // Different constructor seeds, 11 and 99, and b's own settings, do not stop the two games from
    // running in step once b adopts a's state.
    LoggedGame b(99);
    b.game.cinematics = false;  // overwritten by the state
    adoptState(b.game, saveState(a.game));
    // a's log is cleared so that both logs hold only events raised after the adoption.
    a.events.clear();

    InputScript s1(5), s2(6);
    for (int i = 0; i < 1000; ++i) {
        const InputRecord p1 = s1.next(), p2 = s2.next();
        a.game.step(p1, p2);
        b.game.step(p1, p2);
        // The checksum is compared after every step, so a divergence is reported at the first step
        // where it appears.
        ASSERT_EQ(stateChecksum(a.game), stateChecksum(b.game)) << "step " << i;
    }
    EXPECT_EQ(a.game.round, 2);
    ASSERT_EQ(a.events.size(), b.events.size());
    // Matching events field by field shows that the two games also agree on what they report, not
    // only on their state.
    for (std::size_t i = 0; i < a.events.size(); ++i) EXPECT_EQ(a.events[i].fields, b.events[i].fields);
}

TEST(FullState, MalformedStatesAreRefusedAndChangeNothing) {
    FightGame source(nullptr, 1);
    fillMidMatch(source);
    const json valid = json::parse(saveState(source));

    struct Case {
        const char* name;
        std::function<std::string()> text;
        const char* message;  // expected part of the error
    };
    // Each edited case copies the valid saved record, applies one edit and dumps it again, so
    // every case breaks exactly one thing.
    auto edited = [&valid](std::function<void(json&)> edit) {
        return [&valid, edit] {
            json j = valid;
            edit(j);
            return j.dump();
        };
    };
    // Error messages name the failing value by its path, such as fighters[0].attack.multi, and for
    // a few cases only that path is checked.
    const Case cases[] = {
        {"not JSON", [] { return std::string("{\"phase\": "); }, "malformed JSON"},
        {"not a record", [] { return std::string("[1, 2]"); }, "state: expected a record"},
        {"missing field", edited([](json& j) { j.erase("timer"); }), "timer: missing"},
        {"missing nested field", edited([](json& j) { j["fighters"][0]["attack"].erase("multi"); }),
         "fighters[0].attack.multi: missing"},
        {"number as text", edited([](json& j) { j["fighters"][0]["hp"] = "1000"; }),
         "fighters[0].hp: expected a number"},
        {"flag as number", edited([](json& j) { j["paused"] = 0; }), "paused: expected a flag"},
        {"text as number", edited([](json& j) { j["phase"] = 2; }), "phase: expected a text"},
        {"record as list", edited([](json& j) { j["stats"] = json::array(); }), "stats: expected a record"},
        {"unknown phase", edited([](json& j) { j["phase"] = "brawl"; }), "phase: unknown value \"brawl\""},
        {"unknown mode", edited([](json& j) { j["mode"] = "arcade"; }), "mode: unknown value"},
        {"unknown state", edited([](json& j) { j["fighters"][1]["state"] = "flying"; }),
         "fighters[1].state: unknown value"},
        {"unknown move key", edited([](json& j) { j["fighters"][0]["attack"]["key"] = "kick"; }),
         "fighters[0].attack.key"},
        {"three fighters", edited([](json& j) { j["fighters"].push_back(j["fighters"][0]); }),
         "fighters: expected a list of exactly 2 entries"},
        {"list too long", edited([](json& j) {
             // Appending thirty copies of the first entry pushes the list past its length limit.
             for (int i = 0; i < 30; ++i) j["fighters"][0]["recent"].push_back(j["fighters"][0]["recent"][0]);
         }), "fighters[0].recent: list too long"},
        {"too many actions", edited([](json& j) {
             // Seventeen actions are one more than an input record holds; the action-list test
             // shows sixteen at most.
             j["fighters"][0]["input"]["actions"] = json(std::vector<int>(17, 1));
         }), "fighters[0].input.actions: list too long"},
        {"bad action code", edited([](json& j) { j["fighters"][0]["input"]["actions"] = {99}; }),
         "fighters[0].input.actions[0]: not an action code"},
        {"roster index out of range", edited([](json& j) { j["fighters"][0]["char"] = 12; }),
         "fighters[0].char: not a roster index"},
        {"fractional palette", edited([](json& j) { j["fighters"][1]["palette"] = 1.5; }),
         "fighters[1].palette"},
        {"swapped fighter index", edited([](json& j) { j["fighters"][0]["index"] = 1; }),
         "fighters[0].index"},
        {"bad projectile owner", edited([](json& j) { j["projectiles"][0]["owner"] = 2; }),
         "projectiles[0].owner"},
        {"unknown inf text", edited([](json& j) { j["fighters"][0]["vx"] = "Infinity"; }),
         "fighters[0].vx: expected a number"},
        {"null record", edited([](json& j) { j["fighters"][0] = nullptr; }),
         "fighters[0]: expected a record"},
    };
    LoggedGame live(4);
    live.game.start("cpu");
    live.steps(30);
    const std::string before = saveState(live.game);
    for (const Case& c : cases) {
        try {
            adoptState(live.game, c.text());
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const StateError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
        // After every refusal the saved text is unchanged, so a failing adoptState leaves the game
        // as it was.
        EXPECT_EQ(saveState(live.game), before) << c.name;
    }
    EXPECT_TRUE(live.events.size() > 0);
    // The valid original is accepted.
    adoptState(live.game, valid.dump());
    // After accepting the valid record, the live game's checksum equals the source's, whatever it
    // held before.
    EXPECT_EQ(stateChecksum(live.game), stateChecksum(source));
}

TEST(FieldAccess, SingleFieldsReadAndWriteWithValidation) {
    FightGame g(nullptr, 1);
    g.cinematics = false;
    g.start("local");
    EXPECT_EQ(fighterFieldJson(g, 1, "state"), "\"idle\"");
    EXPECT_EQ(json::parse(fighterFieldJson(g, 0, "input"))["actions"], json::array());
    EXPECT_EQ(gameFieldJson(g, "grapple"), "null");
    EXPECT_EQ(gameFieldJson(g, "nonsense"), "");
    EXPECT_EQ(fighterFieldJson(g, 2, "hp"), "");
    // Writes return an empty string on success, and they accept the same special number texts as
    // full states, such as "__-inf".
    EXPECT_EQ(trySetFighterFieldJson(g, 1, "hp", "\"__-inf\""), "");
    EXPECT_EQ(g.fighters[1].hp, -kInf);
    EXPECT_EQ(trySetFighterFieldJson(g, 0, "buffer", R"({"key":"rk","expires":9,"priority":1,"queuedAt":3})"), "");
    EXPECT_EQ(g.fighters[0].buffer->key, "rk");
    EXPECT_EQ(trySetGameFieldJson(g, "trainingGuard", "true"), "");
    EXPECT_TRUE(g.trainingGuard);

    const std::uint64_t before = stateChecksum(g);
    struct Case {
        int fighter;  // -1 for a game field
        const char* name;
        const char* value;
        const char* problem;
    };
    const Case refused[] = {
        {1, "state", "\"flying\"", "fighters[1].state: unknown value \"flying\""},
        {1, "hp", "true", "fighters[1].hp: expected a number"},
        {0, "buffer", R"({"key":"rk"})", "fighters[0].buffer.expires: missing"},
        {0, "nonsense", "1", "nonsense: no such field"},
        {2, "hp", "1", "fighters[2]: no such fighter"},
        {-1, "phase", "\"pause\"", "phase: unknown value \"pause\""},
        {-1, "timer", "12,", "malformed JSON"},
    };
    for (const Case& c : refused) {
        const std::string problem = c.fighter < 0 ? trySetGameFieldJson(g, c.name, c.value)
                                                  : trySetFighterFieldJson(g, c.fighter, c.name, c.value);
        // rfind from position 0 checks that the message begins with the expected problem.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.name << ": " << problem;
    }
    // An unchanged checksum shows that none of the refused writes changed anything.
    EXPECT_EQ(stateChecksum(g), before);
}

TEST(FieldAccess, FieldTableGivesOffsetsOfPlainFields) {
    const json game = json::parse(fieldTableJson("game"));
    const json fighter = json::parse(fieldTableJson("fighter"));
    FightGame g(nullptr, 1);
    // Looks up the whole table entry with that name, or a null value when there is none.
    auto offsetOf = [](const json& table, const char* name) -> json {
        for (const json& f : table) if (f["name"] == name) return f;
        return json();
    };
    // Offsets are byte distances from the start of the object, so addresses are compared as char
    // pointers.
    const char* base = reinterpret_cast<const char*>(&g);
    const char* fbase = reinterpret_cast<const char*>(&g.fighters[1]);
    EXPECT_EQ(offsetOf(game, "timer")["offset"], reinterpret_cast<const char*>(&g.timer) - base);
    EXPECT_EQ(offsetOf(game, "paused")["kind"], "bool");
    EXPECT_EQ(offsetOf(game, "fighters")["offset"], reinterpret_cast<const char*>(&g.fighters[0]) - base);
    // Fighter offsets are relative to a fighter, so they are checked against fighters[1] rather
    // than against the game.
    EXPECT_EQ(offsetOf(fighter, "hp")["offset"], reinterpret_cast<const char*>(&g.fighters[1].hp) - fbase);
    EXPECT_EQ(offsetOf(fighter, "char")["kind"], "number");
    EXPECT_EQ(offsetOf(fighter, "state")["kind"], "other");
    // An unknown table name gives an empty string rather than an empty table.
    EXPECT_EQ(fieldTableJson("move"), "");
}

TEST(JsonForms, SnapshotSummarisesTheGame) {
    FightGame g(nullptr, 1);
    // A CPU match whose fighters are characters 3 and 9, stepped once after the cinematic is
    // skipped.
    g.start("cpu", MatchSelection{{{3, 2}, {9, 8}}});
    g.skipCinematic();
    g.step();
    Move jab;
    jab.key = "lp";
    g.fighters[1].attack.set(jab);
    g.fighters[1].comboCount = 2;
    const json s = json::parse(snapshotJson(g));
    EXPECT_EQ(s["version"], "0.10.4");
    EXPECT_EQ(s["dimensions"], 3);
    EXPECT_EQ(s["phase"], "fight");
    EXPECT_EQ(s["mode"], "cpu");
    EXPECT_EQ(s["timer"], 5939);
    EXPECT_EQ(s["projectiles"], 0);
    EXPECT_EQ(s["stats"]["hits"], 0);
    EXPECT_EQ(s["fighters"][0]["name"], "HERACLITUS");
    // A fighter's move is its attack key, or null when it has no attack.
    EXPECT_EQ(s["fighters"][0]["move"], nullptr);
    EXPECT_EQ(s["fighters"][1]["name"], "JULIAN");
    EXPECT_EQ(s["fighters"][1]["move"], "lp");
    EXPECT_EQ(s["fighters"][1]["combo"], 2);
    EXPECT_EQ(s["fighters"][1]["x"], 1.65);
}

TEST(JsonForms, EventsCarryTypeFieldsAndMoveRecords) {
    const Move move = sampleMove();
    GameEvent e("attack");
    // The builder calls chain; a field set again is replaced rather than added, so the record
    // below has five keys: type, fighter, move, x and z.
    e.number("fighter", 1).move("move", &move).number("x", kInf).number("z", -0.5);
    e.number("x", 0.25);  // setting again replaces
    const json j = json::parse(eventToJson(e));
    // Read in order, type is always written as the first key.
    EXPECT_EQ(nlohmann::ordered_json::parse(eventToJson(e)).begin().key(), "type");
    EXPECT_EQ(j["type"], "attack");
    EXPECT_EQ(j["x"], 0.25);
    EXPECT_EQ(j.size(), 5u);
    EXPECT_EQ(j["move"]["label"], "EVER-LIVING FIRE FIST");
    // A move field is written as the whole move record, including its lists and its nested zone.
    EXPECT_EQ(j["move"]["multi"], json({0, 8, 17, 28}));
    EXPECT_EQ(j["move"]["zone"]["far"], 2.15);

    GameEvent hit("hit");
    // A null text is written as JSON null, and a NaN damage as "__nan".
    hit.number("damage", kNaN).flag("down", true).text("element", "fire").text("kind", nullptr);
    EXPECT_EQ(json::parse(eventToJson(hit)),
              json::parse(R"({"type":"hit","damage":"__nan","down":true,"element":"fire","kind":null})"));
    // numberOr reads a true flag as 1 and returns the fallback for a field that is absent.
    EXPECT_EQ(hit.numberOr("down", 0), 1);
    EXPECT_EQ(hit.numberOr("rank", -7), -7);
}

TEST(JsonForms, EventsRaisedFromJsonReachTheSinkOrAreRefused) {
    LoggedGame g;
    // tryEmitJson returns an empty string when the event is raised, and the event reaches the
    // game's sink with its type added.
    EXPECT_EQ(tryEmitJson(g.game, "super", R"({"fighter":1,"name":"TEST"})"), "");
    EXPECT_EQ(tryEmitJson(g.game, "hit", R"({"down":true,"element":null,"damage":12.5})"), "");
    ASSERT_EQ(g.events.size(), 2u);
    EXPECT_EQ(g.events[0].fields, json::parse(R"({"type":"super","fighter":1,"name":"TEST"})"));
    EXPECT_EQ(g.events[1].fields, json::parse(R"({"type":"hit","down":true,"element":null,"damage":12.5})"));

    const struct {
        const char* type;
        const char* data;
        const char* error;
    } refused[] = {
        {"applause", "{}", "Unknown event type: applause"},
        {"super", R"({"colour":"red"})", "Event super has no field colour"},
        {"super", R"({"fighter":[1]})", "Event field fighter must be a number, flag, text or null"},
        {"super", "[1]", "Event data must be a record"},
        {"super", "{", nullptr},
    };
    for (const auto& c : refused) {
        const std::string error = tryEmitJson(g.game, c.type, c.data);
        if (c.error) EXPECT_EQ(error, c.error) << c.data;
        else EXPECT_NE(error.find("not JSON"), std::string::npos) << error;
    }
    // Every refused event leaves the log at its two earlier entries, so a refused event is never
    // raised.
    EXPECT_EQ(g.events.size(), 2u);
}

TEST(InputNames, ActionListsAddEachKnownActionOnce) {
    struct Case { const char* list; std::vector<double> codes; };
    // Codes follow the order in which the names are listed, so "rk", "special" and "lp" give 3, 9
    // and 0, and empty, unknown or repeated names are skipped.
    const std::vector<Case> cases = {
        {"", {}},
        {"lp", {0}},
        {"rk,special,lp", {3, 9, 0}},
        {"lp,lp,,nonsense,lp", {0}},
        // More names than the record holds: sixteen distinct codes at most, never an overflow.
        {"lp,rp,lk,rk,bothP,bothK,throw,throwR,super,special,rise,df1,df2,f2,f3,f4,lp,rp,lk,rk,f4",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        InputRecord r;
        // addActionList adds only codes not already present and stops at sixteen, as the last case
        // shows.
        addActionList(r, c.list);
        EXPECT_EQ(std::vector<double>(r.actions.begin(), r.actions.end()), c.codes) << c.list;
    }
}

}  // namespace
}  // namespace zorv

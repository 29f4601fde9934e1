/*
 * Turns a FightGame into JSON and back, hashes it, checks it and reads or writes single fields,
 * reporting problems as text. Every entry point that changes the game works on a candidate: a
 * fresh game for adoption, or a copy for field setters. It reads JSON into the candidate, runs
 * validateState on the whole result, and only then calls commit, which keeps the live event sink
 * and random source. Field access goes through each record's visit callback: withField picks one
 * member by name, hashValue recurses by member type, and fieldTable records byte offsets.
 */
#include "sim/state.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "sim/fight_game.h"
#include "sim/json_record.h"
#include "sim/roster.h"

namespace zorv {

namespace {

using json::Value;

// Replaces the live game's state with `next`, keeping the live event sink and random source.
void commit(FightGame& game, FightGame&& next) {
    // The sink is moved out before the move-assignment, which would otherwise replace it with the
    // candidate's sink (null for an adopted state).
    FightGame::EventSink sink = std::move(game.onEvent);
    // The random source is copied by value here and written back after the assignment, so adopting
    // or setting a field never reseeds the live game.
    const GameRandom random = game.random;
    game = std::move(next);
    game.onEvent = std::move(sink);
    game.random = random;
}

// ----- checksum --------------------------------------------------------------------------------

struct Fnv1a64 {
    // These are the FNV-1a 64 offset basis and prime named in the header; each byte is XORed in
    // and then multiplied.
    std::uint64_t hash = 14695981039346656037ull;
    void byte(unsigned char b) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    void word(std::uint64_t v) {
        // Bytes go low first whatever the host order: 0x0102 feeds 02, 01 and then six zero bytes.
        for (int i = 0; i < 8; ++i) byte(static_cast<unsigned char>(v >> (8 * i)));
    }
};

// Lengths and presence marks are hashed before contents, so ["ab"] (word 1, word 2, 'a', 'b') and
// ["a","b"] (word 2, word 1, 'a', word 1, 'b') differ.
template <class T>
void hashValue(Fnv1a64& h, const T& value) {
    using U = std::remove_cv_t<T>;
    // Other doubles hash by bit pattern, so 0.0 and -0.0 give different checksums.
    if constexpr (std::is_same_v<U, double>) {
        // Every NaN counts as one value: its payload does not survive a round trip.
        h.word(std::isnan(value) ? 0x7ff8000000000000ull : __builtin_bit_cast(std::uint64_t, value));
    } else if constexpr (std::is_same_v<U, bool>) {
        h.byte(value ? 1 : 0);
    } else if constexpr (std::is_same_v<U, std::string>) {
        h.word(value.size());
        for (char c : value) h.byte(static_cast<unsigned char>(c));
    } else if constexpr (json::IsNullable<U>::value) {
        // An absent slot hashes only its presence byte, so whatever its inner value holds does not
        // change the checksum.
        h.byte(value.present ? 1 : 0);
        if (value.present) hashValue(h, value.value);
    } else if constexpr (json::IsFixedList<U>::value || json::IsStdArray<U>::value) {
        h.word(value.size());
        for (const auto& item : value) hashValue(h, item);
    } else if constexpr (json::IsStringMap<U>::value) {
        h.word(value.entries.size());
        for (const auto& entry : value.entries) {
            hashValue(h, entry.key);
            hashValue(h, entry.value);
        }
    } else if constexpr (json::Record<U>) {
        auto each = [&h](const char*, auto& member) { hashValue(h, member); };
        const_cast<U&>(value).visit(each);  // visiting only reads
    } else {
        // This fires at compile time for any visited field type not handled above.
        static_assert(json::kUnsupported<U>, "field type without a checksum");
    }
}

// ----- validation ------------------------------------------------------------------------------

template <std::size_t N>
bool oneOf(std::string_view s, const std::array<const char*, N>& set) {
    for (const char* k : set) if (s == k) return true;
    return false;
}

// Accepts only whole numbers in [0, count): with count 2, 1.0 passes, while 1.5, 2 and -0 pass or
// fail as the comparisons decide (-0 passes as 0). NaN fails because every comparison with it is
// false.
bool isIndex(double v, std::size_t count) {
    return v >= 0 && v < static_cast<double>(count) && v == std::floor(v);
}

// Collects the first problem found.
class Checker {
public:
    // Empty means no problem found yet; it holds the first failure as "path: what".
    std::string problem;

    void require(bool ok, const std::string& path, const std::string& what) {
        // After the first failure, later calls change nothing, although callers still build their
        // path strings.
        if (!ok && problem.empty()) problem = path + ": " + what;
    }
    void requireText(std::string_view value, bool ok, const std::string& path) {
        if (!ok) require(false, path, "unknown value \"" + std::string(value) + "\"");
    }
    void move(const Move& m, const std::string& path) {
        requireText(m.key, isMoveKey(m.key), path + ".key");
    }
    void actions(const InputRecord& in, const std::string& path) {
        for (std::size_t i = 0; i < in.actions.size(); ++i)
            require(isActionCode(in.actions[i]), path + ".actions[" + std::to_string(i) + "]",
                    "not an action code");
    }
    void fighter(const Fighter& f, int i) {
        const std::string p = "fighters[" + std::to_string(i) + "]";
        // A fighter's own index must match its slot in the fighters array.
        require(f.index == i, p + ".index", "must be " + std::to_string(i));
        require(isIndex(f.character, kRosterSize), p + ".char", "not a roster index");
        require(isIndex(f.palette, kPaletteCount), p + ".palette", "not a palette index");
        requireText(f.state, isFighterState(f.state), p + ".state");
        if (f.attack) move(*f.attack, p + ".attack");
        if (f.preAtk) move(*f.preAtk, p + ".preAtk");
        if (f.buffer) requireText(f.buffer->key, isMoveKey(f.buffer->key), p + ".buffer.key");
        for (std::size_t k = 0; k < f.commandQueue.size(); ++k)
            requireText(f.commandQueue[k].key, isMoveKey(f.commandQueue[k].key),
                        p + ".commandQueue[" + std::to_string(k) + "].key");
        requireText(f.grappleRole,
                    f.grappleRole.empty() || f.grappleRole == "attacker" || f.grappleRole == "victim",
                    p + ".grappleRole");
        // -1 is accepted besides the two fighter slots 0 and 1.
        require(f.signatureTarget == -1 || isIndex(f.signatureTarget, 2), p + ".signatureTarget",
                "not a fighter index or -1");
        actions(f.input, p + ".input");
        actions(f.aiInput, p + ".aiInput");
    }
};

// ----- single fields ---------------------------------------------------------------------------

template <class R, class Fn>
bool withField(R& record, std::string_view name, Fn&& fn) {
    // Only the first member whose name matches runs fn. The function returns false, with fn never
    // called, when no member matches.
    bool found = false;
    auto each = [&](const char* fieldName, auto& member) {
        if (!found && name == fieldName) {
            found = true;
            fn(member);
        }
    };
    record.visit(each);
    return found;
}

std::string noSuchField(std::string_view name) { return std::string(name) + ": no such field"; }

template <class R>
Value fieldTable(R& record) {
    Value table = Value::array();
    // Offsets are byte distances from the record's address to each visited member. They come from
    // a live instance, so they match this build's layout.
    const char* base = reinterpret_cast<const char*>(&record);
    auto each = [&](const char* name, auto& member) {
        using M = std::decay_t<decltype(member)>;
        // Only exact double and bool members get their own kind; strings, lists and nested records
        // are all "other".
        const char* kind = std::is_same_v<M, double> ? "number"
                           : std::is_same_v<M, bool> ? "bool"
                                                     : "other";
        table.push_back({{"name", name},
                         {"kind", kind},
                         {"offset", reinterpret_cast<const char*>(&member) - base}});
    };
    record.visit(each);
    return table;
}

}  // namespace

std::string saveState(const FightGame& game) { return json::dump(json::toJson(game)); }

// There are three stages, each returning its message before the live game is touched: JSON syntax,
// then field types via the reader, then validateState.
std::string tryAdoptState(FightGame& game, std::string_view text) {
    Value parsed;
    std::string error;
    if (!json::parse(text, parsed, error)) return error;
    // The candidate starts with no sink; commit hands it the live one.
    FightGame next(nullptr, 0);
    json::Reader reader;
    if (!reader.read(parsed, next, "")) return reader.error();
    error = validateState(next);
    if (!error.empty()) return error;
    commit(game, std::move(next));
    return {};
}

void adoptState(FightGame& game, std::string_view text) {
    const std::string error = tryAdoptState(game, text);
    // This is the only entry point that throws; the message is the same text tryAdoptState
    // returns.
    if (!error.empty()) throw StateError(error);
}

std::uint64_t stateChecksum(const FightGame& game) {
    Fnv1a64 h;
    hashValue(h, game);
    return h.hash;
}

// Checks run in this order: mode, phase, grapple, projectiles, then fighters 0 and 1. The reported
// problem is the first one in that order.
std::string validateState(const FightGame& game) {
    Checker check;
    check.requireText(game.mode, oneOf(game.mode, MATCH_MODES), "mode");
    check.requireText(game.phase, oneOf(game.phase, GAME_PHASES), "phase");
    if (game.grapple) {
        const Grapple& g = *game.grapple;
        check.require(isIndex(g.attacker, 2), "grapple.attacker", "not a fighter index");
        check.require(isIndex(g.victim, 2), "grapple.victim", "not a fighter index");
        check.move(g.move, "grapple.move");
    }
    for (std::size_t k = 0; k < game.projectiles.size(); ++k) {
        const std::string p = "projectiles[" + std::to_string(k) + "]";
        check.require(isIndex(game.projectiles[k].owner, 2), p + ".owner", "not a fighter index");
        check.move(game.projectiles[k].move, p + ".move");
    }
    for (int i = 0; i < 2; ++i) check.fighter(game.fighters[i], i);
    return check.problem;
}

std::string snapshotJson(const FightGame& game) {
    const Snapshot s = game.snapshot();
    Value out = Value::object();
    out["version"] = s.version;
    out["dimensions"] = s.dimensions;
    out["phase"] = s.phase;
    out["phaseFrame"] = json::numberValue(s.phaseFrame);
    out["mode"] = s.mode;
    out["round"] = json::numberValue(s.round);
    out["frame"] = json::numberValue(s.frame);
    out["timer"] = json::numberValue(s.timer);
    out["hitstop"] = json::numberValue(s.hitstop);
    out["projectiles"] = s.projectiles;
    out["viewYaw"] = json::numberValue(s.viewYaw);
    out["stats"] = json::toJson(s.stats);
    Value fighters = Value::array();
    for (const SnapshotFighter& f : s.fighters) {
        Value v = Value::object();
        v["name"] = f.name;
        v["x"] = json::numberValue(f.x);
        v["y"] = json::numberValue(f.y);
        v["z"] = json::numberValue(f.z);
        v["yaw"] = json::numberValue(f.yaw);
        v["hp"] = json::numberValue(f.hp);
        v["meter"] = json::numberValue(f.meter);
        v["state"] = f.state;
        // An empty move name becomes JSON null rather than an empty string.
        v["move"] = f.move.empty() ? Value(nullptr) : Value(f.move);
        v["attackFrame"] = json::numberValue(f.attackFrame);
        v["rounds"] = json::numberValue(f.rounds);
        v["combo"] = json::numberValue(f.combo);
        v["crouch"] = f.crouch;
        fighters.push_back(std::move(v));
    }
    out["fighters"] = std::move(fighters);
    return json::dump(out);
}

std::string gameFieldJson(const FightGame& game, std::string_view name) {
    std::string out;
    // visit is not const; the lambda only serialises the member.
    auto& record = const_cast<FightGame&>(game);  // visiting only reads
    // An unknown name leaves out empty, which callers read as "no such field".
    withField(record, name, [&](auto& m) { out = json::dump(json::toJson(m)); });
    return out;
}

std::string trySetGameFieldJson(FightGame& game, std::string_view name, std::string_view text) {
    Value parsed;
    std::string error;
    if (!json::parse(text, parsed, error)) return error;
    // The whole game is copied so validateState judges the new value alongside every other field.
    FightGame next = game;
    json::Reader reader;
    const std::string path(name);
    // A reader failure does not stop withField; it is checked on the next line, after the name
    // lookup succeeded.
    if (!withField(next, name, [&](auto& m) { reader.read(parsed, m, path); })) return noSuchField(name);
    if (reader.failed()) return reader.error();
    error = validateState(next);
    if (!error.empty()) return error;
    commit(game, std::move(next));
    return {};
}

std::string fighterFieldJson(const FightGame& game, int index, std::string_view name) {
    // A bad index answers like an unknown field name: an empty text.
    if (index < 0 || index > 1) return {};
    std::string out;
    auto& record = const_cast<Fighter&>(game.fighters[index]);  // visiting only reads
    withField(record, name, [&](auto& m) { out = json::dump(json::toJson(m)); });
    return out;
}

std::string trySetFighterFieldJson(FightGame& game, int index, std::string_view name,
                                   std::string_view text) {
    if (index < 0 || index > 1) return "fighters[" + std::to_string(index) + "]: no such fighter";
    Value parsed;
    std::string error;
    if (!json::parse(text, parsed, error)) return error;
    FightGame next = game;
    json::Reader reader;
    // Errors name the full path, for example "fighters[1].hp".
    const std::string path = "fighters[" + std::to_string(index) + "]." + std::string(name);
    if (!withField(next.fighters[index], name, [&](auto& m) { reader.read(parsed, m, path); }))
        return noSuchField(name);
    if (reader.failed()) return reader.error();
    error = validateState(next);
    if (!error.empty()) return error;
    commit(game, std::move(next));
    return {};
}

std::string fieldTableJson(std::string_view record) {
    if (record == "game") {
        // Default-constructed instances are enough, since offsets do not depend on field values.
        FightGame game(nullptr, 0);
        return json::dump(fieldTable(game));
    }
    if (record == "fighter") {
        Fighter fighter;
        return json::dump(fieldTable(fighter));
    }
    return {};
}

std::string tryEmitJson(FightGame& game, std::string_view type, std::string_view dataJson) {
    const EventTypeInfo* info = eventTypeInfo(type);
    if (!info) return "Unknown event type: " + std::string(type);
    json::Value data;
    std::string error;
    // Both an empty text and JSON null count as a record with no fields.
    if (dataJson.empty()) data = json::Value::object();
    else if (!json::parse(dataJson, data, error)) return "Event data is not JSON: " + error;
    if (data.is_null()) data = json::Value::object();
    if (!data.is_object()) return "Event data must be a record";
    // The limit counts every key, including a "type" key that the loop below skips.
    if (data.size() > GameEvent::kMaxFields) return "Event data has too many fields";
    GameEvent event(info->type);
    // Reserving the full count means emplace_back never reallocates, so c_str pointers already
    // handed to the event stay valid.
    std::vector<std::string> texts;  // the event refers to its texts; they live until it is raised
    texts.reserve(data.size());
    for (const auto& [name, value] : data.items()) {
        if (name == "type") continue;
        const char* key = nullptr;
        for (const char* field : info->fields) {
            // key points at the catalogue's own string, not at the parsed name. Null catalogue
            // slots are skipped.
            if (field && name == field) key = field;
        }
        // Any refusal returns before emit, so a partly filled event is never raised.
        if (!key) return "Event " + std::string(type) + " has no field " + name;
        if (value.is_boolean()) event.flag(key, value.get<bool>());
        else if (value.is_number()) event.number(key, value.get<double>());
        else if (value.is_string()) event.text(key, texts.emplace_back(value.get<std::string>()).c_str());
        else if (value.is_null()) event.text(key, nullptr);
        else return "Event field " + name + " must be a number, flag, text or null";
    }
    // The event and its texts are alive only for this call; anything the sink keeps must be copied
    // there.
    game.emit(event);
    return {};
}

}  // namespace zorv

/*
 * Runs the match side of deterministic lockstep. Local input is sanitized, queued D frames ahead
 * and sent as JSON. A frame runs only when both the local and the remote queue hold an entry for
 * the current frame F. Each run frame's input pair goes into a bounded history, and after every
 * kHashEvery frames the state checksum is taken: the host sends it, and the guest compares it with
 * its own and asks for a snapshot on a mismatch. The guest adopts the host's saved state and
 * generator state, moves F to the snapshot frame and re-runs its recorded pairs up to where it had
 * been; all outgoing texts wait in the outbox until takeOutgoing drains them.
 */
#include "online/lockstep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "sim/state.h"

namespace zorv::online {

namespace {

using Json = nlohmann::ordered_json;

// Numbers as a script engine prints them: shortest round-trip digits, plain decimal between
// 1e-7 and 1e21, -0 as "0".
std::string plainNumber(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // -0 compares equal to 0, so a negative zero also prints "0" here, before the digit search
    // that needs a nonzero value.
    if (v == 0) return "0";
    char buf[40];
    int precision = 0;
    // Tries 0 to 16 fractional digits and stops at the first scientific form that parses back to
    // exactly v, which gives the shortest round-trip mantissa. Precision 16 (17 significant
    // digits) always round-trips a double, so the loop breaks by then.
    for (; precision < 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    // buf: [-]d[.ddd]e[+-]xx
    std::string text(buf);
    // The sign is stripped here so the layout code below only handles magnitudes, and it is put
    // back on the last line.
    const bool negative = text[0] == '-';
    if (negative) text.erase(0, 1);
    const std::size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits;
    // Collects the mantissa digits without the point. For 12.5 the text is "1.25e+01", giving
    // digits "125" and exponent 1.
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int k = static_cast<int>(digits.size());
    // With k digits and the point after n of them: 1720 gives "172", n 4, and the first branch
    // pads to "1720"; 12.5 gives "125", n 2, and "12.5"; 0.0125 gives n -1 and "0.0125".
    const int n = exponent + 1;  // position of the decimal point
    std::string out;
    if (k <= n && n <= 21) {
        out = digits + std::string(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out = digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        // Exponent form for n above 21 or at most -6. For example, 1e21 has digits "1" and n 22,
        // and prints "1e+21".
        const int shown = n - 1;
        out = digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        out += std::string("e") + (shown >= 0 ? "+" : "-") + std::to_string(std::abs(shown));
    }
    return negative ? "-" + out : out;
}

// Nearest integer, halves toward +infinity.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

// Truncated toward zero; a missing (NaN) number counts as 0.
double truncOrZero(double v) { return std::isnan(v) ? 0 : std::trunc(v); }

// Accepts a non-negative whole number of any JSON number kind: unsigned up to 2^53, signed when
// not negative, or a float with no fraction up to 2^53. So -1, 70.5, "70" and infinities are
// refused.
bool isFrameNumber(const Json& j) {
    if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= (1ull << 53);
    if (j.is_number_integer()) return j.get<std::int64_t>() >= 0;
    if (j.is_number_float()) {
        const double v = j.get<double>();
        return std::isfinite(v) && v >= 0 && v <= 9007199254740992.0 && v == std::floor(v);
    }
    return false;
}

// Only called after isFrameNumber has passed, so a float value is whole and the cast keeps it
// exactly.
long long frameOf(const Json& j) {
    if (j.is_number_float()) return static_cast<long long>(j.get<double>());
    return j.get<long long>();
}

// Adds the 32-bit bound to isFrameNumber: 4294967296, -1 and 1.5 are all refused.
bool isUint32(const Json& j) {
    if (!isFrameNumber(j)) return false;
    return frameOf(j) <= 0xFFFFFFFFll;
}

// Goes through packInput, so the record is sanitized again before it is written.
std::string inputToJson(const InputRecord& r) { return packInput(r); }

// Drops every key below `floor`.
template <class Map>
void dropBelow(Map& map, long long floor) {
    // lower_bound returns the first key not below floor, so a key equal to floor stays. For
    // example, a floor of 371 over keys 370..400 removes only 370.
    map.erase(map.begin(), map.lower_bound(floor));
}

}  // namespace

// Half the round trip in 16.67 ms frames, rounded up, plus two frames, clamped to 3..10. For 80
// ms: ceil(2.4) + 2 = 5. For 400 ms: ceil(11.998) + 2 = 14, clamped to 10.
int delayForPing(double pingMs) {
    // A ping of 0, a negative ping or NaN falls back to kDefaultPingMs, so each of them yields a
    // delay of 5.
    const double rtt = (std::isfinite(pingMs) && pingMs > 0) ? pingMs : kDefaultPingMs;
    const double d = std::ceil(rtt / 2 / 16.67) + 2;
    return static_cast<int>(std::clamp(d, 3.0, 10.0));
}

std::string hashText(const FightGame& game) {
    std::string text = plainNumber(game.round) + "|" + game.phase + "|" + plainNumber(game.phaseFrame) + "|" +
                       plainNumber(game.timer) + "|" + plainNumber(game.frame);
    for (const Fighter& f : game.fighters) {
        text += "|";
        text += plainNumber(f.character) + ",";
        text += plainNumber(roundHalfUp(f.hp * 10)) + ",";
        // The position is written in the order x, z, y, not x, y, z.
        text += plainNumber(roundHalfUp(f.x * 1000)) + ",";
        text += plainNumber(roundHalfUp(f.z * 1000)) + ",";
        text += plainNumber(roundHalfUp(f.y * 1000)) + ",";
        text += f.state + ",";
        text += plainNumber(truncOrZero(f.attackFrame)) + ",";
        text += plainNumber(truncOrZero(f.stateTime)) + ",";
        text += plainNumber(roundHalfUp(f.meter * 10)) + ",";
        text += plainNumber(f.rounds) + ",";
        // With no attack the key is empty, so the fighter's entry ends with a bare comma.
        text += f.attack.present ? f.attack.value.key : std::string();
    }
    return text;
}

// Multiplies by 33, then xors each byte; uint32_t arithmetic wraps mod 2^32. For "a": 5381 × 33 =
// 177573, and 177573 ^ 97 = 177604.
std::uint32_t hashOfText(std::string_view text) {
    std::uint32_t hash = 5381;
    // Character codes: the text is ASCII except for names the game never gives a fighter
    // state or move key; bytes stand in for them.
    for (unsigned char c : text) hash = (hash * 33u) ^ c;
    return hash;
}

// Non-finite axes become 0 and others are clamped to -1..1. An action stays only if isActionCode
// accepts it and it is not already present, so the codes 3, 99, 3 pack to a single action. Only
// the axes, actions, jump, guard and blockAll are copied.
InputRecord sanitizeInput(const InputRecord& input) {
    auto axis = [](double v) { return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0; };
    InputRecord out;
    out.x = axis(input.x);
    out.y = axis(input.y);
    out.z = axis(input.z);
    for (double code : input.actions)
        if (isActionCode(code) && !out.has(static_cast<Action>(static_cast<int>(code)))) out.actions.push_back(code);
    out.jump = input.jump;
    out.guard = input.guard;
    out.blockAll = input.blockAll;
    return out;
}

// ordered_json keeps insertion order, so the text always lists x, y, z, actions and then any set
// flags. The same record therefore packs to the same bytes on both peers.
std::string packInput(const InputRecord& raw) {
    const InputRecord r = sanitizeInput(raw);
    Json j = Json::object();
    // -0 == 0 holds, so a negative zero left by clamping is written as 0.0.
    j["x"] = r.x == 0 ? 0.0 : r.x;  // never -0
    j["y"] = r.y == 0 ? 0.0 : r.y;
    j["z"] = r.z == 0 ? 0.0 : r.z;
    Json actions = Json::array();
    // The codes were checked by sanitizeInput above, so each one indexes ACTION_NAMES within
    // range.
    for (double code : r.actions) actions.push_back(ACTION_NAMES[static_cast<std::size_t>(code)]);
    j["actions"] = std::move(actions);
    if (r.guard) j["guard"] = true;
    if (r.jump) j["jump"] = true;
    if (r.blockAll) j["blockAll"] = true;
    return j.dump();
}

namespace {

// Any unknown key or wrongly typed value refuses the whole record, and out is only assigned once
// every key has passed. Keys that are absent keep the values of a default-constructed InputRecord.
std::string unpackInputJson(const Json& j, InputRecord& out) {
    if (!j.is_object()) return "input is not an object";
    InputRecord r;
    for (const auto& [key, value] : j.items()) {
        if (key == "x" || key == "y" || key == "z") {
            if (!value.is_number()) return "input." + key + " is not a number";
            const double v = value.get<double>();
            if (!std::isfinite(v) || v < -1 || v > 1) return "input." + key + " out of range";
            (key == "x" ? r.x : key == "y" ? r.y : r.z) = v;
        } else if (key == "actions") {
            // A list longer than the number of known names is refused before any entry is read.
            if (!value.is_array() || value.size() > ACTION_NAMES.size()) return "input.actions is not a short list";
            for (const Json& a : value) {
                if (!a.is_string()) return "input.actions holds a non-name";
                const int code = actionCode(a.get_ref<const std::string&>());
                if (code < 0) return "input.actions: unknown action";
                // Repeated names collapse to one code.
                if (!r.has(static_cast<Action>(code))) r.actions.push_back(code);
            }
        } else if (key == "guard" || key == "jump" || key == "blockAll") {
            if (!value.is_boolean()) return "input." + key + " is not a flag";
            (key == "guard" ? r.guard : key == "jump" ? r.jump : r.blockAll) = value.get<bool>();
        } else {
            return "input." + key + ": unknown field";
        }
    }
    out = r;
    return {};
}

}  // namespace

// With exceptions disabled (the third argument), bad text yields a discarded value instead of
// throwing.
std::string unpackInput(std::string_view text, InputRecord& out) {
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return "input is not JSON";
    return unpackInputJson(j, out);
}

// ----- the match ------------------------------------------------------------------------------

void Lockstep::begin(Role role, int delay, std::uint32_t seed) {
    // Resets every queue, map and counter. lastRecv_ is not touched, so the silence clock carries
    // on from connected or heard.
    role_ = role;
    match_ = true;
    F_ = 0;
    D_ = std::clamp(delay, 3, 10);
    localQ_.clear();
    remoteQ_.clear();
    hist_.clear();
    hashes_.clear();
    theirHash_.clear();
    pending_.clear();
    awaitSnap_ = false;
    stallFrames_ = 0;
    stallSince_ = 0;
    resyncs_ = 0;
    seed_ = seed;
    // Nobody can have sent input for the first D frames, so both queues get neutral records there
    // and local input starts at frame D. With D = 5, frames 0..4 are neutral and the first step
    // queues frame 5.
    for (int f = 0; f < D_; ++f) {
        localQ_[f] = NEUTRAL();
        remoteQ_[f] = NEUTRAL();
    }
    nextLocal_ = D_;
}

bool Lockstep::step(FightGame& game, const InputRecord& rawLocal, double now) {
    if (!match_) return false;
    InputRecord local = sanitizeInput(rawLocal);
    // The local queue may reach at most F + D. With F = 3 and D = 3, slots up to frame 6 may be
    // filled; at nextLocal 7 it is full and presses wait in pending_.
    if (nextLocal_ <= F_ + D_) {
        // Presses made while the queue was full travel first.
        InputRecord queued = local;
        queued.actions.clear();
        for (double code : pending_) queued.actions.push_back(code);
        for (double code : local.actions)
            if (!queued.has(static_cast<Action>(static_cast<int>(code)))) queued.actions.push_back(code);
        pending_.clear();
        localQ_[nextLocal_] = queued;
        send("{\"t\":\"i\",\"f\":" + std::to_string(nextLocal_) + ",\"d\":" + inputToJson(queued) + "}");
        ++nextLocal_;
    } else {
        // While the queue is full, only this call's action presses are kept; its stick and flags
        // are not stored.
        for (double code : local.actions)
            if (std::find(pending_.begin(), pending_.end(), code) == pending_.end()) pending_.push_back(code);
    }
    // While a snapshot is awaited, input still queues and is sent, but no frame runs.
    if (awaitSnap_) return false;
    const auto mine = localQ_.find(F_);
    const auto theirs = remoteQ_.find(F_);
    // stallSince_ is the time of the first failed attempt in a row and stallFrames_ counts those
    // attempts; health and stalled read both, and a frame that runs resets the count.
    if (mine == localQ_.end() || theirs == remoteQ_.end()) {
        if (stallFrames_ == 0) stallSince_ = now;
        stallFrames_ += 1;
        return false;
    }
    stallFrames_ = 0;
    const InputRecord a = mine->second;
    const InputRecord b = theirs->second;
    localQ_.erase(mine);
    remoteQ_.erase(theirs);
    // runFrame takes player one first. The host is player one, so the guest passes the remote
    // record first and both machines feed game.step the same pair.
    if (role_ == Role::host)
        runFrame(game, a, b);
    else
        runFrame(game, b, a);
    return true;
}

void Lockstep::runFrame(FightGame& game, const InputRecord& p1, const InputRecord& p2) {
    // The rendered-pose lookup is hidden: every strike uses the analytic hit test.
    const PoseCaptures* drawn = game.drawnPoses;
    game.drawnPoses = nullptr;
    game.step(p1, p2);
    // The pointer is put back after the step, so the caller's display still sees it.
    game.drawnPoses = drawn;
    // The pair is recorded under the frame just run, before F_ advances; the trim keeps frames F -
    // 399 through F.
    hist_[F_] = Pair{p1, p2};
    dropBelow(hist_, F_ - kHistoryFrames + 1);
    ++F_;
    // The checksum is keyed by the frame count after the increment. After running frame 29, F_ is
    // 30 and the hash is stored at 30.
    if (F_ % kHashEvery != 0) return;
    const std::uint32_t h = hashState(game);
    hashes_[F_] = h;
    dropBelow(hashes_, F_ - kHashFrames + 1);
    if (role_ == Role::host) {
        send("{\"t\":\"h\",\"f\":" + std::to_string(F_) + ",\"h\":" + std::to_string(h) + "}");
    } else if (const auto early = theirHash_.find(F_); early != theirHash_.end()) {
        const std::uint32_t theirs = early->second;
        theirHash_.erase(early);
        compare(F_, theirs);
    }
    // Stored host hashes below F_ can no longer meet an own checksum from runFrame, so they are
    // discarded.
    dropBelow(theirHash_, F_);
}

void Lockstep::compare(long long frame, std::uint32_t theirs) {
    const auto own = hashes_.find(frame);
    // Nothing happens when there is no own checksum for the frame (it was never taken or has been
    // trimmed), when the two agree, or when a resync has already been asked. Otherwise the guest
    // asks once and stops running frames.
    if (own == hashes_.end() || own->second == theirs || awaitSnap_) return;
    awaitSnap_ = true;
    send("{\"t\":\"resync?\"}");
}

std::string Lockstep::snapshotMessage(const FightGame& game) const {
    // The host's current F_, not the frame that mismatched, together with its generator state and
    // the saved state embedded as a JSON value.
    return "{\"t\":\"snap\",\"f\":" + std::to_string(F_) + ",\"rng\":" + std::to_string(game.random.state()) +
           ",\"state\":" + saveState(game) + "}";
}

std::string Lockstep::receive(FightGame& game, std::string_view text, double now) {
    const Json message = Json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) return "not a JSON object";
    // Any JSON object restarts the silence clock before its type is looked at, so a ping that is
    // otherwise refused still counts as heard.
    heard(now);
    const auto type = message.find("t");
    if (type == message.end() || !type->is_string()) return "no message type";
    const std::string& t = type->get_ref<const std::string&>();
    // After end(), every match message is refused.
    if (!match_) return "no match running";
    if (t == "i") return receiveInput(&message);
    if (t == "h") return receiveHash(&message);
    // Only the host answers, and it does so straight away with a snapshot of its current frame.
    if (t == "resync?") {
        if (role_ != Role::host) return "only the host answers resync?";
        send(snapshotMessage(game));
        return {};
    }
    if (t == "snap") return receiveSnapshot(game, &message);
    return "not a match message";
}

std::string Lockstep::receiveInput(const void* raw) {
    const Json& m = *static_cast<const Json*>(raw);
    const auto f = m.find("f");
    const auto d = m.find("d");
    if (f == m.end() || !isFrameNumber(*f)) return "i.f is not a frame";
    if (d == m.end()) return "i.d missing";
    const long long frame = frameOf(*f);
    // The window runs from F to F + kMaxAhead. At F = 60, frames 60..660 are accepted; 10 and
    // 100000 are refused.
    if (frame < F_ || frame > F_ + kMaxAhead) return "i.f outside the window";
    InputRecord input;
    if (std::string why = unpackInputJson(*d, input); !why.empty()) return why;
    // emplace leaves an existing entry in place, so a duplicated message is harmless.
    remoteQ_.emplace(frame, input);  // a repeated frame keeps the first copy
    return {};
}

std::string Lockstep::receiveHash(const void* raw) {
    const Json& m = *static_cast<const Json*>(raw);
    const auto f = m.find("f");
    const auto h = m.find("h");
    if (f == m.end() || !isFrameNumber(*f)) return "h.f is not a frame";
    if (h == m.end() || !isUint32(*h)) return "h.h is not an unsigned 32-bit number";
    // Both fields are validated before the role check, so a host refuses any h message.
    if (role_ != Role::guest) return "only the guest compares";
    const long long frame = frameOf(*f);
    const auto theirs = static_cast<std::uint32_t>(frameOf(*h));
    // If the guest already has its own checksum for that frame, it compares at once, whatever the
    // window. Otherwise the hash is stored for runFrame, but only within the window.
    if (hashes_.count(frame)) {
        compare(frame, theirs);
        return {};
    }
    if (frame < F_ || frame > F_ + kMaxAhead) return "h.f outside the window";
    theirHash_[frame] = theirs;
    return {};
}

std::string Lockstep::receiveSnapshot(FightGame& game, const void* raw) {
    const Json& m = *static_cast<const Json*>(raw);
    if (role_ != Role::guest) return "only the guest adopts";
    const auto f = m.find("f");
    const auto rng = m.find("rng");
    const auto state = m.find("state");
    if (f == m.end() || !isFrameNumber(*f)) return "snap.f is not a frame";
    if (rng == m.end() || !isUint32(*rng)) return "snap.rng is not an unsigned 32-bit number";
    if (state == m.end() || !state->is_object()) return "snap.state is not an object";
    const auto mode = state->find("mode");
    // Clearing awaitSnap_ here, as on a failed adoption, lets the next mismatch ask again.
    if (mode == state->end() || *mode != "online") {
        awaitSnap_ = false;
        return "snap.state is not an online match";
    }
    const long long frame = frameOf(*f);
    // tryAdoptState returns "" when it took the state; the generator state and F_ are only touched
    // after that.
    if (std::string why = tryAdoptState(game, state->dump()); !why.empty()) {
        // Refused: the live game stays, and the next mismatch asks again.
        awaitSnap_ = false;
        return why;
    }
    game.random.setState(static_cast<std::uint32_t>(frameOf(*rng)));
    // reached is where the guest had got to. If the host was ahead (guest at 40, snapshot at 43),
    // nothing is re-run. If the host was behind (guest at 43, snapshot at 40), frames 40..42 are
    // replayed from hist_.
    const long long reached = F_;
    F_ = frame;
    awaitSnap_ = false;
    ++resyncs_;
    // Inputs of frames the host has already run are of no further use.
    dropBelow(localQ_, F_);
    dropBelow(remoteQ_, F_);
    dropBelow(theirHash_, F_);
    // Re-run the own recorded frames on top, silently.
    FightGame::EventSink sink = std::move(game.onEvent);
    game.onEvent = nullptr;
    while (F_ < reached) {
        const auto it = hist_.find(F_);
        // If a pair is missing, for example when the guest is more than kHistoryFrames ahead, the
        // replay stops and F_ stays where it stopped.
        if (it == hist_.end()) break;
        const Pair pair = it->second;
        runFrame(game, pair.p1, pair.p2);
    }
    game.onEvent = std::move(sink);
    return {};
}

std::vector<std::string> Lockstep::takeOutgoing() {
    std::vector<std::string> out;
    // The swap leaves the outbox empty, ready for new messages.
    out.swap(outbox_);
    return out;
}

Health Lockstep::health(double now) const {
    // The checks run in order: a stall longer than kStallLostMs first, then silence, then the
    // stall badge. Silence is checked even when no match runs.
    if (match_ && stallFrames_ > 0 && now - stallSince_ > kStallLostMs) return Health::lost;
    if (now - lastRecv_ > kSilenceMs) return Health::timedOut;
    if (match_ && stalled(now)) return Health::stalled;
    return Health::ok;
}

std::string Lockstep::stateJson() const {
    Json j = Json::object();
    j["match"] = match_;
    j["role"] = role_ == Role::host ? "host" : "guest";
    j["F"] = F_;
    j["D"] = D_;
    j["nextLocal"] = nextLocal_;
    auto inputs = [](const std::map<long long, InputRecord>& q) {
        Json o = Json::object();
        // Each record is re-packed and parsed, so queues show as objects keyed by frame with
        // actions given by name.
        for (const auto& [frame, input] : q) o[std::to_string(frame)] = Json::parse(packInput(input));
        return o;
    };
    j["localQ"] = inputs(localQ_);
    j["remoteQ"] = inputs(remoteQ_);
    Json pending = Json::array();
    for (double code : pending_) pending.push_back(ACTION_NAMES[static_cast<std::size_t>(code)]);
    j["pending"] = pending;
    Json hist = Json::object();
    for (const auto& [frame, pair] : hist_)
        hist[std::to_string(frame)] = Json::array({Json::parse(packInput(pair.p1)), Json::parse(packInput(pair.p2))});
    j["hist"] = hist;
    Json hashes = Json::object();
    for (const auto& [frame, h] : hashes_) hashes[std::to_string(frame)] = h;
    j["hashes"] = hashes;
    Json theirs = Json::object();
    for (const auto& [frame, h] : theirHash_) theirs[std::to_string(frame)] = h;
    j["theirHash"] = theirs;
    j["awaitSnap"] = awaitSnap_;
    j["stallFrames"] = stallFrames_;
    j["stallSince"] = stallSince_;
    j["lastRecv"] = lastRecv_;
    j["resyncs"] = resyncs_;
    j["seed"] = seed_;
    return j.dump();
}

}  // namespace zorv::online

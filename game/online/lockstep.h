#pragma once
// Deterministic lockstep for online versus: both machines run the same fight from the same
// input records, each local input applied `D` frames after it was made. The core owns the
// match part of the connection (queues, history, checksums, resync) and the connection's two
// time limits; the shell owns the transport and hands every match message in as text. Time is
// always an argument (milliseconds), so the limits can be tested without waiting.
//
// GL-free and Emscripten-free: built natively for the tests and into the page's module.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/fight_game.h"
#include "sim/input.h"

namespace zorv::online {

inline constexpr int kHistoryFrames = 400;   // input pairs kept for re-running after a resync
inline constexpr int kHashFrames = 600;      // own checksums kept
inline constexpr int kHashEvery = 30;        // a checksum every half second
inline constexpr int kMaxAhead = 600;        // an `i` or `h` further ahead than this is dropped
inline constexpr double kStallAttempts = 20;     // stalled step attempts before the badge shows
inline constexpr double kStallShowMs = 400;      // ... and how long the stall must have lasted
inline constexpr double kStallLostMs = 20000;    // a stall this long ends the connection
inline constexpr double kSilenceMs = 12000;      // nothing received this long ends it too
inline constexpr double kDefaultPingMs = 80;     // assumed before the first pong

// The input delay for a smoothed round trip: clamp(ceil(rtt / 2 / 16.67) + 2, 3, 10); a ping
// of 0 (not measured yet) counts as 80 ms.
int delayForPing(double pingMs);

// The checksum text: round, phase, phase frame, timer and frame, then per fighter its roster
// index, hp, position, state, attack frame, state time, meter, rounds and attack key.
std::string hashText(const FightGame& game);
// djb2-xor over the text's character codes, as an unsigned 32-bit number.
std::uint32_t hashOfText(std::string_view text);
inline std::uint32_t hashState(const FightGame& game) { return hashOfText(hashText(game)); }

// The local input made safe to send: finite numbers within -1..1 (others 0 or clamped),
// known actions only, no CPU mark.
InputRecord sanitizeInput(const InputRecord& input);
// The compact JSON form: x, y, z, actions by name, and guard, jump, blockAll only when set.
std::string packInput(const InputRecord& input);
// Reads a packed input strictly: "" and `out` filled, or why it is refused (a number that is
// not finite or outside -1..1, an unknown action, a field of the wrong kind).
std::string unpackInput(std::string_view json, InputRecord& out);

enum class Role { host, guest };

// What the connection watch sees.
enum class Health { ok, stalled, lost, timedOut };

class Lockstep {
public:
    // A link came up (or a message arrived): the silence clock restarts.
    void connected(double now) { lastRecv_ = now; }
    void heard(double now) { lastRecv_ = now; }

    // Beginning a match: queues emptied, frames 0..D-1 of both queues neutral, nextLocal = D.
    void begin(Role role, int delay, std::uint32_t seed);
    void end() { match_ = false; }
    bool running() const { return match_; }

    // One step attempt with Player I's record of this call. Returns true when a frame ran.
    bool step(FightGame& game, const InputRecord& local, double now);

    // A match message (`i`, `h`, `resync?`, `snap`) as JSON text. Returns "" when it was used,
    // otherwise why it was dropped; a dropped message changes nothing. Also restarts the
    // silence clock when the text is a JSON object.
    std::string receive(FightGame& game, std::string_view text, double now);

    // Messages to send, in order, as JSON texts; taking them empties the outbox.
    std::vector<std::string> takeOutgoing();

    Health health(double now) const;
    // Whether the badge should say the game waits for the opponent.
    bool stalled(double now) const { return stallFrames_ > kStallAttempts && now - stallSince_ > kStallShowMs; }

    // The connection state as JSON, maps as objects keyed by frame.
    std::string stateJson() const;

    Role role() const { return role_; }
    long long frame() const { return F_; }
    int delay() const { return D_; }
    long long nextLocal() const { return nextLocal_; }
    int resyncs() const { return resyncs_; }
    bool awaitingSnapshot() const { return awaitSnap_; }
    double stallFrames() const { return stallFrames_; }
    std::uint32_t seed() const { return seed_; }
    const std::map<long long, std::uint32_t>& hashes() const { return hashes_; }
    const std::vector<double>& pending() const { return pending_; }

    // The snapshot message the host sends in answer to `resync?` (also for measuring it).
    std::string snapshotMessage(const FightGame& game) const;

private:
    struct Pair {
        InputRecord p1, p2;
    };
    void runFrame(FightGame& game, const InputRecord& p1, const InputRecord& p2);
    void compare(long long frame, std::uint32_t theirs);
    std::string receiveInput(const void* message);
    std::string receiveHash(const void* message);
    std::string receiveSnapshot(FightGame& game, const void* message);
    void send(std::string text) { outbox_.push_back(std::move(text)); }

    Role role_ = Role::host;
    bool match_ = false;
    long long F_ = 0;
    int D_ = 5;
    long long nextLocal_ = 0;
    std::map<long long, InputRecord> localQ_, remoteQ_;
    std::vector<double> pending_;
    std::map<long long, Pair> hist_;
    std::map<long long, std::uint32_t> hashes_;
    std::map<long long, std::uint32_t> theirHash_;
    bool awaitSnap_ = false;
    double stallFrames_ = 0;
    double stallSince_ = 0;
    double lastRecv_ = 0;
    int resyncs_ = 0;
    std::uint32_t seed_ = 0;
    std::vector<std::string> outbox_;
};

}  // namespace zorv::online

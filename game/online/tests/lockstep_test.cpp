// Two simulated peers, each a FightGame with its lockstep core, joined by a simulated link that
// delays every message by a seeded random latency (so messages overtake each other), and can
// duplicate or drop them.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "online/lockstep.h"
#include "sim/state.h"

namespace zorv::online {
namespace {

using Json = nlohmann::json;
// One display tick at 60 Hz.
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr std::uint32_t kSeed = 0xC0FFEEu;

// Both machines start a match the same way: a local versus match, then the online mode and
// the fight generator seeded with the match seed.
void startOnline(FightGame& game, std::uint32_t seed) {
    // Both peers pick the same roster selection and reseed the generator with the match seed, so
    // they start from identical states.
    game.start("local", MatchSelection{{{3, 2}, {5, 4}}});
    game.mode = "online";
    game.difficulty = 1;
    game.random = GameRandom::mulberry32(seed);
}

// A scripted player: stick and buttons drawn from its own generator, held for a few frames.
struct Script {
    std::mt19937 rng;
    InputRecord held;
    int left = 0;
    explicit Script(std::uint32_t seed) : rng(seed) {}
    // While left counts down, the held stick and flags repeat with actions cleared, so a button
    // press lasts one frame. A new choice then holds for 0 to 11 further ticks.
    InputRecord next() {
        if (left-- > 0) {
            InputRecord r = held;
            r.actions.clear();
            return r;
        }
        left = static_cast<int>(rng() % 12);
        InputRecord r;
        const int dir = static_cast<int>(rng() % 9);
        // dir runs 0..8: x takes -1, 0 or 1 from dir % 3, and y is -1 only for dir 6 to 8.
        r.x = dir % 3 - 1;
        r.y = (dir / 3) == 2 ? -1 : 0;
        r.z = (rng() % 6 == 0) ? 1 : 0;
        r.guard = rng() % 5 == 0;
        r.jump = rng() % 17 == 0;
        // About one call in three presses one action code from 0 to 15.
        if (rng() % 3 == 0) r.actions.push_back(static_cast<double>(rng() % 16));
        held = r;
        return r;
    }
};

struct Peer {
    FightGame game;
    Lockstep core;
    Script script;
    // Keyed by core.frame() after the step, which is the frame number after the increment.
    std::map<long long, std::uint64_t> sums;  // full-state checksum after each frame
    std::vector<std::string> held;            // sent but not delivered by runTogether
    // Both peers start from kSeed with delay 5 and a silence clock at 0; they differ only in role
    // and script seed.
    Peer(Role role, std::uint32_t scriptSeed) : game({}, 99), script(scriptSeed) {
        startOnline(game, kSeed);
        core.begin(role, 5, kSeed);
        core.connected(0);
    }
};

struct Pair {
    // The two scripts use different seeds, so the players make different inputs.
    Peer host{Role::host, 11};
    Peer guest{Role::guest, 22};
    struct Message {
        double at;
        bool toGuest;
        std::string text;
    };
    std::vector<Message> inFlight;
    std::mt19937 latency{7};
    double now = 0;
    int duplicateEvery = 0;  // every n-th message travels twice (0: never)
    std::function<bool(const std::string&)> dropOnce;  // drops the first message it accepts
    int sent = 0;

    // Drains the peer's outbox. Each message gets a latency of 10 to 59 ms, so a later message can
    // arrive before an earlier one; a duplicate trails its copy by a further 0 to 29 ms.
    void post(Peer& from, bool toGuest) {
        for (std::string& text : from.core.takeOutgoing()) {
            ++sent;
            // dropOnce is cleared after its first match, so at most one message is lost in a run.
            if (dropOnce && dropOnce(text)) {
                dropOnce = nullptr;
                continue;
            }
            const double delay = 10 + static_cast<double>(latency() % 50);
            inFlight.push_back({now + delay, toGuest, text});
            if (duplicateEvery && sent % duplicateEvery == 0)
                inFlight.push_back({now + delay + static_cast<double>(latency() % 30), toGuest, text});
        }
    }
    void deliver() {
        // stable_sort keeps posting order for equal arrival times. Then every message due by now
        // is delivered, whatever its return value.
        std::stable_sort(inFlight.begin(), inFlight.end(), [](const Message& a, const Message& b) { return a.at < b.at; });
        while (!inFlight.empty() && inFlight.front().at <= now) {
            const Message m = inFlight.front();
            inFlight.erase(inFlight.begin());
            Peer& to = m.toGuest ? guest : host;
            to.core.receive(to.game, m.text, now);
        }
    }
    static void stepPeer(Peer& p, double now) {
        if (p.core.step(p.game, p.script.next(), now)) p.sums[p.core.frame()] = stateChecksum(p.game);
    }
    // One display tick: the guest's display runs slower, skipping every seventh tick.
    void tick(int n) {
        now += kFrameMs;
        deliver();
        stepPeer(host, now);
        post(host, true);
        // Tick numbers with n % 7 == 3 skip the guest, so the guest steps in only 6 of every 7
        // ticks and the host has to wait for its input.
        if (n % 7 != 3) {
            stepPeer(guest, now);
            post(guest, false);
        }
    }
    int ticks = 0;
    void run(int count) {
        for (int i = 0; i < count; ++i) tick(ticks++);
    }
    // Frames both have run, compared; returns how many.
    int agreeingFrames(long long from = 0) const {
        int count = 0;
        // Only frames that both peers ran are compared, and each disagreement fails with the frame
        // number.
        for (const auto& [frame, sum] : host.sums) {
            if (frame < from) continue;
            const auto other = guest.sums.find(frame);
            if (other == guest.sums.end()) continue;
            EXPECT_EQ(sum, other->second) << "frame " << frame;
            ++count;
        }
        return count;
    }
};

TEST(Lockstep, ScriptedMatchStaysIdenticalOverAnUnevenLink) {
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant ? "duplicates and one lost checksum" : "delayed and reordered");
        Pair pair;
        if (variant) {
            pair.duplicateEvery = 5;
            // Only the first checksum message is lost. The guest simply never compares that frame,
            // so no resync follows.
            pair.dropOnce = [](const std::string& text) { return text.rfind("{\"t\":\"h\"", 0) == 0; };
        }
        pair.run(3000);
        // 3000 ticks with the guest missing one tick in seven must still give more than 2400
        // frames run on both sides.
        EXPECT_GT(pair.agreeingFrames(), 2400);
        EXPECT_EQ(pair.host.core.resyncs() + pair.guest.core.resyncs(), 0);
        EXPECT_FALSE(pair.guest.core.awaitingSnapshot());
        // The fight really happened: both took damage or the round changed.
        EXPECT_TRUE(pair.host.game.fighters[0].hp < 1000 || pair.host.game.fighters[1].hp < 1000 ||
                    pair.host.game.round > 1);
    }
}

TEST(Lockstep, DelayFollowsThePing) {
    // 20 ms gives ceil(0.6) + 2 = 3. 1 ms also gives 3. 0 and NaN fall back to 80 ms and give 5.
    const struct { double ping; int delay; } cases[] = {{80, 5}, {20, 3}, {400, 10}, {0, 5}, {1, 3}, {NAN, 5}};
    for (const auto& c : cases) EXPECT_EQ(delayForPing(c.ping), c.delay) << c.ping;
}

TEST(Lockstep, PressWhileTheQueueIsFullTravelsWithTheNextQueuedFrame) {
    FightGame game({}, 1);
    startOnline(game, 1);
    Lockstep core;
    core.begin(Role::host, 3, 1);
    // Each call queues frames 3, 4, 5 and 6 in turn; the first three calls run frames 0 to 2, and
    // the fourth finds no remote input for frame 3.
    for (int i = 0; i < 4; ++i) core.step(game, {}, 0);  // frames 0..2 run, 3 waits
    EXPECT_EQ(core.frame(), 3);
    EXPECT_EQ(core.nextLocal(), 7);
    core.takeOutgoing();
    InputRecord press;
    press.add(Action::lp);
    core.step(game, press, 0);  // queue full: kept
    EXPECT_EQ(core.pending().size(), 1u);
    EXPECT_TRUE(core.takeOutgoing().empty());
    // The opponent's input for frame 3 arrives; the queue frees up.
    EXPECT_EQ(core.receive(game, R"({"t":"i","f":3,"d":{"x":0,"y":0,"z":0,"actions":[]}})", 0), "");
    // This call still sees F = 3, so the queue is still full; it only runs frame 3, leaving F at
    // 4.
    core.step(game, {}, 0);
    EXPECT_EQ(core.frame(), 4);
    InputRecord kick;
    kick.add(Action::lk);
    // Now nextLocal 7 ≤ F 4 + D 3, so frame 7 is queued with the pending lp first, then lk.
    core.step(game, kick, 0);
    const auto out = core.takeOutgoing();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Json::parse(out[0]), Json::parse(R"({"t":"i","f":7,"d":{"x":0,"y":0,"z":0,"actions":["lp","lk"]}})"));
    EXPECT_TRUE(core.pending().empty());
}

// Runs host and guest side by side with instant delivery up to frame `to`.
void runTogether(Peer& host, Peer& guest, long long to) {
    // Each side stops at `to` on its own, and inputs are delivered at once, so both can always
    // reach it.
    while (host.core.frame() < to || guest.core.frame() < to) {
        if (host.core.frame() < to) Pair::stepPeer(host, 0);
        if (guest.core.frame() < to) Pair::stepPeer(guest, 0);
        // Only inputs travel here; the rest waits in `held` for the test to look at.
        for (Peer* from : {&host, &guest}) {
            Peer& to = from == &host ? guest : host;
            for (auto& t : from->core.takeOutgoing()) {
                if (t.rfind("{\"t\":\"i\"", 0) == 0) to.core.receive(to.game, t, 0);
                else from->held.push_back(t);
            }
        }
    }
}

TEST(Lockstep, HostChecksumEarlyOrLate) {
    const struct { bool early; bool mismatch; } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.early ? "early" : "late") + (c.mismatch ? " mismatch" : " match"));
        Peer host(Role::host, 1), guest(Role::guest, 2);
        runTogether(host, guest, 30);
        // Xoring with 1 changes the low bit, which forces a mismatch while the frame stays the
        // same.
        const std::uint32_t h = host.core.hashes().at(30) ^ (c.mismatch ? 1u : 0u);
        const std::string msg = "{\"t\":\"h\",\"f\":30,\"h\":" + std::to_string(h) + "}";
        // For the early case, a fresh guest at frame 0 stores the hash (30 is within 0..600). It
        // then plays against a new host with the same script seed, so its own checksum at 30 is
        // taken later in runTogether.
        Peer fresh(Role::guest, 2);
        Peer& g = c.early ? fresh : guest;
        if (c.early) {
            EXPECT_EQ(g.core.receive(g.game, msg, 0), "");  // kept until the guest gets there
            Peer host2(Role::host, 1);
            runTogether(host2, g, 30);
        } else {
            // The guest has already run frame 30, so its own checksum exists and the comparison
            // happens at once.
            EXPECT_EQ(g.core.receive(g.game, msg, 0), "");
        }
        auto out = g.core.takeOutgoing();
        // In the early case the resync request was raised inside runTogether, which parks it in
        // held.
        out.insert(out.end(), g.held.begin(), g.held.end());
        const bool asked = std::count(out.begin(), out.end(), std::string("{\"t\":\"resync?\"}")) == 1;
        EXPECT_EQ(asked, c.mismatch);
        EXPECT_EQ(g.core.awaitingSnapshot(), c.mismatch);
        // Waiting for the snapshot freezes the guest.
        const long long frame = g.core.frame();
        g.core.step(g.game, {}, 0);
        if (c.mismatch) EXPECT_EQ(g.core.frame(), frame);
    }
}

TEST(Lockstep, DivergenceHealsWithTheGeneratorState) {
    Pair pair;
    pair.run(700);
    const long long at = pair.guest.core.frame();
    // The guest drifts: another life and another generator state.
    pair.guest.game.fighters[0].hp -= 37;
    pair.guest.game.random.setState(pair.guest.game.random.state() ^ 0x5555u);
    const double driftAt = pair.now;
    while (pair.guest.core.resyncs() == 0 && pair.now - driftAt < 3000) pair.run(1);
    ASSERT_EQ(pair.guest.core.resyncs(), 1);
    // Within half a second (30 frames) plus the link's round trip (at most 2 × 60 ms + waits).
    EXPECT_LE(pair.now - driftAt, 30 * kFrameMs + 2 * 60 + 4 * kFrameMs + 500);
    const long long healed = pair.guest.core.frame();
    pair.run(600);
    EXPECT_GT(pair.agreeingFrames(healed), 400);
    EXPECT_EQ(pair.guest.core.resyncs(), 1);
    // The next draws agree: compare the generators at a frame both have reached.
    Peer& host = pair.host;
    Peer& guest = pair.guest;
    // Steps whichever peer is behind, on its own and with 1 ms time steps, until both stand at the
    // same frame. The generator comparison is only meaningful there.
    while (host.core.frame() != guest.core.frame()) {
        if (host.core.frame() < guest.core.frame()) {
            pair.deliver();
            Pair::stepPeer(host, pair.now);
            pair.post(host, true);
        } else {
            pair.deliver();
            Pair::stepPeer(guest, pair.now);
            pair.post(guest, false);
        }
        pair.now += 1;
    }
    EXPECT_EQ(host.game.random.state(), guest.game.random.state());
    EXPECT_EQ(host.game.random(), guest.game.random());
    // Only checks that the guest had advanced during the first 700 ticks.
    EXPECT_GT(at, 0);
}

TEST(Lockstep, SnapshotWhileHostIsAheadOrBehind) {
    for (bool hostAhead : {true, false}) {
        SCOPED_TRACE(hostAhead ? "host ahead" : "host behind");
        Peer host(Role::host, 1), guest(Role::guest, 2);
        runTogether(host, guest, 40);
        // Changes a position that enters the checksum and the saved state.
        guest.game.fighters[1].x += 0.25;  // drift
        // One side runs three frames further with what it already has.
        Peer& ahead = hostAhead ? host : guest;
        // The queues already hold input up to a few frames past 40 (the delay is 5), so these
        // steps run without new messages.
        for (int i = 0; i < 3; ++i) Pair::stepPeer(ahead, 0);
        ASSERT_EQ(ahead.core.frame(), 43);
        // The messages of the side that ran ahead go to the other side. When the guest is ahead,
        // this gives the host the input it needs to catch up below.
        for (auto& t : ahead.core.takeOutgoing()) {
            Peer& other = hostAhead ? guest : host;
            other.core.receive(other.game, t, 0);
        }
        EXPECT_EQ(guest.core.receive(guest.game, host.core.snapshotMessage(host.game), 0), "");
        EXPECT_EQ(guest.core.resyncs(), 1);
        // Either way the guest ends at 43: with the host ahead it jumps there, and with the host
        // behind it adopts 40 and replays 40 to 42 from its history.
        EXPECT_EQ(guest.core.frame(), 43);
        if (!hostAhead) {
            // The host catches up with the inputs the guest has sent.
            for (int i = 0; i < 3; ++i) Pair::stepPeer(host, 0);
        }
        EXPECT_EQ(host.core.frame(), 43);
        EXPECT_EQ(stateChecksum(host.game), stateChecksum(guest.game));
        runTogether(host, guest, 200);
        EXPECT_EQ(stateChecksum(host.game), stateChecksum(guest.game));
        EXPECT_EQ(host.game.random.state(), guest.game.random.state());
    }
}

// The connection state without the silence clock, which every message restarts.
std::string stateWithoutClock(const Lockstep& core) {
    Json j = Json::parse(core.stateJson());
    j.erase("lastRecv");
    return j.dump();
}

TEST(Lockstep, RefusedSnapshotLeavesTheGuestAsItWas) {
    Peer host(Role::host, 1), guest(Role::guest, 2);
    runTogether(host, guest, 20);
    // The drift makes the guest's checksum at 30 differ from the host's, so the true host hash
    // below is a mismatch.
    guest.game.fighters[0].hp = 1;
    runTogether(host, guest, 30);
    ASSERT_EQ(guest.core.receive(guest.game, "{\"t\":\"h\",\"f\":30,\"h\":" + std::to_string(host.core.hashes().at(30)) + "}", 0), "");
    ASSERT_TRUE(guest.core.awaitingSnapshot());
    Json snap = Json::parse(host.core.snapshotMessage(host.game));
    const struct { const char* name; std::function<void(Json&)> spoil; } cases[] = {
        {"unknown fighter state", [](Json& s) { s["state"]["fighters"][0]["state"] = "flying"; }},
        {"not an online match", [](Json& s) { s["state"]["mode"] = "cpu"; }},
        {"hp as text", [](Json& s) { s["state"]["fighters"][1]["hp"] = "lots"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json bad = snap;
        c.spoil(bad);
        const std::uint64_t before = stateChecksum(guest.game);
        const std::uint32_t rng = guest.game.random.state();
        // Each refusal clears awaitSnap_, so later cases start from a guest that is not waiting,
        // while resyncs, frame and game stay the same.
        EXPECT_NE(guest.core.receive(guest.game, bad.dump(), 0), "");
        EXPECT_EQ(stateChecksum(guest.game), before);
        EXPECT_EQ(guest.game.random.state(), rng);
        EXPECT_EQ(guest.core.resyncs(), 0);
        EXPECT_EQ(guest.core.frame(), 30);
        EXPECT_FALSE(guest.core.awaitingSnapshot());
    }
}

TEST(Lockstep, StallAndSilenceLimitsOnAnInjectedClock) {
    FightGame game({}, 1);
    startOnline(game, 1);
    Lockstep core;
    core.connected(1000);
    core.begin(Role::guest, 3, 1);
    // These three steps run frames 0 to 2 on the neutral records that begin put in both queues.
    for (int i = 0; i < 3; ++i) core.step(game, {}, 1000);
    // Nothing more from the host: every attempt stalls from here on.
    double t = 1000;
    // 25 attempts at 1010 to 1250 all stall, so stallSince is 1010 and the count of 25 is above
    // kStallAttempts.
    for (int i = 0; i < 25; ++i) core.step(game, {}, t += 10);
    // 399 ms is not above kStallShowMs; 20000 ms is not above kStallLostMs, but 20001 ms is.
    const struct { double now; Health health; bool stalled; } cases[] = {
        {1010 + 399, Health::ok, false},      // stalled attempts, but not for 400 ms yet
        {1010 + 401, Health::stalled, true},
        {1010 + 20000, Health::stalled, true},
        {1010 + 20001, Health::lost, true},
    };
    // now is then below lastRecv, so silence never exceeds its limit here.
    core.heard(30000);  // pings keep arriving: only the stall counts
    for (const auto& c : cases) {
        EXPECT_EQ(core.health(c.now), c.health) << c.now;
        EXPECT_EQ(core.stalled(c.now), c.stalled) << c.now;
    }
    // This core never begins a match, so only the silence clock counts.
    Lockstep quiet;
    quiet.connected(5000);
    EXPECT_EQ(quiet.health(5000 + 12000), Health::ok);
    EXPECT_EQ(quiet.health(5000 + 12001), Health::timedOut);
    // ping is refused as no match is running, but it is a JSON object, so the clock restarts at
    // 16000 first.
    quiet.receive(game, "{\"t\":\"ping\",\"at\":1}", 16000);
    EXPECT_EQ(quiet.health(5000 + 12001), Health::ok);
}

// An independent djb2-xor over the text for the table below.
std::uint32_t reference(const std::string& text) {
    std::uint64_t h = 5381;
    // Uses 64-bit arithmetic with an explicit mod 2^32, so it checks hashOfText's wrap-around
    // independently.
    for (unsigned char c : text) h = ((h * 33) % 4294967296ull) ^ c;
    return static_cast<std::uint32_t>(h);
}

TEST(Lockstep, HashStateTextAndValue) {
    EXPECT_EQ(hashOfText(""), 5381u);
    EXPECT_EQ(hashOfText("a"), 177604u);
    FightGame game({}, 1);
    game.start("local", MatchSelection{{{3, 2}, {5, 4}}});
    const std::string fresh = hashText(game);
    // Positions show as ±1720 because x is scaled by 1000; hp 1000 shows as 10000 because hp is
    // scaled by 10.
    EXPECT_EQ(fresh, "1|intro|0|5940|0|3,10000,-1720,0,0,idle,0,0,0,0,|5,10000,1720,0,0,idle,0,0,0,0,");
    struct Case {
        const char* name;
        std::function<void(FightGame&)> set;
        std::string text;
    };
    const Case cases[] = {
        {"negative half rounds up", [](FightGame& g) { g.fighters[0].x = -0.0625; g.fighters[0].y = -0.0005; },
         "1|intro|0|5940|0|3,10000,-62,0,0,idle,0,0,0,0,|5,10000,1720,0,0,idle,0,0,0,0,"},
        {"positive half and fractions", [](FightGame& g) {
             // z scales to 13, meter 12.35 to 124, and hp 999.95 to 10000. stateTime -3.7
             // truncates to -3, and the NaN attack frame counts as 0.
             g.fighters[1].z = 0.0125; g.fighters[1].meter = 12.35; g.fighters[1].hp = 999.95;
             g.phaseFrame = 12.5; g.fighters[1].stateTime = -3.7; g.fighters[1].attackFrame = NAN; },
         "1|intro|12.5|5940|0|3,10000,-1720,0,0,idle,0,0,0,0,|5,10000,1720,13,0,idle,0,-3,124,0,"},
        {"running attack", [](FightGame& g) {
             g.phase = "fight"; g.fighters[0].state = "attack"; g.fighters[0].attack.present = true;
             // attackFrame 6.9 truncates to 6, and the attack key ends the fighter's entry.
             g.fighters[0].attack.value.key = "jab"; g.fighters[0].attackFrame = 6.9; g.fighters[0].rounds = 1; },
         "1|fight|0|5940|0|3,10000,-1720,0,0,attack,6,0,0,1,jab|5,10000,1720,0,0,idle,0,0,0,0,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FightGame g({}, 1);
        g.start("local", MatchSelection{{{3, 2}, {5, 4}}});
        c.set(g);
        EXPECT_EQ(hashText(g), c.text);
        EXPECT_EQ(hashState(g), reference(c.text));
    }
}

TEST(Lockstep, HostileMessagesAreDroppedWithoutChange) {
    Peer host(Role::host, 1), guest(Role::guest, 2);
    runTogether(host, guest, 60);
    // Covers bad JSON, wrong types, frames out of the window, bad field values, unknown fields,
    // and roles that may not act on a message.
    const char* messages[] = {
        "not json", "[]", "42", "{}", R"({"t":5})", R"({"t":"hello"})", R"({"t":"i"})",
        R"({"t":"i","f":-1,"d":{}})", R"({"t":"i","f":70.5,"d":{}})", R"({"t":"i","f":"70","d":{}})",
        R"({"t":"i","f":10,"d":{}})",                    // before F
        R"({"t":"i","f":100000,"d":{}})",                // far ahead
        R"({"t":"i","f":70,"d":{"x":2}})", R"({"t":"i","f":70,"d":{"x":"left"}})",
        R"({"t":"i","f":70,"d":{"x":1e400}})", R"({"t":"i","f":70,"d":{"actions":["fly"]}})",
        R"({"t":"i","f":70,"d":{"actions":"lp"}})", R"({"t":"i","f":70,"d":{"actions":[1]}})",
        R"({"t":"i","f":70,"d":{"ai":true}})", R"({"t":"i","f":70,"d":{"guard":"yes"}})",
        R"({"t":"i","f":70,"d":[]})",
        R"({"t":"h","f":90,"h":-1})", R"({"t":"h","f":90,"h":4294967296})", R"({"t":"h","f":90,"h":1.5})",
        R"({"t":"h","f":9000,"h":1})", R"({"t":"snap","f":60})", R"({"t":"snap","f":60,"rng":1,"state":[]})",
        R"({"t":"snap","f":60,"rng":-4,"state":{}})", R"({"t":"snap","f":60,"rng":1,"state":{"mode":"online"}})",
        R"({"t":"resync?"})",                            // the guest never answers one
    };
    for (const char* m : messages) {
        SCOPED_TRACE(m);
        // A refused message must leave the game checksum, the core state apart from its clock, and
        // the outbox unchanged.
        const std::uint64_t sum = stateChecksum(guest.game);
        const std::string state = stateWithoutClock(guest.core);
        std::string why;
        EXPECT_NO_THROW(why = guest.core.receive(guest.game, m, 0));
        EXPECT_NE(why, "");
        EXPECT_EQ(stateChecksum(guest.game), sum);
        EXPECT_EQ(stateWithoutClock(guest.core), state);
        EXPECT_TRUE(guest.core.takeOutgoing().empty());
    }
    // A host ignores what only a guest acts on.
    for (const char* m : {R"({"t":"h","f":60,"h":1})", R"({"t":"snap","f":0,"rng":1,"state":{}})"}) {
        const std::string state = stateWithoutClock(host.core);
        EXPECT_NE(host.core.receive(host.game, m, 0), "");
        EXPECT_EQ(stateWithoutClock(host.core), state);
    }
}

TEST(Lockstep, PackedInputRules) {
    InputRecord wild;
    wild.x = NAN;
    wild.y = -7;
    wild.z = 0.5;
    wild.actions.push_back(3);
    wild.actions.push_back(99);
    wild.actions.push_back(3);
    wild.guard = true;
    wild.ai = true;
    // NaN becomes 0, -7 is clamped to -1, the codes 3, 99, 3 leave only "rk", guard stays and ai
    // is dropped.
    EXPECT_EQ(Json::parse(packInput(wild)), Json::parse(R"({"x":0,"y":-1,"z":0.5,"actions":["rk"],"guard":true})"));
    InputRecord back;
    EXPECT_EQ(unpackInput(packInput(wild), back), "");
    // Unpacking and packing again gives the same text, so the packed form round-trips.
    EXPECT_EQ(packInput(back), packInput(wild));
    // One unknown name refuses the whole record.
    EXPECT_NE(unpackInput(R"({"x":0,"actions":["lp","nope"]})", back), "");
}

}  // namespace
}  // namespace zorv::online

namespace zorv::online {
namespace {

// A state from deep in a match (move histories, the CPU's perception maps) must arrive whole:
// maps keep their entry order, numbers their exact bits.
TEST(Lockstep, SnapshotOfALongMatchAdoptsExactly) {
    Peer host(Role::host, 5), guest(Role::guest, 6);
    // 1200 frames is more than kHistoryFrames and kHashFrames, so the history and checksum maps
    // have been trimmed by then.
    runTogether(host, guest, 1200);
    guest.game.fighters[0].hp -= 5;
    const std::string snap = host.core.snapshotMessage(host.game);
    EXPECT_EQ(guest.core.receive(guest.game, snap, 0), "");
    // Comparing the saved texts checks entry order and exact numbers, not only the checksum
    // fields.
    EXPECT_EQ(saveState(guest.game), saveState(host.game));
    EXPECT_EQ(stateChecksum(guest.game), stateChecksum(host.game));
}

}  // namespace
}  // namespace zorv::online

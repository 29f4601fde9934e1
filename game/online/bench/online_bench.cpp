// Figures for online play, printed (not timed tests): the snapshot of a mid-match state (size
// in bytes, the host's time to write it, the guest's adoption plus re-run time), the bytes
// each peer sends per second of a running match, and a bounded fuzz run over the message
// handler and the state adoption (seeded mutations of real messages; no crash allowed).
//
//   online_bench [fuzz-executions]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "online/lockstep.h"
#include "sim/state.h"

using namespace zorv;
using namespace zorv::online;
using Clock = std::chrono::steady_clock;

namespace {

void startOnline(FightGame& g, std::uint32_t seed) {
    g.start("local", MatchSelection{{{3, 2}, {5, 4}}});
    g.mode = "online";
    g.random = GameRandom::mulberry32(seed);
}

InputRecord scripted(std::mt19937& rng) {
    InputRecord r;
    r.x = static_cast<double>(rng() % 3) - 1;
    r.guard = rng() % 6 == 0;
    if (rng() % 4 == 0) r.actions.push_back(static_cast<double>(rng() % 12));
    return r;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    const long fuzzRuns = argc > 1 ? std::atol(argv[1]) : 20000;
    FightGame hostGame({}, 1), guestGame({}, 2);
    startOnline(hostGame, 9);
    startOnline(guestGame, 9);
    Lockstep host, guest;
    host.begin(Role::host, 5, 9);
    guest.begin(Role::guest, 5, 9);
    std::mt19937 a(1), b(2);
    std::size_t bytes[2] = {0, 0};
    std::vector<std::string> corpus;
    const int frames = 1200;  // 20 s of play
    for (int i = 0; i < frames; ++i) {
        host.step(hostGame, scripted(a), i * 16.7);
        guest.step(guestGame, scripted(b), i * 16.7);
        for (auto& m : host.takeOutgoing()) {
            bytes[0] += m.size();
            if (corpus.size() < 64) corpus.push_back(m);
            guest.receive(guestGame, m, i * 16.7);
        }
        for (auto& m : guest.takeOutgoing()) {
            bytes[1] += m.size();
            host.receive(hostGame, m, i * 16.7);
        }
    }
    // Pings and pongs of the shell: one of each per second each way, about 30 bytes each.
    const double seconds = frames / 60.0;
    std::printf("lockstep traffic over %.0f s: host %.0f B/s, guest %.0f B/s (inputs and checksums; pings add ~60 B/s)\n",
                seconds, bytes[0] / seconds, bytes[1] / seconds);

    auto t0 = Clock::now();
    const std::string snap = host.snapshotMessage(hostGame);
    auto t1 = Clock::now();
    std::printf("snapshot at frame %lld: %zu bytes, written in %.3f ms\n", host.frame(), snap.size(), ms(t1 - t0));
    guestGame.fighters[0].hp -= 5;  // drift
    const long long reached = guest.frame();
    t0 = Clock::now();
    const std::string why = guest.receive(guestGame, snap, 0);
    t1 = Clock::now();
    std::printf("adopted (%s) and re-ran %lld frames in %.3f ms; checksums %s\n", why.empty() ? "ok" : why.c_str(),
                reached - static_cast<long long>(host.frame()) > 0 ? reached - host.frame() : 0, ms(t1 - t0),
                stateChecksum(hostGame) == stateChecksum(guestGame) ? "agree" : "differ");
    corpus.push_back(snap);
    corpus.push_back(R"({"t":"h","f":30,"h":12345})");
    corpus.push_back(R"({"t":"resync?"})");

    // Seeded mutation fuzzing of the message handler and the adoption.
    std::mt19937 fuzz(12345);
    long crashes = 0, used = 0;
    t0 = Clock::now();
    for (long run = 0; run < fuzzRuns; ++run) {
        std::string m = corpus[fuzz() % corpus.size()];
        const int edits = 1 + static_cast<int>(fuzz() % 6);
        for (int e = 0; e < edits && !m.empty(); ++e) {
            const std::size_t at = fuzz() % m.size();
            switch (fuzz() % 5) {
                case 0: m[at] = static_cast<char>(fuzz() % 256); break;
                case 1: m.erase(at, 1 + fuzz() % 8); break;
                case 2: m.insert(at, 1, "0123456789-.e{}[]\",:"[fuzz() % 20]); break;
                case 3: m.insert(at, m.substr(fuzz() % m.size(), fuzz() % 16)); break;
                default: m.resize(at); break;
            }
        }
        FightGame& game = fuzz() % 2 ? guestGame : hostGame;
        Lockstep& core = &game == &guestGame ? guest : host;
        try {
            if (core.receive(game, m, 0).empty()) ++used;
            core.takeOutgoing();
        } catch (...) {
            ++crashes;
        }
        if (!validateState(game).empty()) ++crashes;
    }
    t1 = Clock::now();
    std::printf("fuzz: %ld executions in %.0f ms, %ld accepted, %ld exceptions or invalid states\n", fuzzRuns, ms(t1 - t0),
                used, crashes);
    return crashes ? 1 : 0;
}

#include "modes/replay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "sim/geometry.h"

namespace zorv::replay {

namespace {

constexpr std::array<std::string_view, 16> KEPT = {
    "hit", "block", "wallSplat", "groundBounce", "land", "step", "projectileHit", "clash",
    "throwImpact", "armor", "ko", "getup", "dash", "sidestep", "jump", "grab"};
constexpr std::array<std::string_view, 8> SOUNDED = {
    "hit", "block", "wallSplat", "groundBounce", "throwImpact", "projectileHit", "clash", "land"};

constexpr double kMinKoIndex = 10;
constexpr double kBefore = 60, kAfter = 40, kMinLength = 30;

// The catalogue's own text for a field key of `info`, or null when the type has no such field.
const char* catalogueKey(const EventTypeInfo& info, const char* key) {
    for (const char* k : info.fields)
        if (k && std::strcmp(k, key) == 0) return k;
    return nullptr;
}

// Gives every text of a record (nested records, nullable values and every slot of fixed lists
// included) room for `size` characters up front, or sums the heap its texts hold, so that
// copying records into the ring later reuses that storage.
struct TextStorage {
    std::size_t reserve = 0;  // 0: only count
    std::size_t heap = 0;
    void operator()(const char*, std::string& s) {
        if (reserve) s.reserve(reserve);
        if (s.capacity() > std::string().capacity()) heap += s.capacity() + 1;
    }
    void operator()(const char*, double&) {}
    void operator()(const char*, bool&) {}
    template <class T> void operator()(const char* n, Nullable<T>& v) { (*this)(n, v.value); }
    template <class T, std::size_t N> void operator()(const char* n, FixedList<T, N>& l) {
        for (std::size_t i = 0; i < N; ++i) (*this)(n, l[i]);
    }
    template <class T, std::size_t N> void operator()(const char* n, std::array<T, N>& a) {
        for (T& x : a) (*this)(n, x);
    }
    template <class T, std::size_t N> void operator()(const char* n, StringMap<T, N>& m) {
        for (std::size_t i = 0; i < N; ++i) {
            (*this)(n, m.entries[i].key);
            (*this)(n, m.entries[i].value);
        }
    }
    template <class T>
        requires requires(T& t, TextStorage& v) { t.visit(v); }
    void operator()(const char*, T& record) { record.visit(*this); }
};
constexpr std::size_t kReservedText = 64;

// Visits the fields of a fighter record that drawing reads, paired with the same field of a
// second record: everything but the command interpretation's bookkeeping (the input records, the
// buffer, the command queue, the direction and button histories, the taps, the last press, the
// throw window, the hit test's remembered attack), the training panel's frame data and the CPU's
// perception. Those are most of the record's texts and none of them is drawn, so a snapshot or a
// swap leaves them out. Both records are Fighters, so a member of one sits at the same offset in
// the other.
template <class Op>
struct DrawnFields {
    Fighter& a;
    Fighter& b;
    Op op;
    template <class T> T& partner(T& field) {
        const auto offset = reinterpret_cast<char*>(&field) - reinterpret_cast<char*>(&a);
        return *reinterpret_cast<T*>(reinterpret_cast<char*>(&b) + offset);
    }
    template <class T> void operator()(const char*, T& field) { op(field, partner(field)); }
    void operator()(const char*, InputRecord&) {}
    void operator()(const char*, Nullable<Command>&) {}
    void operator()(const char*, Nullable<ThrowWindow>&) {}
    void operator()(const char*, Nullable<LastPress>&) {}
    void operator()(const char*, Nullable<FrameData>&) {}
    // The running attack is drawn; the attack remembered for the hit test (`preAtk`) is not.
    void operator()(const char*, Nullable<Move>& move) {
        if (&move != &a.preAtk) op(move, partner(move));
    }
    template <class T, std::size_t N> void operator()(const char*, FixedList<T, N>&) {}
    template <class T, std::size_t N> void operator()(const char*, StringMap<T, N>&) {}
};

struct CopyFrom {
    template <class T> void operator()(T& to, const T& from) const { to = from; }
};
struct Exchange {
    template <class T> void operator()(T& x, T& y) const {
        using std::swap;
        swap(x, y);
    }
};

// `to` takes what drawing reads of `from`; its other fields keep whatever they held.
void copyDrawn(Fighter& to, const Fighter& from) {
    DrawnFields<CopyFrom> v{to, const_cast<Fighter&>(from), {}};  // the source is only read
    to.visit(v);
}

struct Reserve {
    TextStorage& storage;
    template <class T> void operator()(T& field, T&) const { storage("", field); }
};

// Room for the drawn fields' texts only: the others are never written in a snapshot.
void reserveDrawn(Fighter& f, TextStorage& storage) {
    DrawnFields<Reserve> v{f, f, {storage}};
    f.visit(v);
}

// Copies the projectiles in flight only: a whole list would also copy every empty slot's texts.
void copyProjectiles(FixedList<Projectile, 8>& to, const FixedList<Projectile, 8>& from) {
    to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) to[i] = from[i];
}

// Exchanges what drawing reads of two records; doing it twice restores both exactly.
void swapDrawn(Fighter& x, Fighter& y) {
    DrawnFields<Exchange> v{x, y, {}};
    x.visit(v);
}

double shorterAngle(double a, double b, double f) { return a + wrapAngle(b - a) * f; }

void blendNumber(double& a, double b, double f) {
    if (std::isfinite(a) && std::isfinite(b) && std::fabs(b - a) < 2) a += (b - a) * f;
}

}  // namespace

bool keptType(std::string_view type) { return std::find(KEPT.begin(), KEPT.end(), type) != KEPT.end(); }
bool soundedType(std::string_view type) { return std::find(SOUNDED.begin(), SOUNDED.end(), type) != SOUNDED.end(); }

GameEvent EventNote::event() const {
    GameEvent e(type);
    for (std::size_t i = 0; i < count; ++i) {
        const Field& f = fields[i];
        switch (f.kind) {
            case EventValueKind::Number: e.number(f.key, f.number); break;
            case EventValueKind::Flag: e.flag(f.key, f.number != 0); break;
            case EventValueKind::Text: e.text(f.key, f.nullText ? nullptr : f.text); break;
            case EventValueKind::Move: break;
        }
    }
    return e;
}

// ---------------------------------------------------------------------------------------------
// Recorder

Recorder::Recorder() : ring_(kCapacity), events_(kEventCapacity) {
    TextStorage reserve{kReservedText};
    for (Snapshot& s : ring_) {
        for (Fighter& f : s.fighters) reserveDrawn(f, reserve);
        reserve("projectiles", s.projectiles);
    }
}

std::size_t Recorder::memoryBytes() const {
    TextStorage count;
    for (const Snapshot& s : ring_) {
        auto& slot = const_cast<Snapshot&>(s);  // counting only reads
        count("fighters", slot.fighters);
        count("projectiles", slot.projectiles);
    }
    return sizeof(*this) + ring_.capacity() * sizeof(Snapshot) + events_.capacity() * sizeof(EventNote) + count.heap;
}

void Recorder::record(const FightGame& game) {
    if (count_ == kCapacity) {
        head_ = (head_ + 1) % kCapacity;
        --count_;
        ++dropped_;
        dropStaleEvents();
    }
    Snapshot& s = ring_[(head_ + count_) % kCapacity];
    s.visualFrame = game.visualFrame;
    s.viewYaw = game.viewYaw;
    // Copy-assigned field by field: the slot's texts keep their storage.
    copyDrawn(s.fighters[0], game.fighters[0]);
    copyDrawn(s.fighters[1], game.fighters[1]);
    copyProjectiles(s.projectiles, game.projectiles);
    ++count_;
}

void Recorder::dropStaleEvents() {
    while (eventsCount_ > 0 && eventIndex(0) < 0) {
        eventsHead_ = (eventsHead_ + 1) % kEventCapacity;
        --eventsCount_;
    }
    if (koSerial_ && indexOf(*koSerial_) < 0) koSerial_.reset();
}

void Recorder::note(const GameEvent& event) {
    const EventTypeInfo* info = eventTypeInfo(event.type());
    if (!info || !keptType(info->type)) return;
    // The note belongs to the snapshot this step adds: serial = snapshots ever added.
    const std::uint64_t serial = dropped_ + count_;
    if (event.is("ko")) {
        // The knock-out's index is the last snapshot before it (-1 on an empty buffer: no replay).
        if (count_ > 0) koSerial_ = serial - 1;
        else koSerial_.reset();
        koTimeout = event.numberOr("timeout", 0) != 0;
        played = false;
    }
    if (eventsCount_ == kEventCapacity) {  // the oldest note makes room
        eventsHead_ = (eventsHead_ + 1) % kEventCapacity;
        --eventsCount_;
    }
    EventNote& n = events_[(eventsHead_ + eventsCount_) % kEventCapacity];
    n.type = info->type;
    n.serial = serial;
    n.count = 0;
    for (const EventField& f : event) {
        if (f.kind == EventValueKind::Move || n.count == n.fields.size()) continue;
        const char* key = catalogueKey(*info, f.key);
        if (!key) continue;
        EventNote::Field& out = n.fields[n.count++];
        out.key = key;
        out.kind = f.kind;
        out.number = f.number;
        out.nullText = f.kind == EventValueKind::Text && !f.text;
        out.text[0] = '\0';
        if (f.kind == EventValueKind::Text && f.text) {
            std::strncpy(out.text, f.text, EventNote::kTextSize - 1);
            out.text[EventNote::kTextSize - 1] = '\0';
        }
    }
    ++eventsCount_;
}

void Recorder::clear() {
    dropped_ += count_;  // serials stay increasing across rounds
    head_ = 0;
    count_ = 0;
    eventsHead_ = 0;
    eventsCount_ = 0;
    koSerial_.reset();
    koTimeout = false;
    played = false;
}

// ---------------------------------------------------------------------------------------------
// Replay

const char* startResultText(StartResult r) {
    switch (r) {
        case StartResult::Started: return "started";
        case StartResult::Playing: return "a replay is already playing";
        case StartResult::NotEnding: return "not in a knock-out ending";
        case StartResult::AlreadyPlayed: return "this round's replay has been played";
        case StartResult::NoKnockout: return "no knock-out recorded far enough into the round";
        case StartResult::Timeout: return "the round ended on time";
        case StartResult::Disabled: return "the replay is switched off";
        case StartResult::Training: return "no replays in training";
        case StartResult::TooShort: return "too little recorded around the knock-out";
    }
    return "";
}

Replay::Replay(std::uint64_t seed) : random_(seed ? seed : 0x9e3779b97f4a7c15ull) {}

double Replay::random01() {
    // xorshift64*: presentation only, never the game's own random source.
    random_ ^= random_ >> 12;
    random_ ^= random_ << 25;
    random_ ^= random_ >> 27;
    return static_cast<double>((random_ * 0x2545f4914f6cdd1dull) >> 11) / 9007199254740992.0;
}

void Replay::afterStep(const FightGame& game) {
    // Online matches are never replayed, and measurement sandboxes are not shown.
    if (active_ || game.sandbox || game.mode == "online") return;
    if (game.phase == "fight" || game.phase == "ending") recorder.record(game);
}

void Replay::onEvent(const GameEvent& event) {
    if (event.is("round")) {
        onNewRound();
        return;
    }
    if (!active_) recorder.note(event);
}

void Replay::onNewRound() {
    end(nullptr, false);
    recorder.clear();
}

StartResult Replay::tryStart(FightGame& game) {
    if (active_) return StartResult::Playing;
    if (game.phase != "ending") return StartResult::NotEnding;
    if (recorder.played) return StartResult::AlreadyPlayed;
    if (game.mode == "training") return StartResult::Training;
    if (!enabled) return StartResult::Disabled;
    const double koAt = recorder.koAt();
    if (koAt < kMinKoIndex) return StartResult::NoKnockout;
    if (recorder.koTimeout) return StartResult::Timeout;
    const double length = static_cast<double>(recorder.length());
    Active a;
    a.start = std::max(0.0, koAt - kBefore);
    a.end = std::min(length - 1, koAt + kAfter);
    if (a.end - a.start < kMinLength) return StartResult::TooShort;
    // The loser lies in the "ko" state; a double knock-out shows player 1 going down.
    a.loser = game.fighters[0].state == "ko" ? 0 : game.fighters[1].state == "ko" ? 1 : 1;
    a.side = random01() < 0.5 ? -1 : 1;
    a.hitAt = koAt;
    for (std::size_t k = recorder.eventCount(); k-- > 0;) {
        const EventNote& n = recorder.eventAt(k);
        const double index = recorder.eventIndex(k);
        if (std::strcmp(n.type, "hit") != 0 || index > koAt + 1) continue;
        const GameEvent e = n.event();
        const EventField* x = e.find("x");
        if (x && x->kind == EventValueKind::Number && std::isfinite(x->number)) {
            const EventField* y = e.find("y");
            const EventField* z = e.find("z");
            const bool hasY = y && y->kind == EventValueKind::Number && std::isfinite(y->number);
            const bool hasZ = z && z->kind == EventValueKind::Number && std::isfinite(z->number);
            a.imp = Vec3{x->number, hasY ? clamp(y->number, 0.3, 1.9) : 1.1, hasZ ? z->number : 0};
        }
        a.hitAt = std::max(a.start, index - 1);
        break;
    }
    a.t = a.start;
    a.fired = a.start - 1;  // the first frame's own events play with it
    recorder.played = true;
    active_ = a;
    return StartResult::Started;
}

void Replay::end(FightGame* game, bool resume) {
    if (!active_) return;
    if (active_->freeze > 0) cues_.freezeEnded = true;
    active_.reset();
    cues_.ended = true;
    if (resume && game && game->phase == "ending") game->phaseFrame = kResumeFrame;
}

bool Replay::skip(FightGame& game) {
    if (!active_) return false;
    end(&game, true);
    return true;
}

bool Replay::holdEnding(FightGame& game) {
    if (!active_) {
        if (game.phaseFrame < kStartFrame || recorder.played) return false;
        if (tryStart(game) != StartResult::Started) return false;
        game.phaseFrame = kStartFrame;
        return true;
    }
    playStep(game);
    if (!active_) return false;  // ended with resume: the ending goes on from frame 95
    game.phaseFrame = kStartFrame;
    return true;
}

void Replay::playStep(FightGame& game) {
    if (!active_) return;
    Active& a = *active_;
    if (a.freeze > 0) {
        a.freeze -= 1;
        a.clock += 1;
        a.sweep += 0.022;
        if (a.freeze <= 0) {
            a.freeze = 0;
            cues_.freezeEnded = true;
        }
        return;
    }
    const double near = std::fabs(a.t - a.hitAt);
    a.t += near < 9 ? 0.22 : near < 22 ? 0.38 : 0.6;
    a.clock += 1;
    a.sweep += near < 22 ? 0.012 : 0.02;
    if (!a.frozen && a.t >= a.hitAt) {
        a.frozen = true;
        a.t = std::min(a.end, a.hitAt + 1);
        a.freeze = kFreezeSteps;
        cues_.freezeStarted = true;
    }
    for (std::size_t k = 0; k < recorder.eventCount(); ++k) {
        const double index = recorder.eventIndex(k);
        if (index <= a.fired || index > a.t) continue;
        const EventNote& n = recorder.eventAt(k);
        if (eventOut_) eventOut_(eventContext_, n.event(), soundedType(n.type));
    }
    a.fired = std::floor(a.t);
    if (a.t >= a.end) end(&game, true);
}

void Replay::frameAt(double t, Frame& out) const {
    const std::size_t n = recorder.length();
    if (n == 0) return;
    const double clamped = clamp(t, 0, static_cast<double>(n - 1));
    const std::size_t i = static_cast<std::size_t>(std::floor(clamped));
    const double f = clamped - static_cast<double>(i);
    const Snapshot& A = recorder.at(i);
    const Snapshot& B = recorder.at(std::min(i + 1, n - 1));
    out.visualFrame = A.visualFrame + (B.visualFrame - A.visualFrame) * f;
    out.viewYaw = A.viewYaw;
    copyProjectiles(out.projectiles, A.projectiles);
    for (int k = 0; k < 2; ++k) {
        Fighter& o = out.fighters[k];
        copyDrawn(o, A.fighters[k]);
        const Fighter& b = B.fighters[k];
        const bool sameAttack = o.attack.present == b.attack.present && (!o.attack.present || o.attack->key == b.attack->key);
        if (o.state != b.state || !sameAttack) continue;
        blendNumber(o.x, b.x, f);
        blendNumber(o.y, b.y, f);
        blendNumber(o.z, b.z, f);
        blendNumber(o.stateTime, b.stateTime, f);
        blendNumber(o.attackFrame, b.attackFrame, f);
        blendNumber(o.grappleFrame, b.grappleFrame, f);
        blendNumber(o.landAge, b.landAge, f);
        o.yaw = shorterAngle(o.yaw, b.yaw, f);
        o.attackYaw = shorterAngle(o.attackYaw, b.attackYaw, f);
    }
}

camera::Camera Replay::cameraFor(const Frame& frame) const {
    camera::ReplayView v;
    if (!active_) return {};
    const Active& a = *active_;
    const Fighter& L = frame.fighters[a.loser == 0 ? 0 : 1];
    const Fighter& W = frame.fighters[a.loser == 0 ? 1 : 0];
    v.loser = {L.x, L.y, L.z};
    v.winner = {W.x, W.y, W.z};
    v.t = a.t;
    v.start = a.start;
    v.end = a.end;
    v.hitAt = a.hitAt;
    v.freezing = a.freeze > 0;
    v.side = a.side;
    v.sweep = a.sweep;
    v.impact = a.imp;
    return camera::replayCamera(v);
}

// ---------------------------------------------------------------------------------------------
// FrameSwap

FrameSwap::FrameSwap(FightGame& game, Frame& frame) : game_(game), frame_(frame), phase_("fight") { exchange(); }
FrameSwap::~FrameSwap() { exchange(); }

void FrameSwap::exchange() {
    swapDrawn(game_.fighters[0], frame_.fighters[0]);
    swapDrawn(game_.fighters[1], frame_.fighters[1]);
    std::swap(game_.projectiles, frame_.projectiles);
    std::swap(game_.visualFrame, frame_.visualFrame);
    std::swap(game_.viewYaw, frame_.viewYaw);
    game_.phase.swap(phase_);
}

}  // namespace zorv::replay

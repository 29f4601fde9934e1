#pragma once
// The K.O. replay: a recorder of the displayed game's last seconds (a ring of snapshots and the
// events noted against them) and the replay that plays the finishing blow back in slow motion
// while the knock-out ending is held. Presentation only: it reads the game, holds its ending
// through FightGame::endingHold, and moves the ending's phase frame on when it lets go.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/camera/director.h"
#include "sim/fight_game.h"

namespace zorv::replay {

// One recorded step: what drawing reads of the game.
struct Snapshot {
    double visualFrame = 0;
    double viewYaw = 0;
    std::array<Fighter, 2> fighters;
    FixedList<Projectile, 8> projectiles;
};

// A game event as noted: its catalogued type and fields, texts copied into the record, so that
// noting never touches the heap and a note outlives the event. Move fields are not kept.
struct EventNote {
    static constexpr std::size_t kTextSize = 24;
    struct Field {
        const char* key = nullptr;  // the catalogue's own text
        EventValueKind kind = EventValueKind::Number;
        double number = 0;
        bool nullText = false;
        char text[kTextSize] = {};
    };
    const char* type = nullptr;  // the catalogue's own text
    std::uint64_t serial = 0;     // step serial the note belongs to (see Recorder)
    std::size_t count = 0;
    std::array<Field, 18> fields{};

    // A stack event over this note's storage (valid while the note is).
    GameEvent event() const;
};

// Whether events of this type are noted for replays, and whether a replay sounds them.
bool keptType(std::string_view type);
bool soundedType(std::string_view type);

class Recorder {
public:
    static constexpr std::size_t kCapacity = 260;
    static constexpr std::size_t kEventCapacity = 1024;

    Recorder();

    // After a step of the displayed game: appends a snapshot, dropping the oldest beyond 260.
    void record(const FightGame& game);
    // An event as it is raised: kept types are noted against the snapshot this step will add;
    // a "ko" marks the knock-out.
    void note(const GameEvent& event);
    // A new round: nothing recorded, no knock-out.
    void clear();

    std::size_t length() const { return count_; }
    const Snapshot& at(std::size_t i) const { return ring_[(head_ + i) % kCapacity]; }

    // Notes with their buffer index; indices below 0 are gone.
    std::size_t eventCount() const { return eventsCount_; }
    const EventNote& eventAt(std::size_t k) const { return events_[(eventsHead_ + k) % kEventCapacity]; }
    double eventIndex(std::size_t k) const { return indexOf(eventAt(k).serial); }

    // What the ring and its notes hold in memory, the texts' heap storage included.
    std::size_t memoryBytes() const;

    double koAt() const { return koSerial_ ? indexOf(*koSerial_) : -1; }
    bool koTimeout = false;
    bool played = false;

private:
    // Snapshots and notes carry serials that count every snapshot ever added; a buffer index is
    // a serial less the snapshots dropped, so dropping the oldest shifts every index by one
    // without touching the notes.
    double indexOf(std::uint64_t serial) const { return static_cast<double>(serial) - static_cast<double>(dropped_); }
    void dropStaleEvents();

    std::vector<Snapshot> ring_;
    std::size_t head_ = 0, count_ = 0;
    std::uint64_t dropped_ = 0;
    std::vector<EventNote> events_;
    std::size_t eventsHead_ = 0, eventsCount_ = 0;
    std::optional<std::uint64_t> koSerial_;
};

// The replay record while one plays.
struct Active {
    double start = 0, end = 0;
    double t = 0;
    double loser = 1;
    double side = 1;
    double fired = 0;
    double clock = 0;
    std::optional<Vec3> imp;
    double hitAt = 0;
    double freeze = 0;
    bool frozen = false;
    double sweep = 0;
};

enum class StartResult { Started, Playing, NotEnding, AlreadyPlayed, NoKnockout, Timeout, Disabled, Training, TooShort };
const char* startResultText(StartResult r);

// A frame drawn from the recording: the fighters, projectiles, visual frame and view yaw the
// live game shows in their place for the draw.
struct Frame {
    double visualFrame = 0;
    double viewYaw = 0;
    std::array<Fighter, 2> fighters;
    FixedList<Projectile, 8> projectiles;
};

// What a replay step asks the page to do.
struct Cues {
    bool freezeStarted = false;
    bool freezeEnded = false;
    bool ended = false;
};

class Replay : public EndingHold {
public:
    static constexpr double kStartFrame = 94;
    static constexpr double kResumeFrame = 95;
    static constexpr double kFreezeSteps = 50;

    explicit Replay(std::uint64_t seed = 0x5eed);

    Recorder recorder;
    bool enabled = true;

    // Hooks on the displayed game.
    void afterStep(const FightGame& game);
    void onEvent(const GameEvent& event);
    // A new round: clears the recording and ends a running replay without resuming.
    void onNewRound();

    StartResult tryStart(FightGame& game);
    // Ends a running replay; with `resume` the ending moves on to its victory.
    void end(FightGame* game, bool resume);
    // The cinematic skip: ends a running replay with resume (true), else false.
    bool skip(FightGame& game);
    bool holdEnding(FightGame& game) override;

    const std::optional<Active>& active() const { return active_; }
    // One step of a running replay (the held ending calls it).
    void playStep(FightGame& game);

    // Replayed events are handed here as they are re-emitted; `sound` tells whether the sound
    // system takes them too. Cues of the last step are read and cleared by the page.
    using EventOut = void (*)(void* context, const GameEvent& event, bool sound);
    void setEventOut(EventOut out, void* context) {
        eventOut_ = out;
        eventContext_ = context;
    }
    Cues takeCues() {
        const Cues c = cues_;
        cues_ = {};
        return c;
    }

    // The recorded frame at play head t (interpolated between its two snapshots) into `out`.
    void frameAt(double t, Frame& out) const;
    // The replay camera for a frame of the running replay.
    camera::Camera cameraFor(const Frame& frame) const;

private:
    double random01();

    std::optional<Active> active_;
    Cues cues_;
    EventOut eventOut_ = nullptr;
    void* eventContext_ = nullptr;
    std::uint64_t random_;
};

// Shows a recorded frame in the game for one draw and puts everything back: the fighters,
// projectiles, visual frame, phase (as "fight") and view yaw are swapped, not copied.
class FrameSwap {
public:
    FrameSwap(FightGame& game, Frame& frame);
    ~FrameSwap();
    FrameSwap(const FrameSwap&) = delete;
    FrameSwap& operator=(const FrameSwap&) = delete;

private:
    void exchange();
    FightGame& game_;
    Frame& frame_;
    std::string phase_;
};

// A recorded snapshot as JSON: {visualFrame, viewYaw, fighters: [records], projectiles: [...]}.
std::string snapshotJson(const Snapshot& s);
// A replay record as JSON, or "null".
std::string activeJson(const std::optional<Active>& a);

// The page's replay (the displayed game's).
Replay& pageReplay();

}  // namespace zorv::replay

#pragma once
// The game the page currently displays, for subsystems in the same module that draw it (the
// rig poses from its fighter records directly). Set by the page's simulation binding.
namespace zorv {

class FightGame;
class GameEvent;

FightGame* pageGame();
void setPageGame(FightGame* game);
// Forgets `game` if it is the current one (its owner is going away).
void releasePageGame(const FightGame* game);

// While set, the displayed game's records hold a recorded frame (the K.O. replay draws it in
// place): drawing shows them as they are, and joints captured then are not poses of the live game.
bool pageShowsReplay();
void setPageShowsReplay(bool showing);

// Presentation that reacts to the displayed game's events the moment they are raised, while
// the records are as the event left them (the rig records where a blow landed, the effects
// throw sparks). Observers are called in the order they were added; none may change the game.
using PageEventObserver = void (*)(const FightGame& game, const GameEvent& event);
inline constexpr int kMaxPageEventObservers = 8;
// Adds an observer once (adding it again changes nothing); false when the list is full.
bool addPageEventObserver(PageEventObserver observer);
void removePageEventObserver(PageEventObserver observer);
void notifyPageEvent(const FightGame& game, const GameEvent& event);

}  // namespace zorv

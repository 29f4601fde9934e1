/*
 * Holds module-wide page state: a pointer to the displayed FightGame, a replay flag, and an array
 * of up to kMaxPageEventObservers function pointers kept in the order they were added.
 * notifyPageEvent passes an event on only when it comes from the game currently set as the page
 * game, so events raised by any other FightGame reach no observer.
 */
#include "sim/page_game.h"

namespace zorv {

namespace {
FightGame* current = nullptr;
PageEventObserver observers[kMaxPageEventObservers] = {};
int observerCount = 0;
bool showsReplay = false;
}

bool pageShowsReplay() { return showsReplay; }
void setPageShowsReplay(bool showing) { showsReplay = showing; }

FightGame* pageGame() { return current; }
void setPageGame(FightGame* game) { current = game; }
// Compares pointers only, so an owner that is going away clears the page game only if it is still
// the current one, never a game set after it.
void releasePageGame(const FightGame* game) {
    if (current == game) current = nullptr;
}

bool addPageEventObserver(PageEventObserver o) {
    if (!o) return false;
    // The duplicate check comes before the capacity check, so re-adding an observer that is
    // already listed returns true even when the list is full.
    for (int i = 0; i < observerCount; ++i)
        if (observers[i] == o) return true;
    if (observerCount == kMaxPageEventObservers) return false;
    observers[observerCount++] = o;
    return true;
}

void removePageEventObserver(PageEventObserver o) {
    // Compacts in place: w counts the entries kept, so the survivors keep their order, and
    // removing an observer that is not listed leaves the list unchanged.
    int w = 0;
    for (int i = 0; i < observerCount; ++i)
        if (observers[i] != o) observers[w++] = observers[i];
    // Nulls the vacated tail slots.
    for (int i = w; i < observerCount; ++i) observers[i] = nullptr;
    observerCount = w;
}

void notifyPageEvent(const FightGame& game, const GameEvent& event) {
    if (&game != current) return;
    // A copy of the list: an observer may add or remove observers while it runs.
    PageEventObserver list[kMaxPageEventObservers];
    const int n = observerCount;
    for (int i = 0; i < n; ++i) list[i] = observers[i];
    for (int i = 0; i < n; ++i) list[i](game, event);
}

}  // namespace zorv

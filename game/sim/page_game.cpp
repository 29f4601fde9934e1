#include "sim/page_game.h"

namespace zorv {

namespace {
FightGame* current = nullptr;
PageEventObserver observer = nullptr;
}

FightGame* pageGame() { return current; }
void setPageGame(FightGame* game) { current = game; }
void releasePageGame(const FightGame* game) {
    if (current == game) current = nullptr;
}

void setPageEventObserver(PageEventObserver o) { observer = o; }
void notifyPageEvent(const FightGame& game, const GameEvent& event) {
    if (observer && &game == current) observer(game, event);
}

}  // namespace zorv

#include "sim/page_game.h"

namespace zorv {

namespace {
FightGame* current = nullptr;
}

FightGame* pageGame() { return current; }
void setPageGame(FightGame* game) { current = game; }
void releasePageGame(const FightGame* game) {
    if (current == game) current = nullptr;
}

}  // namespace zorv

#pragma once
// The game the page currently displays, for subsystems in the same module that draw it (the
// rig poses from its fighter records directly). Set by the page's simulation binding.
namespace zorv {

class FightGame;

FightGame* pageGame();
void setPageGame(FightGame* game);
// Forgets `game` if it is the current one (its owner is going away).
void releasePageGame(const FightGame* game);

}  // namespace zorv

#pragma once
// JSON forms of the CPU opponent's records for the page's automation (window.ZORV_CPU).
#include <string>

namespace zorv {

class FightGame;

// The level table: three records in level order with the parameter names, `gap` as
// [base, bound], and the level's `name`.
std::string cpuLevelsJson();
// A character's kit: [{key, reach, crouch, choosable, entry}] in table order.
std::string cpuKitJson(double character);
// The mind of the fighter the CPU plays (L.moves as a list of keys), or null when no CPU plays.
std::string cpuMindJson(const FightGame& game);
// The rival snapshot the CPU sees on this step, or null when no CPU plays.
std::string cpuPerceivedJson(const FightGame& game);

}  // namespace zorv

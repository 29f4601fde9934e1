/*
 * Serializes the CPU opponent's records to JSON text for the page: the level table, a character's
 * kit, and the mind and perceived rival of the fighter the CPU plays. The mind and perception
 * views both go through cpuIndex, so they give the text null unless a CPU plays in a game that is
 * not online.
 */
#include "ai/cpu_json.h"

#include "ai/cpu.h"
#include "sim/fight_game.h"
#include "sim/json_record.h"

namespace zorv {

std::string cpuLevelsJson() {
    json::Value list = json::Value::array();
    for (std::size_t i = 0; i < cpu::AIP.size(); ++i) {
        const cpu::Level& p = cpu::AIP[i];
        json::Value l = json::Value::object();
        l["name"] = cpu::LEVEL_NAMES[i];
        l["delay"] = p.delay;
        l["block"] = p.block;
        l["lowBlock"] = p.lowBlock;
        l["duck"] = p.duck;
        l["step"] = p.step;
        l["knowTrack"] = p.knowTrack;
        l["punish"] = p.punish;
        l["punishMin"] = p.punishMin;
        l["whiff"] = p.whiff;
        l["antiAir"] = p.antiAir;
        l["adapt"] = p.adapt;
        l["tech"] = p.tech;
        // The two gap parameters become one [gapBase, gapRange] pair instead of two fields.
        l["gap"] = json::Value::array({p.gapBase, p.gapRange});
        l["string"] = p.string;
        l["confirm"] = p.confirm;
        l["breakThrow"] = p.breakThrow;
        l["idle"] = p.idle;
        l["throwRate"] = p.throwRate;
        l["guardUp"] = p.guardUp;
        l["oki"] = p.oki;
        l["special"] = p.special;
        l["wall"] = p.wall;
        l["dash"] = p.dash;
        list.push_back(std::move(l));
    }
    return json::dump(list);
}

std::string cpuKitJson(double character) {
    json::Value list = json::Value::array();
    for (const cpu::KitMove& k : cpu::kitOf(character).moves) {
        json::Value m = json::Value::object();
        m["key"] = k.key();
        m["reach"] = json::numberValue(k.reach);
        m["crouch"] = k.crouch;
        // Computed per move, so d1 and d2 still appear in the kit but report false.
        m["choosable"] = cpu::choosable(k);
        m["entry"] = json::toJson(k.entry);
        list.push_back(std::move(m));
    }
    return json::dump(list);
}

namespace {

// Only fighter 1 can count as the CPU here; online games report none even when fighter 1 is
// CPU-controlled.
int cpuIndex(const FightGame& game) { return game.cpuControls(1) && game.mode != "online" ? 1 : -1; }

}  // namespace

std::string cpuMindJson(const FightGame& game) {
    const int i = cpuIndex(game);
    if (i < 0) return "null";
    json::Value mind = json::toJson(game.cpu.minds[static_cast<std::size_t>(i)]);
    json::Value keys = json::Value::array();
    for (const CpuMoveKey& k : game.cpu.minds[static_cast<std::size_t>(i)].L.moves) keys.push_back(k.key);
    // The record form of L.moves is replaced by a plain list of key strings, oldest first.
    mind["L"]["moves"] = std::move(keys);
    return json::dump(mind);
}

std::string cpuPerceivedJson(const FightGame& game) {
    const int i = cpuIndex(game);
    if (i < 0) return "null";
    // The rival is fighter 1 - i, seen with the current level's reaction delay.
    const double delay = cpu::AIP[static_cast<std::size_t>(cpu::levelOf(game))].delay;
    return json::dump(json::toJson(cpu::perceived(game, 1 - i, delay)));
}

}  // namespace zorv

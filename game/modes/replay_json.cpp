/*
 * Serialises a recorded snapshot and a replay record to JSON text, and holds the single replay the
 * page uses.
 */
#include "sim/json_record.h"

#include "modes/replay.h"

namespace zorv::replay {

std::string snapshotJson(const Snapshot& s) {
    json::Value out = json::Value::object();
    out["visualFrame"] = json::numberValue(s.visualFrame);
    out["viewYaw"] = json::numberValue(s.viewYaw);
    out["fighters"] = json::toJson(s.fighters);
    out["projectiles"] = json::toJson(s.projectiles);
    return json::dump(out);
}

std::string activeJson(const std::optional<Active>& a) {
    // No running replay serialises as the bare text null, not as an empty object.
    if (!a) return "null";
    json::Value out = json::Value::object();
    out["start"] = a->start;
    out["end"] = a->end;
    out["t"] = a->t;
    out["loser"] = a->loser;
    out["side"] = a->side;
    out["fired"] = a->fired;
    out["clock"] = a->clock;
    // The impact point becomes an [x, y, z] array, or null when unset.
    if (a->imp) out["imp"] = json::Value::array({a->imp->x, a->imp->y, a->imp->z});
    else out["imp"] = nullptr;
    out["hitAt"] = a->hitAt;
    out["freeze"] = a->freeze;
    out["frozen"] = a->frozen;
    out["sweep"] = a->sweep;
    return json::dump(out);
}

Replay& pageReplay() {
    // Built once on first call; its seed XORs a constant with the static object's own address.
    static Replay replay{0x9a5e0f7ull ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&replay))};
    return replay;
}

}  // namespace zorv::replay

/*
 * Turns frame tables, single entries, sandbox runs and a character's move records into JSON text
 * through the generic record conversion.
 */
#include "ai/frame_json.h"

#include "sim/json_record.h"

namespace zorv {

std::string frameTableJson(const FrameTable& table) {
    json::Value list = json::Value::array();
    for (const FrameEntry& e : table.entries) list.push_back(json::toJson(e));
    return json::dump(list);
}

std::string frameEntryJson(const FrameEntry* entry) {
    return entry ? json::dump(json::toJson(*entry)) : "null";
}

std::string sandboxRunJson(const SandboxRun& run) {
    // A run whose move never began gives null; a started run without a measurement still reports
    // its move.
    if (!run.started) return "null";
    json::Value out = json::Value::object();
    out["move"] = json::toJson(run.move);
    out["measurement"] = run.measurement ? json::toJson(*run.measurement) : json::Value(nullptr);
    return json::dump(out);
}

std::string moveRecordsJson(double character) {
    json::Value out = json::Value::object();
    for (const NamedMove& m : moveRecords(character)) out[m.id] = json::toJson(m.move);
    return json::dump(out);
}

}  // namespace zorv

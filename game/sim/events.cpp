/*
 * Implements the fixed-capacity event record and its JSON form. Every setter goes through slot,
 * which returns the field already holding that key or appends a fresh one, so a repeated key
 * overwrites in place and fields keep the order they were first set in. Readers find fields by
 * linear scan; eventToJson writes the type and then each field in that order, choosing the JSON
 * shape by the field's kind. A static catalogue lists each event type with the fields it may
 * carry, also searched linearly.
 */
#include "sim/events.h"

#include <cstring>
#include <stdexcept>

#include "sim/json_record.h"
#include "sim/move.h"

namespace zorv {

// Keys are compared by content with strcmp, so equal texts from different pointers share one slot.
// An existing field is returned as it is: the caller's setter changes its kind and its own value
// member, and the other members keep what they held.
EventField& GameEvent::slot(const char* key) {
    for (std::size_t i = 0; i < count_; ++i)
        if (std::strcmp(fields_[i].key, key) == 0) return fields_[i];
    // More fields than any event type carries is a programming error, not a game situation.
    if (count_ == kMaxFields) throw std::length_error("GameEvent: too many fields");
    // A new field is reset to the defaults before its key is stored, so only the member the setter
    // writes differs from them.
    EventField& f = fields_[count_++];
    f = EventField{};
    f.key = key;
    return f;
}

GameEvent& GameEvent::number(const char* key, double value) {
    EventField& f = slot(key);
    f.kind = EventValueKind::Number;
    f.number = value;
    return *this;
}

GameEvent& GameEvent::flag(const char* key, bool value) {
    EventField& f = slot(key);
    f.kind = EventValueKind::Flag;
    // Flags share the number member as 0 or 1, which is how numberOr can read both kinds.
    f.number = value ? 1 : 0;
    return *this;
}

GameEvent& GameEvent::text(const char* key, const char* value) {
    EventField& f = slot(key);
    f.kind = EventValueKind::Text;
    f.text = value;
    return *this;
}

GameEvent& GameEvent::move(const char* key, const struct Move* value) {
    EventField& f = slot(key);
    f.kind = EventValueKind::Move;
    f.move = value;
    return *this;
}

// Returns the first field whose key text equals `key`; slot never stores a key twice, so there is
// at most one.
const EventField* GameEvent::find(std::string_view key) const {
    for (std::size_t i = 0; i < count_; ++i)
        if (key == fields_[i].key) return &fields_[i];
    return nullptr;
}

double GameEvent::numberOr(std::string_view key, double fallback) const {
    const EventField* f = find(key);
    // Text and Move fields give the fallback even when present: after number("x", 2.5)
    // numberOr("x", 0) is 2.5, after flag("down", true) it is 1, after text("x", "a") it is 0.
    if (!f || (f->kind != EventValueKind::Number && f->kind != EventValueKind::Flag)) return fallback;
    return f->number;
}

std::string eventToJson(const GameEvent& event) {
    json::Value out = json::Value::object();
    out["type"] = event.type();
    for (const EventField& f : event) {
        switch (f.kind) {
            // Numbers go through json::numberValue rather than plain assignment, the path by which
            // non-finite values get the text form the header names.
            case EventValueKind::Number: out[f.key] = json::numberValue(f.number); break;
            // The 0/1 stored by flag is turned back into a JSON boolean.
            case EventValueKind::Flag: out[f.key] = f.number != 0; break;
            case EventValueKind::Text:
                // A null text or move pointer is written as JSON null, not skipped, so the key
                // still appears.
                out[f.key] = f.text ? json::Value(f.text) : json::Value(nullptr);
                break;
            case EventValueKind::Move:
                out[f.key] = f.move ? json::toJson(*f.move) : json::Value(nullptr);
                break;
        }
    }
    return json::dump(out);
}

// Each field list is padded with nulls to 18 slots; "hit", with 17 names, is the longest. The 30
// in the type has to match the number of entries listed.
const std::array<EventTypeInfo, 30> EVENT_TYPES = {{
    {"round", {"round"}},
    {"fight", {}},
    {"clearInputs", {}},
    {"introKnuckle", {"fighter", "x", "z"}},
    {"introNeck", {"fighter", "x", "z"}},
    {"ko", {"winner", "timeout"}},
    {"victory", {"winner", "final"}},
    {"match", {"winner"}},
    {"attack", {"fighter", "move", "x", "z"}},
    {"super", {"fighter", "name"}},
    {"empty", {"fighter", "kind", "required"}},
    {"hit", {"x", "y", "z", "rank", "damage", "element", "fighter", "attacker", "down", "combo",
             "counter", "punish", "contact", "kind", "anim", "dx", "dz"}},
    {"block", {"x", "y", "z", "fighter", "contact"}},
    {"armor", {"fighter", "x", "z", "y"}},
    {"parry", {"fighter", "x", "z", "y"}},
    {"dash", {"fighter", "x", "z"}},
    {"sidestep", {"fighter", "x", "z"}},
    {"jump", {"fighter", "x", "z"}},
    {"step", {"fighter", "x", "z"}},
    {"land", {"fighter", "x", "z", "strength", "state"}},
    {"getup", {"fighter", "x", "z", "quick", "roll", "tech"}},
    {"grab", {"fighter", "attacker", "x", "z"}},
    {"tech", {"x", "z"}},
    {"throwImpact", {"x", "z", "fighter"}},
    {"wallSplat", {"fighter", "attacker", "x", "y", "z", "nx", "nz", "style"}},
    {"groundBounce", {"fighter", "x", "y", "z"}},
    {"projectile", {"fighter", "x", "y", "z", "element", "signature"}},
    {"projectileHit", {"x", "y", "z", "element", "fighter", "signature"}},
    {"clash", {"x", "y", "z"}},
    {"signature", {"kind", "fighter", "target", "x", "y", "z"}},
}};

// Exact, case-sensitive match on the type text; the first entry wins.
const EventTypeInfo* eventTypeInfo(std::string_view type) {
    for (const EventTypeInfo& info : EVENT_TYPES)
        if (type == info.type) return &info;
    return nullptr;
}

}  // namespace zorv

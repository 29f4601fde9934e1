#pragma once
// Game events: one flat record {type, ...fields} per thing that happens, handed synchronously
// to the game's event sink. An event lives on the stack and refers to texts and move records
// it does not own, so raising one never touches the heap; a sink that keeps an event must
// copy what it needs (eventToJson does) before returning.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zorv {

struct Move;

enum class EventValueKind : unsigned char { Number, Flag, Text, Move };

struct EventField {
    const char* key = nullptr;
    EventValueKind kind = EventValueKind::Number;
    double number = 0;              // Number; Flag as 0 or 1
    const char* text = nullptr;     // Text (null for a null text)
    const struct Move* move = nullptr;  // Move (null for a null record)
};

class GameEvent {
public:
    static constexpr std::size_t kMaxFields = 20;

    explicit GameEvent(const char* type) : type_(type) {}

    const char* type() const { return type_; }
    bool is(std::string_view type) const { return type == type_; }

    // Setting a key that is already present replaces its value (enrichment relies on it).
    GameEvent& number(const char* key, double value);
    GameEvent& flag(const char* key, bool value);
    GameEvent& text(const char* key, const char* value);
    GameEvent& move(const char* key, const struct Move* value);

    std::size_t size() const { return count_; }
    const EventField& operator[](std::size_t i) const { return fields_[i]; }
    const EventField* begin() const { return fields_.data(); }
    const EventField* end() const { return fields_.data() + count_; }
    const EventField* find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }
    // Number or flag value of a field; `fallback` when absent.
    double numberOr(std::string_view key, double fallback) const;

private:
    EventField& slot(const char* key);

    const char* type_;
    std::array<EventField, kMaxFields> fields_{};
    std::size_t count_ = 0;
};

// {"type": ..., fields in order}; a move field is written as its record object; infinities
// and NaN as the texts "__inf", "__-inf", "__nan".
std::string eventToJson(const GameEvent& event);

// Every event type and the fields it may carry (optional and enrichment fields included).
struct EventTypeInfo {
    const char* type;
    std::array<const char*, 18> fields;  // unused slots are null
};
extern const std::array<EventTypeInfo, 30> EVENT_TYPES;

// The catalogue entry of a type, or null for an unknown type.
const EventTypeInfo* eventTypeInfo(std::string_view type);

}  // namespace zorv

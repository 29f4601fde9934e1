/*
 * Converts records to and from nlohmann ordered_json by compile-time dispatch on the field type:
 * double, bool, std::string, Nullable, FixedList, std::array, StringMap, and any type with a
 * visit(name, member) field list. toJson writes recursively. Reader walks a parsed Value into an
 * existing record, builds a dotted and indexed path, and records only the first error; once
 * failed, every later read returns at once. Non-finite doubles travel as marker strings both ways.
 */
#pragma once
// Generic JSON writing and reading of plain-data records through their field lists (visit).
// Internal to the simulation library: the public entry points are in state.h and events.h.
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "sim/record.h"

namespace zorv::json {

using Value = nlohmann::ordered_json;

// Exact-template traits that choose the branch in toJson and readValue.
template <class T> struct IsNullable : std::false_type {};
template <class T> struct IsNullable<Nullable<T>> : std::true_type {};
template <class T> struct IsFixedList : std::false_type {};
template <class T, std::size_t N> struct IsFixedList<FixedList<T, N>> : std::true_type {};
template <class T> struct IsStdArray : std::false_type {};
template <class T, std::size_t N> struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T> struct IsStringMap : std::false_type {};
template <class T, std::size_t N> struct IsStringMap<StringMap<T, N>> : std::true_type {};

struct AnyFieldVisitor {
    template <class U> void operator()(const char*, U&) {}
};
// Any type whose visit accepts a visitor taking (const char*, field&) is treated as a record.
template <class T>
concept Record = requires(T& t, AnyFieldVisitor& v) { t.visit(v); };

// Dependent false, so the static_asserts fire only for a field type that is actually instantiated.
template <class> inline constexpr bool kUnsupported = false;

// JSON has no infinities or NaN: they travel as texts.
inline Value numberValue(double v) {
    // Only readNumber turns these texts back into numbers; in a string field they stay plain text.
    if (std::isnan(v)) return "__nan";
    if (std::isinf(v)) return v > 0 ? "__inf" : "__-inf";
    return v;
}

template <class T>
Value toJson(const T& value) {
    using U = std::remove_cv_t<T>;
    // Only double is numeric here; an int or float field has no branch and hits the static_assert.
    if constexpr (std::is_same_v<U, double>) {
        return numberValue(value);
    } else if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, std::string>) {
        return Value(value);
    } else if constexpr (IsNullable<U>::value) {
        // An absent Nullable becomes JSON null, which readValue turns back into reset().
        return value.present ? toJson(value.value) : Value(nullptr);
    } else if constexpr (IsFixedList<U>::value || IsStdArray<U>::value) {
        Value list = Value::array();
        for (const auto& item : value) list.push_back(toJson(item));
        return list;
    } else if constexpr (IsStringMap<U>::value) {
        Value map = Value::object();
        // ordered_json keeps entry order; a repeated key keeps the later value.
        for (const auto& entry : value.entries) map[entry.key] = toJson(entry.value);
        return map;
    } else if constexpr (Record<U>) {
        Value object = Value::object();
        auto write = [&object](const char* name, auto& member) { object[name] = toJson(member); };
        const_cast<U&>(value).visit(write);  // visiting only reads
        return object;
    } else {
        static_assert(kUnsupported<U>, "field type without a JSON form");
    }
}

// Reading reports the first problem as "path: what" in `error` and returns false; it never
// throws, so it also serves builds without exception support.
class Reader {
public:
    const std::string& error() const { return error_; }
    bool failed() const { return !error_.empty(); }

    template <class T>
    bool read(const Value& j, T& out, const std::string& path) {
        // Once any read fails, the Reader refuses every later read, so a new Reader is needed to
        // start over.
        if (failed()) return false;
        readValue(j, out, path);
        return !failed();
    }

private:
    bool fail(const std::string& path, const std::string& what) {
        // The first failure wins; an empty path is reported as "state".
        if (!failed()) error_ = (path.empty() ? std::string("state") : path) + ": " + what;
        return false;
    }

    static std::string childPath(const std::string& path, const std::string& name) {
        // For example, childPath("fighters[0]", "hp") gives "fighters[0].hp", and
        // itemPath("actions", 2) gives "actions[2]".
        return path.empty() ? name : path + "." + name;
    }
    static std::string itemPath(const std::string& path, std::size_t i) {
        return path + "[" + std::to_string(i) + "]";
    }

    void readNumber(const Value& j, double& out, const std::string& path) {
        if (j.is_number()) {
            // Integers and floats alike are converted to double.
            out = j.get<double>();
            return;
        }
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            if (s == "__inf") { out = std::numeric_limits<double>::infinity(); return; }
            if (s == "__-inf") { out = -std::numeric_limits<double>::infinity(); return; }
            if (s == "__nan") { out = std::numeric_limits<double>::quiet_NaN(); return; }
        }
        // Any other string, or any non-number, fails.
        fail(path, "expected a number");
    }

    // Every field of a record must be present and well typed.
    template <class T>
    void readValue(const Value& j, T& out, const std::string& path) {
        if (failed()) return;
        if constexpr (std::is_same_v<T, double>) {
            readNumber(j, out, path);
        } else if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) { fail(path, "expected a flag (true or false)"); return; }
            out = j.get<bool>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!j.is_string()) { fail(path, "expected a text"); return; }
            out = j.get_ref<const std::string&>();
        } else if constexpr (IsNullable<T>::value) {
            if (j.is_null()) {
                out.reset();
            } else {
                readValue(j, out.value, path);
                out.present = true;
            }
        } else if constexpr (IsFixedList<T>::value) {
            if (!j.is_array()) { fail(path, "expected a list"); return; }
            // Checked before resizing, so an oversized list never exceeds the capacity: 17 codes
            // for a 16-slot list give "list too long (17 entries, at most 16)".
            if (j.size() > T::capacity) {
                fail(path, "list too long (" + std::to_string(j.size()) + " entries, at most " +
                               std::to_string(T::capacity) + ")");
                return;
            }
            out.clear();
            out.resize(j.size());
            for (std::size_t i = 0; i < j.size(); ++i) readValue(j[i], out[i], itemPath(path, i));
        } else if constexpr (IsStdArray<T>::value) {
            // A fixed array needs exactly its own length; shorter and longer lists both fail.
            if (!j.is_array() || j.size() != out.size()) {
                fail(path, "expected a list of exactly " + std::to_string(out.size()) + " entries");
                return;
            }
            for (std::size_t i = 0; i < out.size(); ++i) readValue(j[i], out[i], itemPath(path, i));
        } else if constexpr (IsStringMap<T>::value) {
            if (!j.is_object()) { fail(path, "expected a map"); return; }
            if (j.size() > decltype(out.entries)::capacity) { fail(path, "too many entries"); return; }
            out.clear();
            for (const auto& item : j.items()) {
                std::remove_reference_t<decltype(*out.entries.begin())> entry;
                entry.key = item.key();
                readValue(item.value(), entry.value, childPath(path, item.key()));
                out.entries.push_back(entry);
            }
        } else if constexpr (Record<T>) {
            if (!j.is_object()) { fail(path, "expected a record"); return; }
            // Only names the record visits are looked up, so extra JSON keys are ignored, while
            // any missing one fails.
            auto field = [this, &j, &path](const char* name, auto& member) {
                if (failed()) return;
                const std::string child = childPath(path, name);
                const auto it = j.find(name);
                if (it == j.end()) fail(child, "missing");
                else readValue(*it, member, child);
            };
            // Visit order decides which missing field is reported first.
            out.visit(field);
        } else {
            static_assert(kUnsupported<T>, "field type without a JSON form");
        }
    }

    std::string error_;
};

// Parses JSON text without exceptions; on malformed text returns false with the parser's
// message in `error`.
bool parse(std::string_view text, Value& out, std::string& error);

// Text of a JSON value; invalid UTF-8 in texts is replaced rather than thrown on.
inline std::string dump(const Value& v) {
    // Compact output, with no indentation and ASCII left unescaped.
    return v.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

}  // namespace zorv::json

/*
 * Parses JSON text into a Value without exceptions in two passes. First a SAX pass with
 * SyntaxCheck records the library's message for the first syntax error, then a second parse builds
 * the value with exceptions off.
 */
#include "sim/json_record.h"

namespace zorv::json {

namespace {

// Accepts everything and keeps the parser's message on the first syntax error.
class SyntaxCheck : public nlohmann::json_sax<Value> {
public:
    // Stays empty unless parse_error is called.
    std::string message;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        message = e.what();
        // Returning false makes sax_parse stop at the first error and report failure.
        return false;
    }
};

}  // namespace

bool parse(std::string_view text, Value& out, std::string& error) {
    SyntaxCheck check;
    if (!Value::sax_parse(text.begin(), text.end(), &check)) {
        // Falls back to a generic text when the library gave no message.
        error = "malformed JSON: " + (check.message.empty() ? std::string("syntax error") : check.message);
        return false;
    }
    // No callback and exceptions off: a failed parse yields a discarded value instead of throwing.
    out = Value::parse(text.begin(), text.end(), nullptr, false);
    if (out.is_discarded()) {
        error = "malformed JSON";
        return false;
    }
    return true;
}

}  // namespace zorv::json

// Page bindings of the modes: the pre-fight dialogue tables as JSON for window.ZORV_DIALOGUE.
#include <emscripten/bind.h>

#include <string>
#include <string_view>

#include "modes/story_dialogue.h"

namespace {

void quoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

void lineJson(std::string& out, int id) {
    const zorv::DialogueLine* line = zorv::dialogueLine(id);
    out += "{\"id\":" + std::to_string(id) + ",\"text\":";
    quoted(out, line ? line->text : "");
    out += ",\"source\":";
    quoted(out, line ? line->source : "");
    out += '}';
}

// {"lines":[[line, ...] per roster index], "pairs":{"a-b":{"opener":n,"line":line,"reply":line}},
//  "all":[line by number]}; a line is {id, text, source}.
std::string dialogueJson() {
    std::string out = "{\"lines\":[";
    for (int f = 0; f < zorv::kDialogueFighters; ++f) {
        if (f) out += ',';
        out += '[';
        const zorv::LineRange r = zorv::ownLines(f);
        for (int i = 0; i < r.count; ++i) {
            if (i) out += ',';
            lineJson(out, r.first + i);
        }
        out += ']';
    }
    out += "],\"pairs\":{";
    const auto& exchanges = zorv::dialogueExchanges();
    for (int x = 0; x < zorv::kDialogueExchanges; ++x) {
        const zorv::DialogueExchange& e = exchanges[static_cast<std::size_t>(x)];
        if (x) out += ',';
        out += "\"" + std::to_string(e.a) + "-" + std::to_string(e.b) + "\":{\"opener\":" + std::to_string(e.opener);
        const int open = zorv::ownLineTotal() + 2 * x;
        out += ",\"line\":";
        lineJson(out, open);
        out += ",\"reply\":";
        lineJson(out, open + 1);
        out += '}';
    }
    out += "},\"all\":[";
    for (int id = 0; id < zorv::dialogueLineTotal(); ++id) {
        if (id) out += ',';
        lineJson(out, id);
    }
    out += "]}";
    return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(zorv_modes) {
    emscripten::function("dialogueJson", &dialogueJson);
}

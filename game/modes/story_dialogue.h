#pragma once
// Pre-fight dialogue of the round-one introduction: each fighter's own lines, the fixed
// exchanges between sixteen pairs, and the rule that chooses a match's script.
//
// Plain engine data, GL-free and headless. The script is drawn from a presentation random
// source of its own (a 32-bit state the caller keeps), never from the game's `random`, so the
// fight's random sequence does not depend on the dialogue.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorv {

struct DialogueLine {
    std::string_view text;
    std::string_view source;  // the speaker and the passage
};

// One exchange: the fighter who opens, his line and the other's reply.
struct DialogueExchange {
    int a, b;    // roster indices, a < b
    int opener;  // a or b
    DialogueLine open, reply;
};

// Lines are numbered: the own lines of every fighter in roster order, then per exchange its
// opener and its reply. The game keeps these numbers, so the chosen script travels with the
// state as two plain numbers.
constexpr int kDialogueFighters = 12;
constexpr int kDialogueExchanges = 16;

// Own lines of `fighter`: [first, first + count) of the numbering; count 0 for an index
// outside the table.
struct LineRange {
    int first = 0, count = 0;
};
LineRange ownLines(int fighter);
// The number of own lines of all fighters together (the exchanges' lines follow them).
int ownLineTotal();
// All line numbers are below this.
int dialogueLineTotal();
// The line with this number, or null.
const DialogueLine* dialogueLine(int id);
// The exchange table, in its fixed order.
const std::array<DialogueExchange, kDialogueExchanges>& dialogueExchanges();
// The exchange of fighters a and b (either order), or -1. None for a mirror match.
int exchangeIndex(int a, int b);

// The presentation random source: one Mulberry32 step on a 32-bit state kept as a double.
// Returns a value in [0, 1) and advances the state.
double presentationRandom(double& state);

struct DialogueScript {
    int first = 0;                 // whose shot comes first (player index)
    std::array<int, 2> lines{};    // line number spoken by player 1 and player 2
};

// The script for player 1 on fighter a against player 2 on fighter b: their exchange when the
// pair has one, else a uniformly random own line each (Thales's list for a fighter without
// one); in a mirror match player 2 draws again until his line differs from player 1's.
DialogueScript chooseDialogue(int a, int b, double& randomState);

}  // namespace zorv

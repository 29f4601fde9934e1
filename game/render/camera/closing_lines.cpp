/*
 * Holds two fixed lines of text per fighter, matched to roster indexes by their position in the
 * table, so the entries must follow the roster's order. The director shows the second line of the
 * winner's entry as its victory-shot caption. More entries than kRosterSize would not compile.
 * Fewer would leave the trailing entries' pointers null.
 */
#include "render/camera/closing_lines.h"

namespace zorv::camera {

// Each brace pair fills one ClosingLines in declaration order: first, then second.
const std::array<ClosingLines, kRosterSize> CLOSING_LINES = {{
    // Thales
    {"All things are full of gods, and the water remembers each of them.",
     "Everything returns to water. You simply got there first."},
    // Parmenides
    {"What is, is. What is not cannot even be spoken of.",
     "Your victory was not. It could never have been."},
    // Pythagoras
    {"Harmony is only number made audible.",
     "The count is settled: one standing, one fallen, and the ratio is perfect."},
    // Heraclitus
    {"No one steps into the same fight twice.",
     "Strife is the father of all things, and today he called me son."},
    // Plato
    {"What you saw was only the shadow on the wall.",
     "Somewhere beyond the cave, the Form of this victory is even more perfect."},
    // Socrates
    {"I know that I know nothing. You, it seems, knew even less.",
     "Tell me then, friend: what exactly were you defending?"},
    // Aristotle
    {"Excellence is not an act but a habit, and I train daily.",
     "Virtue lies in the mean, and the mean was my right hand."},
    // Epicurus
    {"Where I am, defeat is not; where defeat is, I am not.",
     "Pleasure is the absence of pain. Mine, at least."},
    // Plotinus
    {"All that flows from the One returns to it in the end.",
     "Even that last blow was only an emanation. Go in peace to the One."},
    // Julian
    {"The old gods are not dead while one hand still raises their standard.",
     "King Helios rises for the bold. Tonight he rose for me."},
    // Marcus Aurelius
    {"The impediment to action advances action.",
     "I was disturbed by nothing but my own judgement, and I judged well."},
    // Thoth
    {"Every word is written. Every deed is weighed.",
     "Your heart was heavier than the feather. I have written it down."},
}};

}  // namespace zorv::camera

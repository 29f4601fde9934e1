/*
 * Holds the fixed table of pre-fight lines and chooses which two are spoken before a match. Every
 * line has one integer id: each fighter's own lines come first, grouped in fighter order by their
 * per-fighter counts, and the scripted two-line exchanges for particular pairs follow, two ids
 * each. chooseDialogue prefers a scripted exchange for the pair and otherwise draws one own line
 * per fighter through presentationRandom, which advances a seed kept as a double in the caller's
 * state. The ids it returns are turned back into text through dialogueLine.
 */
#include "modes/story_dialogue.h"

#include <cmath>

#include "sim/random.h"

namespace zorv {
namespace {

// Each fighter's own pre-fight lines, in roster order. Passages from standard English
// translations; a line marked "close paraphrase" keeps the passage's sense in shorter words.
constexpr DialogueLine kOwn[] = {
    // 0 Thales
    {"All things are full of gods.", "Thales, in Aristotle, On the Soul I.5, 411a8 (tr. J. A. Smith)"},
    {"Of all things the most difficult is to know thyself.",
     "Thales, in Diogenes Laertius, Lives I.36 (tr. R. D. Hicks), close paraphrase"},
    // 1 Parmenides
    {"For it is the same thing that can be thought and that can be.", "Parmenides, fragment 5 (tr. J. Burnet)"},
    {"It is, and it is impossible for it not to be.", "Parmenides, fragment 4 (tr. J. Burnet)"},
    // 2 Pythagoras
    {"Friends have all things in common.", "Pythagoras, in Diogenes Laertius, Lives VIII.10 (tr. R. D. Hicks)"},
    {"All things are numbers.",
     "The Pythagoreans, in Aristotle, Metaphysics I.5, 986a (tr. W. D. Ross), close paraphrase"},
    // 3 Heraclitus
    {"You cannot step twice into the same rivers; for fresh waters are ever flowing in upon you.",
     "Heraclitus, fragment 41 (tr. J. Burnet)"},
    {"War is the father of all and the king of all.", "Heraclitus, fragment 44 (tr. J. Burnet)"},
    // 4 Plato
    {"Wonder is the feeling of a philosopher, and philosophy begins in wonder.",
     "Plato, Theaetetus 155d (tr. B. Jowett)"},
    {"The beginning is the most important part of any work.", "Plato, Republic II, 377a (tr. B. Jowett)"},
    // 5 Socrates
    {"The unexamined life is not worth living.", "Socrates, in Plato, Apology 38a (tr. B. Jowett)"},
    {"I neither know nor think that I know.", "Socrates, in Plato, Apology 21d (tr. B. Jowett)"},
    // 6 Aristotle
    {"All men by nature desire to know.", "Aristotle, Metaphysics I.1, 980a21 (tr. W. D. Ross)"},
    {"One swallow does not make a summer, nor does one day.",
     "Aristotle, Nicomachean Ethics I.7, 1098a18 (tr. W. D. Ross)"},
    // 7 Epicurus
    {"Death is nothing to us.", "Epicurus, Principal Doctrines 2 (tr. R. D. Hicks)"},
    {"Of all the means which wisdom acquires to ensure happiness, by far the most important is friendship.",
     "Epicurus, Principal Doctrines 27 (tr. R. D. Hicks), close paraphrase"},
    // 8 Plotinus
    {"Never cease chiselling your statue.", "Plotinus, Enneads I.6.9 (tr. S. MacKenna)"},
    {"This is the flight of the alone to the Alone.", "Plotinus, Enneads VI.9.11 (tr. S. MacKenna)"},
    {"Withdraw into yourself and look.", "Plotinus, Enneads I.6.9 (tr. S. MacKenna)"},
    // 9 Julian
    {"I am a follower of King Helios.", "Julian, Hymn to King Helios 130c (tr. W. C. Wright), close paraphrase"},
    {"Let the lice run about in my beard as though it were a thicket for wild beasts.",
     "Julian, Misopogon 338c (tr. W. C. Wright), close paraphrase"},
    // 10 Marcus Aurelius
    {"The impediment to action advances action. What stands in the way becomes the way.",
     "Marcus Aurelius, Meditations V.20 (tr. G. Hays)"},
    {"Waste no more time arguing what a good man should be. Be one.",
     "Marcus Aurelius, Meditations X.16 (tr. G. Hays), close paraphrase"},
    {"The best revenge is not to be like that.", "Marcus Aurelius, Meditations VI.6 (tr. G. Hays)"},
    // 11 Thoth
    {"I have judged the heart, and its soul stands as a witness for it.",
     "Thoth, Book of the Dead, Papyrus of Ani, the weighing (tr. E. A. W. Budge), close paraphrase"},
    {"This will make the Egyptians wiser and give them better memories.",
     "Theuth, in Plato, Phaedrus 274e (tr. B. Jowett)"},
};

// Lines per fighter, in the same order as kOwn; a fighter's lines are contiguous, so its first id
// is the sum of the counts before it. Editing kOwn means updating these counts, which the
// static_asserts below check.
constexpr int kOwnCount[kDialogueFighters] = {2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 3, 2};

// Each entry is the lower fighter index, the higher one, the fighter who opens, then the opening
// line and the reply. exchangeIndex only matches with the lower index first, so a pair stored the
// other way round would never be found.
constexpr std::array<DialogueExchange, kDialogueExchanges> kExchanges{{
    {5, 7, 5,
     {"Not life, but a good life, is to be chiefly valued.", "Socrates, in Plato, Crito 48b (tr. B. Jowett)"},
     {"It is impossible to live a pleasant life without living wisely and well and justly.",
      "Epicurus, Principal Doctrines 5 (tr. R. D. Hicks)"}},
    {1, 3, 3,
     {"Cold things become warm, and what is warm cools; what is wet dries, and the parched is moistened.",
      "Heraclitus, fragment 39 (tr. J. Burnet)"},
     {"Nor is it divisible, since it is all alike.", "Parmenides, fragment 8 (tr. J. Burnet)"}},
    {0, 3, 0,
     {"The magnet has a soul in it, because it moves the iron.",
      "Thales, in Aristotle, On the Soul I.2, 405a19 (tr. J. A. Smith), close paraphrase"},
     {"It was ever, is now, and ever shall be an ever-living Fire.", "Heraclitus, fragment 20 (tr. J. Burnet)"}},
    {4, 6, 6,
     {"Both are dear, but piety requires us to honour truth above our friends.",
      "Aristotle, Nicomachean Ethics I.6, 1096a16 (tr. W. D. Ross)"},
     {"The ideas are, as it were, patterns fixed in nature.", "Plato, Parmenides 132d (tr. B. Jowett)"}},
    {4, 5, 4,
     {"Knowledge is simply recollection.", "Plato, Phaedo 72e (tr. B. Jowett)"},
     {"I am that gadfly which God has attached to the state.", "Socrates, in Plato, Apology 30e (tr. B. Jowett)"}},
    {3, 7, 3,
     {"It is hard to fight with desire; whatever it wishes to get, it purchases at the cost of soul.",
      "Heraclitus, fragment 105 (tr. J. Burnet)"},
     {"We call pleasure the alpha and omega of a blessed life.",
      "Epicurus, Letter to Menoeceus 128 (tr. R. D. Hicks)"}},
    {6, 7, 6,
     {"Happiness is an activity of soul in accordance with complete virtue.",
      "Aristotle, Nicomachean Ethics I.13, 1102a5 (tr. W. D. Ross)"},
     {"Nothing is sufficient for him to whom what is sufficient seems little.",
      "Epicurus, Vatican Sayings 68 (tr. C. Bailey)"}},
    {1, 2, 2,
     {"Do not stir the fire with a knife.",
      "Pythagoras, in Diogenes Laertius, Lives VIII.17 (tr. R. D. Hicks), close paraphrase"},
     {"Come now, I will tell thee the only two ways of search that can be thought of.",
      "Parmenides, fragment 4 (tr. J. Burnet), close paraphrase"}},
    {2, 5, 5,
     {"Geometry will draw the soul towards truth.", "Socrates, in Plato, Republic VII, 527b (tr. B. Jowett)"},
     {"Abstain from beans.", "Pythagoras, in Diogenes Laertius, Lives VIII.24 (tr. R. D. Hicks), close paraphrase"}},
    {9, 10, 10,
     {"See that you are not made into a Caesar, that you are not dyed with the purple.",
      "Marcus Aurelius, Meditations VI.30 (tr. G. Long), close paraphrase"},
     {"To imitate the gods is to have the fewest possible wants.",
      "Marcus, in Julian, The Caesars 333c (tr. W. C. Wright), close paraphrase"}},
    {8, 10, 8,
     {"Shut the eyes, and call instead upon another vision which is to be waked within you.",
      "Plotinus, Enneads I.6.8 (tr. S. MacKenna), close paraphrase"},
     {"Look within. Within is the fountain of good.", "Marcus Aurelius, Meditations VII.59 (tr. G. Long)"}},
    {4, 8, 4,
     {"Beauty absolute, separate, simple, and everlasting.", "Plato, Symposium 211b (tr. B. Jowett)"},
     {"Never did eye see the sun unless it had first become sunlike.", "Plotinus, Enneads I.6.9 (tr. S. MacKenna)"}},
    {7, 10, 7,
     {"Pain is neither intolerable nor everlasting.",
      "Epicurus, as Marcus quotes him, Meditations VII.64 (tr. G. Long), close paraphrase"},
     {"Either there is providence or atoms.", "Marcus Aurelius, Meditations IV.3 (tr. G. Long), close paraphrase"}},
    {5, 11, 11,
     {"This will make the Egyptians wiser and give them better memories.",
      "Theuth, in Plato, Phaedrus 274e (tr. B. Jowett)"},
     {"You have found a specific, not for memory but for reminiscence.",
      "Socrates, in Plato, Phaedrus 275a (tr. B. Jowett)"}},
    {4, 11, 4,
     {"Writing is like painting: ask its creatures a question and they preserve a solemn silence.",
      "Plato, Phaedrus 275d (tr. B. Jowett), close paraphrase"},
     {"I am Thoth, the perfect scribe, whose hands are pure.",
      "Thoth, Book of the Dead, chapter 182 (tr. E. A. W. Budge), close paraphrase"}},
    {3, 9, 3,
     {"The sun is new every day.", "Heraclitus, fragment 32 (tr. J. Burnet)"},
     {"The universe is guarded by the creative providence of King Helios.",
      "Julian, Hymn to King Helios 132a (tr. W. C. Wright), close paraphrase"}},
}};

constexpr int kOwnTotal = sizeof(kOwn) / sizeof(kOwn[0]);

// Sums the counts before the fighter; for fighter 8 that is eight pairs, 16, so its three lines
// are ids 16 to 18. Being constexpr, it also serves the compile-time check.
constexpr int ownFirst(int fighter) {
    int first = 0;
    for (int i = 0; i < fighter; ++i) first += kOwnCount[i];
    return first;
}

// Summing over every fighter must land exactly on the table's length, so a count that disagrees
// with kOwn fails the build rather than shifting every later fighter's ids.
static_assert(ownFirst(kDialogueFighters) == kOwnTotal, "own line counts must match the table");
static_assert(kOwnTotal == 26, "26 own lines");

}  // namespace

// Out-of-range fighters get an empty range, which drawOwn and chooseDialogue take as the cue to
// fall back to fighter 0's lines.
LineRange ownLines(int fighter) {
    if (fighter < 0 || fighter >= kDialogueFighters) return {};
    return {ownFirst(fighter), kOwnCount[fighter]};
}

int ownLineTotal() { return kOwnTotal; }

int dialogueLineTotal() { return kOwnTotal + 2 * kDialogueExchanges; }

// Ids past the own lines map in pairs onto exchanges: with 26 own lines, id 29 is offset 3, so
// exchange 1, and the odd offset picks its reply. Out-of-range ids give null.
const DialogueLine* dialogueLine(int id) {
    if (id < 0 || id >= dialogueLineTotal()) return nullptr;
    if (id < kOwnTotal) return &kOwn[id];
    const DialogueExchange& x = kExchanges[static_cast<std::size_t>((id - kOwnTotal) / 2)];
    return (id - kOwnTotal) % 2 == 0 ? &x.open : &x.reply;
}

const std::array<DialogueExchange, kDialogueExchanges>& dialogueExchanges() { return kExchanges; }

// The order of the two fighters does not matter, since the pair is sorted before the linear scan.
// A fighter facing itself never has an exchange.
int exchangeIndex(int a, int b) {
    if (a == b) return -1;
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    for (int i = 0; i < kDialogueExchanges; ++i)
        if (kExchanges[i].a == lo && kExchanges[i].b == hi) return i;
    return -1;
}

// Folds the stored state into a 32-bit seed: floor drops any fraction, fabs drops the sign and
// fmod wraps large values, so -5.7 seeds with 6. One value is drawn and the generator's new state
// is written back, so successive calls continue one sequence.
double presentationRandom(double& state) {
    // The state is a whole number below 2^32 kept as a double (plain data in the game record).
    // Mulberry32 mixes its state well, so neighbouring seeds give unrelated lines.
    Mulberry32 gen(static_cast<std::uint32_t>(std::fmod(std::fabs(std::floor(state)), 4294967296.0)));
    const double value = gen();
    state = static_cast<double>(gen.state());
    return value;
}

namespace {

// Turns one draw into a uniform index within the fighter's range; the clamp keeps the pick inside
// the range should the draw come out at 1 or more. Returns a global line id, not an index within
// the fighter's lines.
int drawOwn(int fighter, double& state) {
    LineRange r = ownLines(fighter);
    if (r.count == 0) r = ownLines(0);  // a fighter without lines speaks Thales's
    int pick = static_cast<int>(presentationRandom(state) * r.count);
    if (pick >= r.count) pick = r.count - 1;
    return r.first + pick;
}

}  // namespace

// lines holds one id per player, lines[0] for a and lines[1] for b, and first says which player
// speaks first. A scripted exchange uses no draw and leaves randomState unchanged; otherwise at
// least two draws are taken, more if a mirror match repeats a line.
DialogueScript chooseDialogue(int a, int b, double& randomState) {
    DialogueScript script;
    const int x = exchangeIndex(a, b);
    if (x >= 0) {
        const int openId = kOwnTotal + 2 * x, replyId = openId + 1;
        // Example: a = 7 and b = 5 find exchange 0, whose opener is 5, so first is 1 and a gets
        // the reply id 27 while b gets the opening id 26.
        const bool p1Opens = kExchanges[static_cast<std::size_t>(x)].opener == a;
        script.first = p1Opens ? 0 : 1;
        script.lines = p1Opens ? std::array<int, 2>{openId, replyId} : std::array<int, 2>{replyId, openId};
        return script;
    }
    // Without a scripted exchange the first player always starts, and a's draw is taken before
    // b's, so the same state gives the same pair of lines.
    script.first = 0;
    script.lines[0] = drawOwn(a, randomState);
    script.lines[1] = drawOwn(b, randomState);
    // The range is resolved with the same fallback as drawOwn, so the wrap-around below stays
    // inside the lines b was actually drawn from.
    LineRange rb = ownLines(b);
    if (rb.count == 0) rb = ownLines(0);
    if (a == b && rb.count > 1) {
        // Redraw until different; the draw is uniform, so this ends quickly, and a bounded
        // number of tries falls back to the next line of the list.
        for (int tries = 0; tries < 64 && script.lines[1] == script.lines[0]; ++tries)
            script.lines[1] = drawOwn(b, randomState);
        if (script.lines[1] == script.lines[0])
            script.lines[1] = rb.first + (script.lines[0] - rb.first + 1) % rb.count;
    }
    return script;
}

}  // namespace zorv

// The loading card's quotations and the weighted draw that picks one for a bout: the two
// fighters' own words and the arena's own passages come up more often, and the quotation just
// shown never comes up twice in a row.

export interface Quote {
  /** Roster index of the speaker, −1 for a speaker outside the roster. */
  char: number;
  text: string;
  speaker: string;
  source: string;
  /** The arena this passage belongs to, if any. */
  stage?: string;
}

// Roster order: 0 Thales, 1 Parmenides, 2 Pythagoras, 3 Heraclitus, 4 Plato, 5 Socrates,
// 6 Aristotle, 7 Epicurus, 8 Plotinus, 9 Julian, 10 Marcus Aurelius, 11 Thoth.
export const QUOTES: readonly Quote[] = [
  { char: 0, text: 'All things are full of gods.', speaker: 'Thales of Miletus',
    source: 'reported by Aristotle, On the Soul I.5, 411a' },
  { char: 0, text: 'What is difficult? To know oneself. What is easy? To give advice to another.',
    speaker: 'Thales of Miletus', source: 'Diogenes Laertius, Lives of Eminent Philosophers I.36' },
  { char: 1, text: 'For it is the same thing that can be thought and that can be.', speaker: 'Parmenides',
    source: 'On Nature, fragment 3, tr. Burnet' },
  { char: 1, text: 'I shall not let thee say nor think that it came from what is not; for it can neither be thought nor uttered that anything is not.',
    speaker: 'Parmenides', source: 'On Nature, fragment 8, tr. Burnet' },
  { char: 2, text: 'Friends have all things in common.', speaker: 'Pythagoras',
    source: 'Diogenes Laertius, Lives of Eminent Philosophers VIII.10' },
  { char: 2, text: 'Life is like the Great Games: some go to compete for the prize, others with wares to sell, but the best go as spectators. So in life the servile hunt for fame and gain, but the philosopher seeks for truth.',
    speaker: 'Pythagoras', source: 'Diogenes Laertius, Lives of Eminent Philosophers VIII.8' },
  { char: 3, text: 'You cannot step twice into the same rivers; for fresh waters are ever flowing in upon you.',
    speaker: 'Heraclitus', source: 'fragment 41 (DK B91), tr. Burnet' },
  { char: 3, text: 'War is the father of all and the king of all.', speaker: 'Heraclitus',
    source: 'fragment 44 (DK B53), tr. Burnet' },
  { char: 3, text: 'The way up and the way down is one and the same.', speaker: 'Heraclitus',
    source: 'fragment 69 (DK B60), tr. Burnet' },
  { char: 4, text: 'Behold! human beings living in an underground den, which has a mouth open towards the light and reaching all along the den.',
    speaker: 'Plato', source: 'Republic VII, 514a, tr. Jowett', stage: 'cave' },
  { char: 4, text: 'To them, I said, the truth would be literally nothing but the shadows of the images.',
    speaker: 'Plato', source: 'Republic VII, 515c, tr. Jowett', stage: 'cave' },
  { char: 4, text: 'In the world of knowledge the idea of good appears last of all, and is seen only with an effort.',
    speaker: 'Plato', source: 'Republic VII, 517b, tr. Jowett', stage: 'cave' },
  { char: 4, text: 'The beginning is the most important part of any work.', speaker: 'Plato',
    source: 'Republic II, 377a, tr. Jowett' },
  { char: 5, text: 'The unexamined life is not worth living.', speaker: 'Socrates',
    source: 'Plato, Apology 38a, tr. Jowett' },
  { char: 5, text: 'He knows nothing, and thinks that he knows; I neither know nor think that I know.',
    speaker: 'Socrates', source: 'Plato, Apology 21d, tr. Jowett' },
  { char: 5, text: 'No evil can happen to a good man, either in life or after death.', speaker: 'Socrates',
    source: 'Plato, Apology 41d, tr. Jowett' },
  { char: 6, text: 'All men by nature desire to know.', speaker: 'Aristotle',
    source: 'Metaphysics I.1, 980a, tr. Ross' },
  { char: 6, text: 'We become just by doing just acts, temperate by doing temperate acts, brave by doing brave acts.',
    speaker: 'Aristotle', source: 'Nicomachean Ethics II.1, 1103b, tr. Ross' },
  { char: 6, text: 'For one swallow does not make a summer, nor does one day; and so too one day, or a short time, does not make a man blessed and happy.',
    speaker: 'Aristotle', source: 'Nicomachean Ethics I.7, 1098a, tr. Ross' },
  { char: 7, text: 'Death, therefore, the most awful of evils, is nothing to us, seeing that, when we are, death is not come, and, when death is come, we are not.',
    speaker: 'Epicurus', source: 'Letter to Menoeceus, in Diogenes Laertius X.125, tr. Hicks' },
  { char: 7, text: 'Of all the means which are procured by wisdom to ensure happiness throughout the whole of life, by far the most important is friendship.',
    speaker: 'Epicurus', source: 'Principal Doctrines 27, tr. Hicks' },
  { char: 8, text: 'Never did eye see the sun unless it had first become sunlike, and never can the soul have vision of the First Beauty unless itself be beautiful.',
    speaker: 'Plotinus', source: 'Enneads I.6.9, tr. MacKenna' },
  { char: 8, text: 'Withdraw into yourself and look. And if you do not find yourself beautiful yet, act as does the creator of a statue that is to be made beautiful.',
    speaker: 'Plotinus', source: 'Enneads I.6.9, tr. MacKenna' },
  { char: 9, text: 'I am a follower of King Helios.', speaker: 'Julian',
    source: 'Hymn to King Helios 130c, tr. Wright' },
  { char: 9, text: 'I read, I understood, I condemned.', speaker: 'Julian',
    source: 'reported by Sozomen, Ecclesiastical History V.18' },
  { char: 10, text: "The art of life is more like the wrestler's art than the dancer's, in respect of this, that it should stand ready and firm to meet onsets which are sudden and unexpected.",
    speaker: 'Marcus Aurelius', source: 'Meditations VII.61, tr. Long' },
  { char: 10, text: 'Be like the promontory against which the waves continually break, but it stands firm and tames the fury of the water around it.',
    speaker: 'Marcus Aurelius', source: 'Meditations IV.49, tr. Long' },
  { char: 11, text: 'This invention, O king, will make the Egyptians wiser and will improve their memories; for it is an elixir of memory and wisdom that I have discovered.',
    speaker: 'Thoth', source: 'Plato, Phaedrus 274e, tr. Fowler' },
  { char: -1, text: 'Man is the measure of all things, of the existence of things that are, and of the non-existence of things that are not.',
    speaker: 'Protagoras', source: 'Plato, Theaetetus 152a, tr. Jowett' },
];

const BASE_WEIGHT = 1;
const OWN_FIGHTER_BONUS = 3;
const OWN_ARENA_BONUS = 5;
const OTHER_ARENA_PENALTY = 0.8;

/** Index of the quotation shown last (−1 before the first). */
let lastShown = -1;

export function lastQuoteIndex(): number {
  return lastShown;
}

/** How likely quotation `index` is for these fighters and this arena (0 for the one just shown). */
export function quoteWeight(index: number, chars: readonly number[], stage: string, last = lastShown): number {
  if (index === last) return 0;
  const q = QUOTES[index];
  let weight = BASE_WEIGHT;
  if (q.char >= 0 && chars.includes(q.char)) weight += OWN_FIGHTER_BONUS;
  if (q.stage !== undefined) weight += q.stage === stage ? OWN_ARENA_BONUS : -OTHER_ARENA_PENALTY;
  return weight;
}

/** Draws one quotation by weight with `random` (uniform in [0, 1)) and remembers it. */
export function pickQuote(chars: readonly number[], stage: string, random: () => number = Math.random): Quote {
  const weights = QUOTES.map((_, i) => quoteWeight(i, chars, stage));
  const total = weights.reduce((sum, w) => sum + w, 0);
  let r = random() * total;
  let chosen = -1;
  for (let i = 0; i < weights.length; i++) {
    if (weights[i] <= 0) continue;
    chosen = i;
    r -= weights[i];
    if (r < 0) break;
  }
  lastShown = chosen;
  return QUOTES[chosen];
}

// The Golden Chain: the story's six chapters, who is fought in each, the four fighters it keeps
// locked, and the story's own words (chapter paragraphs and quotations, the opening and the
// closing paragraph). Quotations are passages from standard English translations; one marked
// "close paraphrase" keeps the passage's sense in shorter words.

export interface ChapterQuote {
  text: string;
  source: string;
}

export interface Chapter {
  kicker: string;
  title: string;
  place: string;
  stage: string;
  /** Roster indices, in the order they are met. */
  opponents: readonly number[];
  /** The hidden philosopher this chapter unlocks, or -1. */
  boss: number;
  final: boolean;
  paragraph: string;
  quote: ChapterQuote;
}

/** Roster indices of the fighters named in the table. */
export const THALES = 0;
export const PYTHAGORAS = 2;
export const PLATO = 4;
export const SOCRATES = 5;
export const PLOTINUS = 8;
export const JULIAN = 9;
export const MARCUS = 10;
export const THOTH = 11;

/** The fighters the story keeps locked until their chapter is won. */
export const LOCKABLE: readonly number[] = [PLOTINUS, JULIAN, MARCUS, THOTH];

/** Their text ids, as an older store may hold them. */
export const LOCKABLE_IDS: Readonly<Record<string, number>> = {
  plotinus: PLOTINUS, julian: JULIAN, marcus: MARCUS, thoth: THOTH,
};

export const CH: readonly Chapter[] = [
  {
    kicker: 'CHAPTER I', title: 'THE FIRST QUESTION', place: 'THE AEGEAN COAST', stage: 'aegean',
    opponents: [THALES, PYTHAGORAS], boss: -1, final: false,
    paragraph: 'On the shore below Miletus the first question is asked again: what is everything made of? '
      + 'The sea has one answer, the harbour traders another. Before the chain can be taken up, the oldest '
      + 'of the sages waits at the water\'s edge to see whether you can argue with your hands as well as your head.',
    quote: {
      text: 'Thales, the founder of this type of philosophy, says the principle is water.',
      source: 'Aristotle, Metaphysics I.3, 983b20 (tr. W. D. Ross)',
    },
  },
  {
    kicker: 'CHAPTER II', title: 'SHADOWS ON THE WALL', place: "PLATO'S CAVE", stage: 'cave',
    opponents: [PLATO, SOCRATES], boss: -1, final: false,
    paragraph: 'Inland, under the hill, the firelight throws figures on the rock and the prisoners name them. '
      + 'Whoever would climb towards the daylight must first win the argument in the dark, against a philosopher '
      + 'who knows every shadow by its shape.',
    quote: {
      text: 'Behold! human beings living in an underground den, which has a mouth open towards the light.',
      source: 'Plato, Republic VII, 514a (tr. B. Jowett)',
    },
  },
  {
    kicker: 'CHAPTER III', title: 'THE FLIGHT OF THE ALONE', place: 'ALEXANDRIA · THE GREAT HARBOUR', stage: 'alexandria',
    opponents: [PLOTINUS], boss: PLOTINUS, final: false,
    paragraph: 'Centuries later the chain reaches the lighthouse city. A teacher who will not sit for his portrait '
      + 'lectures on the One beneath the Pharos, and his students say he has touched it four times. '
      + 'He fights as he thinks: turned inward, and very hard to reach.',
    quote: {
      text: 'Plotinus, the philosopher our contemporary, seemed ashamed of being in the body.',
      source: 'Porphyry, On the Life of Plotinus 1 (tr. S. MacKenna)',
    },
  },
  {
    kicker: 'CHAPTER IV', title: 'WHAT STANDS IN THE WAY', place: 'ROME · THE COLOSSEUM', stage: 'colosseum',
    opponents: [MARCUS], boss: MARCUS, final: false,
    paragraph: 'In the arena of the emperors the crowd wants blood, and the emperor in the box wants only to do '
      + 'his duty. Between campaigns on the Danube he writes notes to himself at night. Tonight he comes down '
      + 'to the sand.',
    quote: {
      text: 'Everything harmonizes with me, which is harmonious to thee, O Universe.',
      source: 'Marcus Aurelius, Meditations IV.23 (tr. G. Long)',
    },
  },
  {
    kicker: 'CHAPTER V', title: 'THE LAST CAMPAIGN', place: 'EPHESUS · TEMPLE OF ARTEMIS', stage: 'ephesus',
    opponents: [JULIAN], boss: JULIAN, final: false,
    paragraph: 'At the great temple the last pagan emperor makes his offerings before marching east against Persia. '
      + 'He is a philosopher in a soldier\'s cloak, hungry for the old gods and for a fight. '
      + 'He will not wait for an omen.',
    quote: {
      text: 'The time has come for me to give back this life, like an honest debtor.',
      source: 'Julian\'s last words, in Ammianus Marcellinus, History XXV.3.15 (tr. J. C. Rolfe), close paraphrase',
    },
  },
  {
    kicker: 'CHAPTER VI', title: 'THE WEIGHING OF THE HEART', place: 'THE GIZA PLATEAU', stage: 'giza',
    opponents: [THOTH], boss: THOTH, final: true,
    paragraph: 'The chain ends where writing began. Below the pyramids the scribe of the gods holds the scales '
      + 'on which a heart is weighed against a feather. Every argument you have won is written down. '
      + 'Now it must be answered for.',
    quote: {
      text: 'I have not committed sin. I have not committed robbery with violence.',
      source: 'Book of the Dead, Papyrus of Ani, chapter 125 (tr. E. A. W. Budge)',
    },
  },
];

/** The title page's opening paragraph. */
export const INTRODUCTION = 'A chain of golden argument runs from the first philosophers of Ionia to the temples '
  + 'of Egypt, each link forged by a mind that would not yield. Take it up and carry it across six '
  + 'arenas and a thousand years. Win, and the hidden philosophers join you.';

/** The closing paragraph of the final result page, naming the player's philosopher. */
export function closingParagraph(name: string): string {
  return `The heart of ${name} is weighed and found true. From the Aegean coast to the Giza plateau the chain `
    + 'has held in your hands: every link tested, every argument answered. The hidden philosophers step out of '
    + 'the story and into every arena.';
}

/** The opponent of chapter `k` for a player on fighter `p`: the first listed who is not `p`, else the first. */
export function opponentOf(k: number, p: number): number {
  const ch = CH[k];
  if (!ch) return THALES;
  return ch.opponents.find((o) => o !== p) ?? ch.opponents[0];
}

export function isLockable(char: number): boolean {
  return LOCKABLE.includes(char);
}

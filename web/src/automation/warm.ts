// Readying a new set of triggers for the next flood in idle time: the matcher is run over made-up
// lines that hold its own words, so that the engine has compiled the matching before real lines
// come (its first thousand lines, cold, cost tens of microseconds each). What the made-up lines
// fire is thrown away: nothing is sent, played or painted.

import type { TriggerMatcher } from "./triggers";

/** Made-up lines matched in all. */
export const WARM_LINES = 20_000;
/** At most this much of one idle turn goes to warming. */
const TURN_MS = 4;

const FILLER = ["Voce ve", "uma espada", "o vento sopra", "sobre as montanhas", "do norte,", "ação e ê", "[Lutando]", "olá", "aqui."];

/**
 * The `index`th made-up line: filler words and, on most, one of `words` (the texts the triggers
 * look for). It is joined from pieces, as the game view's lines are.
 */
export function madeUpLine(index: number, words: readonly string[]): string {
  let text = `<${index % 300}hp ${index % 97}mv> `;
  const pieces = 3 + (index % 5);
  for (let k = 0; k < pieces; k++) {
    text += FILLER[(index * 7 + k * 3) % FILLER.length];
    text += k === 1 && words.length > 0 && index % 4 !== 3 ? ` ${words[index % words.length]} ` : " ";
  }
  return text + String(index);
}

/**
 * Matches `matcher` over `count` made-up lines, a few milliseconds at a time through `later`
 * (idle time), while `wanted` says it is still the matcher in use. `now` gives milliseconds.
 */
export function warmMatcher(
  matcher: TriggerMatcher,
  separator: () => string,
  wanted: () => boolean,
  later: (run: () => void) => void,
  now: () => number,
  count = WARM_LINES,
): void {
  const words = matcher.words();
  let next = 0;
  const turn = () => {
    if (!wanted()) return;
    const end = now() + TURN_MS;
    while (next < count && now() < end) matcher.effectsOf(madeUpLine(next++, words), separator());
    if (next < count) later(turn);
  };
  later(turn);
}

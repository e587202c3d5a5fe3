// Tab completion in the input line: the word before the cursor is completed from words of the
// recent game text, newest first; pressing Tab again offers the next candidate.

const WORD = /[\p{L}\p{N}_'-]+/gu;

/** How far back in the game text Tab looks for words. */
export const COMPLETION_LINES = 10_000;

/** Tab completes when a word ends at the cursor; elsewhere it moves the focus on. */
export function tabCompletes(value: string, cursor: number): boolean {
  return wordStart(value, cursor) < cursor;
}

/** Words of `texts` (newest last) that start with `prefix` and are longer, newest first, once each. */
export function candidates(texts: readonly string[], prefix: string, limit = 50): string[] {
  if (prefix === "") return [];
  const wanted = prefix.toLowerCase();
  const found: string[] = [];
  const seen = new Set<string>();
  for (let i = texts.length - 1; i >= 0 && found.length < limit; i--) {
    const words = texts[i].match(WORD) ?? [];
    for (let j = words.length - 1; j >= 0; j--) {
      const word = words[j];
      const key = word.toLowerCase();
      if (word.length > prefix.length && key.startsWith(wanted) && !seen.has(key)) {
        seen.add(key);
        found.push(word);
      }
    }
  }
  return found;
}

/** The start of the word that ends at `cursor`. */
export function wordStart(text: string, cursor: number): number {
  let start = cursor;
  while (start > 0 && /[\p{L}\p{N}_'-]/u.test(text[start - 1])) start -= 1;
  return start;
}

/** Cycles through the candidates for one word; a changed line starts over. */
export class Completer {
  private state: { start: number; inserted: string; options: string[]; index: number; value: string } | null = null;

  constructor(private readonly recentTexts: (count: number) => readonly string[]) {}

  /** The text and cursor after Tab pressed in `value` at `cursor`; null when nothing completes. */
  next(value: string, cursor: number): { value: string; cursor: number } | null {
    let state = this.state;
    if (!state || state.value !== value) {
      const start = wordStart(value, cursor);
      const prefix = value.slice(start, cursor);
      const options = candidates(this.recentTexts(COMPLETION_LINES), prefix);
      this.state = null;
      if (options.length === 0) return null;
      state = { start, inserted: prefix, options, index: -1, value };
    }
    state.index = (state.index + 1) % state.options.length;
    const word = state.options[state.index];
    const after = value.slice(state.start + state.inserted.length);
    state.value = value.slice(0, state.start) + word + after;
    state.inserted = word;
    this.state = state;
    return { value: state.value, cursor: state.start + word.length };
  }
}

// Search in the scrollback: text matches without case or accents (or exactly, when the player
// asks), newest first, and stepping between them.

import { foldText } from "../ui/text_fold";
import type { Scrollback } from "./scrollback";

export interface Match {
  line: number;
  start: number;
  end: number;
}

/** The matches of `query` in one line's text; `exact` compares case and accents too. */
export function matchesIn(text: string, query: string, line: number, exact = false): Match[] {
  if (query === "") return [];
  const [haystack, needle] = exact ? [text, query] : [foldText(text), foldText(query)];
  const found: Match[] = [];
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) found.push({ line, start: at, end: at + needle.length });
  return found;
}

/**
 * The nearest match before (`older`) or after (`newer`) the match `from`, or from the end that
 * the direction starts at; wraps around the scrollback once; null when nothing matches.
 */
export function findMatch(
  lines: Pick<Scrollback, "first" | "end" | "get">,
  query: string,
  from: Match | null,
  direction: "older" | "newer",
  exact = false,
): Match | null {
  const count = lines.end - lines.first;
  if (query === "" || count <= 0) return null;
  const older = direction === "older";
  const kept = from !== null && from.line >= lines.first && from.line < lines.end;
  const start = kept ? from.line : older ? lines.end - 1 : lines.first;
  for (let step = 0; step <= count; step++) {
    const line = lines.first + ((((start - lines.first + (older ? -step : step)) % count) + count) % count);
    const found = matchesIn(lines.get(line)?.text ?? "", query, line, exact);
    if (older) found.reverse();
    for (const match of found) {
      if (kept && step === 0 && (older ? match.start >= from.start : match.start <= from.start)) continue;
      return match;
    }
  }
  return null;
}

/** How many lines of the scrollback hold the query (for "n lines" next to the search field). */
export function countMatchingLines(lines: Pick<Scrollback, "first" | "end" | "get">, query: string, exact = false): number {
  if (query === "") return 0;
  const fold = exact ? (text: string) => text : foldText;
  const needle = fold(query);
  let count = 0;
  for (let n = lines.first; n < lines.end; n++) if (fold(lines.get(n)?.text ?? "").includes(needle)) count += 1;
  return count;
}

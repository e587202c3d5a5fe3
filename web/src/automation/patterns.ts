// Compiling the player's regular expressions: JavaScript's own, with the error shown at once.

export type Compiled = { ok: true; regex: RegExp } | { ok: false; error: string };

export function compileRegex(source: string, ignoreCase: boolean): Compiled {
  if (source === "") return { ok: false, error: "the pattern is empty" };
  try {
    return { ok: true, regex: new RegExp(source, ignoreCase ? "i" : "") };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
}

/**
 * Replaces $0 to $9, ${name} and $* in a template; $$ is a dollar sign. `args` is the list of
 * numbered values ($0 first); an absent one becomes the empty text.
 */
export function substitute(template: string, args: readonly (string | undefined)[], rest: string, named?: Record<string, string | undefined>): string {
  return template.replace(/\$(\$|\*|\d|\{(\w+)\})/g, (whole, key: string, name: string | undefined) => {
    if (key === "$") return "$";
    if (key === "*") return rest;
    if (name !== undefined) return named?.[name] ?? (/^\d+$/.test(name) ? (args[Number(name)] ?? "") : whole);
    return args[Number(key)] ?? "";
  });
}

/** Splits a line or an expansion into commands at the separator and at line breaks; empty separators split nothing. */
export function splitCommands(text: string, separator: string): string[] {
  const lines = text.split(/\r?\n/);
  return separator === "" ? lines : lines.flatMap((line) => line.split(separator));
}

const CLASS_ESCAPES = new Set("dDwWsSbBnrtfv0123456789cxuk");

/**
 * A pattern that is one run of plain characters, anchored at most by ^ or \b before it and by \b
 * or $ after it: where its text is found decides the match, with no need to run it.
 */
export interface LiteralShape {
  literal: string;
  /** ^: only at the start of the line. */
  atStart: boolean;
  /** $: only at the end of the line. */
  atEnd: boolean;
  /** \b before and after the text. */
  boundaryBefore: boolean;
  boundaryAfter: boolean;
}

/** Characters with a meaning of their own in a pattern (a lone ] or } is plain, but rare enough to leave to the engine). */
const SPECIAL = new Set("^$.*+?()[]{}|");

export function literalShape(source: string): LiteralShape | null {
  const atStart = source.startsWith("^");
  let i = atStart ? 1 : 0;
  const boundaryBefore = source.startsWith("\\b", i);
  if (boundaryBefore) i += 2;
  let literal = "";
  let boundaryAfter = false;
  let atEnd = false;
  while (i < source.length) {
    const c = source[i];
    const rest = source.slice(i);
    if (rest === "\\b" || rest === "\\b$") {
      boundaryAfter = true;
      atEnd = rest.endsWith("$");
      break;
    }
    if (rest === "$") {
      atEnd = true;
      break;
    }
    if (c === "\\") {
      const next = source[i + 1];
      // Only a punctuation mark stands for itself after a backslash; letters and digits are classes or codes.
      if (next === undefined || /[0-9A-Za-z]/.test(next)) return null;
      literal += next;
      i += 2;
    } else if (SPECIAL.has(c)) return null;
    else {
      literal += c;
      i += 1;
    }
  }
  return literal === "" ? null : { literal, atStart, atEnd, boundaryBefore, boundaryAfter };
}

/**
 * The longest run of plain characters that every match of the pattern must contain, or null
 * when none is certain. A line without it cannot match, so the pattern need not run on it.
 */
export function requiredLiteral(source: string): string | null {
  let best: string | null = null;
  for (const run of requiredRuns(source)) if (best === null || run.length > best.length) best = run;
  return best;
}

/**
 * The texts a line must hold for the pattern to match it, to look for before running it: every
 * required run of three characters or more (so that one common run, as the prompt that starts
 * each line, does not make it run on every line), or else the longest; none when none is certain.
 */
export function requiredLiterals(source: string): string[] {
  const runs = requiredRuns(source);
  const long = runs.filter((run) => run.length >= 3);
  const longest = requiredLiteral(source);
  return long.length > 0 ? [...new Set(long)] : longest === null ? [] : [longest];
}

/**
 * The runs of plain characters that every match of the pattern must contain, in order. Only the
 * top level counts (a group may be optional); any alternation gives up.
 */
function requiredRuns(source: string): string[] {
  if (source.includes("|")) return [];
  const runs: string[] = [];
  let run = "";
  let depth = 0;
  const end = () => {
    if (run !== "") runs.push(run);
    run = "";
  };
  for (let i = 0; i < source.length; i += 1) {
    const c = source[i];
    const next = source[i + 1];
    let literal: string | null = null;
    if (c === "\\") {
      i += 1;
      if (next === undefined || CLASS_ESCAPES.has(next)) end();
      else literal = next;
    } else if (c === "[") {
      end();
      // Skip the class, its escapes and a leading ] included.
      i += source[i + 1] === "]" ? 2 : 1;
      while (i < source.length && source[i] !== "]") i += source[i] === "\\" ? 2 : 1;
      continue;
    } else if (c === "(") {
      end();
      depth += 1;
      continue;
    } else if (c === ")") {
      end();
      depth -= 1;
      continue;
    } else if (c === "{") {
      end();
      // A counted repeat: its digits are no characters of the line.
      const counted = /^\{\d+(,\d*)?\}/.exec(source.slice(i));
      if (counted) i += counted[0].length - 1;
      continue;
    } else if ("^$.*+?}".includes(c)) {
      end();
      continue;
    } else {
      literal = c;
    }
    if (literal === null || depth > 0) {
      end();
      continue;
    }
    const quantifier = source[i + 1];
    if (quantifier === "*" || quantifier === "?" || quantifier === "{") end();
    else if (quantifier === "+") {
      run += literal;
      end();
    } else run += literal;
  }
  end();
  return runs;
}

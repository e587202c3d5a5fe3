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

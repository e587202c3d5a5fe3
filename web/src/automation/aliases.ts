// Aliases: a typed line that starts with a command word, or matches a regular expression, becomes
// one or more commands with its arguments put in.

import { compileRegex, splitCommands, substitute } from "./patterns";

export interface Alias {
  id: string;
  /** "word": the first word of the line; "regex": a JavaScript regular expression. */
  kind: "word" | "regex";
  pattern: string;
  /** Commands separated by new lines or the command separator; $1.., $*, $0 are substituted. */
  expansion: string;
  ignoreCase: boolean;
  enabled: boolean;
  group: string;
  /** The world id it belongs to, or null for every world. */
  world: string | null;
}

/** Expanded commands are expanded again, this many times at most, so that aliases can build on each other without looping. */
export const ALIAS_DEPTH = 8;

interface ActiveAlias {
  alias: Alias;
  word?: string;
  regex?: RegExp;
}

export function aliasError(alias: Pick<Alias, "kind" | "pattern" | "ignoreCase">): string | null {
  if (alias.kind === "word") {
    if (alias.pattern.trim() === "") return "the command word is empty";
    if (/\s/.test(alias.pattern.trim())) return "a command word has no blanks";
    return null;
  }
  const compiled = compileRegex(alias.pattern, alias.ignoreCase);
  return compiled.ok ? null : compiled.error;
}

export class AliasExpander {
  private readonly active: ActiveAlias[] = [];

  /** The enabled aliases of `world` (and of every world) whose group is not switched off. */
  constructor(aliases: readonly Alias[], world: string | null, disabledGroups: ReadonlySet<string> = new Set()) {
    for (const alias of aliases) {
      if (!alias.enabled || disabledGroups.has(alias.group)) continue;
      if (alias.world !== null && alias.world !== world) continue;
      if (alias.kind === "word") {
        const word = alias.pattern.trim();
        if (word !== "" && !/\s/.test(word)) this.active.push({ alias, word: alias.ignoreCase ? word.toLowerCase() : word });
      } else {
        const compiled = compileRegex(alias.pattern, alias.ignoreCase);
        if (compiled.ok) this.active.push({ alias, regex: compiled.regex });
      }
    }
  }

  get size(): number {
    return this.active.length;
  }

  /** A typed line, split at the separator, each command expanded. */
  expandLine(line: string, separator: string): string[] {
    return splitCommands(line, separator).flatMap((command) => this.expand(command, separator, 0));
  }

  private expand(command: string, separator: string, depth: number): string[] {
    if (depth >= ALIAS_DEPTH) return [command];
    const hit = this.find(command);
    if (!hit) return [command];
    const [expansion, args, rest, named] = hit;
    return splitCommands(expansion, separator).flatMap((part) => this.expand(substitute(part, args, rest, named), separator, depth + 1));
  }

  private find(command: string): [string, (string | undefined)[], string, Record<string, string> | undefined] | null {
    const trimmed = command.trim();
    const space = trimmed.search(/\s/);
    const first = space < 0 ? trimmed : trimmed.slice(0, space);
    const rest = space < 0 ? "" : trimmed.slice(space).trim();
    for (const { alias, word, regex } of this.active) {
      if (word !== undefined) {
        if ((alias.ignoreCase ? first.toLowerCase() : first) !== word) continue;
        const args = rest === "" ? [] : rest.split(/\s+/);
        return [alias.expansion, [trimmed, ...args], rest, undefined];
      }
      const match = regex!.exec(command);
      if (match)
        return [
          alias.expansion,
          [...match],
          match
            .slice(1)
            .filter((g) => g !== undefined)
            .join(" "),
          match.groups,
        ];
    }
    return null;
  }
}

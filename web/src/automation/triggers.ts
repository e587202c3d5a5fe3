// Triggers: a pattern matched on each completed line of game text, with what to do when it fires.

import { LiteralFinder } from "./literals";
import { compileRegex, requiredLiteral, splitCommands, substitute } from "./patterns";

export interface Highlight {
  /** Colours as 0xRRGGBB, as in the game text's styles; null keeps the line's own. */
  fg: number | null;
  bg: number | null;
  /** The whole line, or only the matched part. */
  wholeLine: boolean;
}

export interface TriggerActions {
  highlight: Highlight | null;
  gag: boolean;
  /** Commands to send, separated by new lines or the command separator; $0.. are the match. */
  send: string;
  /** Path of a sound file chosen with the sound picker, or null. */
  sound: string | null;
  beep: boolean;
}

export interface Trigger {
  id: string;
  name: string;
  pattern: string;
  regex: boolean;
  ignoreCase: boolean;
  enabled: boolean;
  group: string;
  /** The world id it belongs to, or null for every world. */
  world: string | null;
  actions: TriggerActions;
}

export function noActions(): TriggerActions {
  return { highlight: null, gag: false, send: "", sound: null, beep: false };
}

export function triggerError(trigger: Pick<Trigger, "pattern" | "regex" | "ignoreCase">): string | null {
  if (!trigger.regex) return trigger.pattern === "" ? "the pattern is empty" : null;
  const compiled = compileRegex(trigger.pattern, trigger.ignoreCase);
  return compiled.ok ? null : compiled.error;
}

/** One trigger that fired on a line: where it matched, and the commands it sends (substituted). */
export interface Firing {
  trigger: Trigger;
  start: number;
  end: number;
  commands: string[];
}

/** Everything the triggers do with one line. */
export interface LineOutcome {
  firings: Firing[];
  gag: boolean;
  /** In the order to apply them; later ones paint over earlier ones. */
  highlights: { start: number; end: number; fg: number | null; bg: number | null }[];
  commands: string[];
  sounds: string[];
  beep: boolean;
}

interface ActiveTrigger {
  trigger: Trigger;
  needle?: string;
  regex?: RegExp;
  /**
   * Where `needle` is looked for, or the text that every match of `regex` contains (upper-cased
   * when it ignores case): its finder's positions, at `slot`.
   */
  finder?: Finder;
  slot: number;
  /** The send action split into commands, for the separator they were split at. */
  sends?: { separator: string; parts: string[] };
}

/** The line as a kind of literal is looked for in it: as it is, lower-cased, or upper-cased. */
type Casing = "text" | "folded" | "upper";

interface Finder {
  casing: Casing;
  literals: string[];
  /** The index in the active list of the trigger that looks for each literal. */
  owners: number[];
  scan: LiteralFinder | null;
  found: Int32Array;
}

const NOTHING_FOUND = new Int32Array(0);

export class TriggerMatcher {
  private readonly active: ActiveTrigger[] = [];
  private readonly finders: Finder[];
  private readonly byCasing: Record<Casing, LiteralFinder | null> = { text: null, folded: null, upper: null };
  /** Regular expressions with no text to look for first: they run on every line. */
  private readonly always: number[] = [];
  /** The active triggers to try on the line being matched (those whose text is in it). */
  private readonly candidates: Uint8Array;

  /** The enabled triggers of `world` (and of every world) whose group is not switched off, in list order. */
  constructor(triggers: readonly Trigger[], world: string | null, disabledGroups: ReadonlySet<string> = new Set()) {
    const finders = new Map<Casing, Finder>();
    const lookFor = (literal: string, casing: Casing): { finder: Finder; slot: number } => {
      let finder = finders.get(casing);
      if (!finder) finders.set(casing, (finder = { casing, literals: [], owners: [], scan: null, found: NOTHING_FOUND }));
      finder.owners.push(this.active.length);
      return { finder, slot: finder.literals.push(literal) - 1 };
    };
    for (const trigger of triggers) {
      if (!trigger.enabled || disabledGroups.has(trigger.group)) continue;
      if (trigger.world !== null && trigger.world !== world) continue;
      if (trigger.regex) {
        const compiled = compileRegex(trigger.pattern, trigger.ignoreCase);
        if (compiled.ok) {
          const literal = requiredLiteral(trigger.pattern);
          if (literal === null) {
            this.always.push(this.active.length);
            this.active.push({ trigger, regex: compiled.regex, slot: -1 });
          } else {
            const required = trigger.ignoreCase ? literal.toUpperCase() : literal;
            this.active.push({ trigger, regex: compiled.regex, ...lookFor(required, trigger.ignoreCase ? "upper" : "text") });
          }
        }
      } else if (trigger.pattern !== "") {
        const needle = trigger.ignoreCase ? trigger.pattern.toLowerCase() : trigger.pattern;
        this.active.push({ trigger, needle, ...lookFor(needle, trigger.ignoreCase ? "folded" : "text") });
      }
    }
    this.finders = [...finders.values()];
    for (const finder of this.finders) this.byCasing[finder.casing] = finder.scan = new LiteralFinder(finder.literals);
    this.candidates = new Uint8Array(this.active.length);
  }

  get size(): number {
    return this.active.length;
  }

  /** Null when no trigger fires: the common case costs no allocation. */
  match(text: string, separator: string): LineOutcome | null {
    let outcome: LineOutcome | null = null;
    // Folding case changes lengths only for a few letters; positions then fall back to the whole line.
    let sameLength = true;
    const candidates = this.candidates;
    let any = false;
    // Most lines are Latin-1, whose case the finders can fold as they read: one pass instead of three.
    const { text: plain, folded, upper } = this.byCasing;
    const cased = (folded !== null || upper !== null) && LiteralFinder.scanCased(text, plain, folded, upper);
    for (const finder of this.finders) {
      const scan = finder.scan!;
      if (!cased) {
        // Upper case for the regular expressions, as they compare letters that way when they ignore case.
        const seen = finder.casing === "text" ? text : finder.casing === "folded" ? text.toLowerCase() : text.toUpperCase();
        if (finder.casing === "folded") sameLength = seen.length === text.length;
        scan.scan(seen);
      }
      finder.found = scan.found;
      for (let k = 0; k < scan.hitCount; k++) candidates[finder.owners[scan.hits[k]]] = 1;
      any ||= scan.hitCount > 0;
    }
    for (const k of this.always) candidates[k] = 1;
    if (!any && this.always.length === 0) return null;
    // In list order: later highlights paint over earlier ones.
    for (let k = 0; k < candidates.length; k++) {
      if (candidates[k] === 0) continue;
      candidates[k] = 0;
      const active = this.active[k];
      const { trigger, needle, regex, finder, slot } = active;
      let start: number;
      let end: number;
      let found: RegExpExecArray | null = null;
      if (needle !== undefined) {
        const at = finder!.found[slot];
        const whole = trigger.ignoreCase && !sameLength;
        start = whole ? 0 : at;
        end = whole ? text.length : at + needle.length;
      } else {
        found = regex!.exec(text);
        if (!found) continue;
        start = found.index;
        end = start + found[0].length;
      }
      outcome ??= { firings: [], gag: false, highlights: [], commands: [], sounds: [], beep: false };
      const { actions } = trigger;
      const parts = this.sendParts(active, separator);
      let commands: string[] = [];
      if (parts.length > 0) {
        const args: (string | undefined)[] = found ? [...found] : [text.slice(start, end)];
        commands = parts.map((part) => substitute(part, args, args.slice(1).join(" "), found?.groups));
        outcome.commands.push(...commands);
      }
      outcome.firings.push({ trigger, start, end, commands });
      if (actions.gag) outcome.gag = true;
      if (actions.beep) outcome.beep = true;
      if (actions.sound) outcome.sounds.push(actions.sound);
      if (actions.highlight && (actions.highlight.fg !== null || actions.highlight.bg !== null)) {
        const whole = actions.highlight.wholeLine || start === end;
        outcome.highlights.push({
          start: whole ? 0 : start,
          end: whole ? text.length : end,
          fg: actions.highlight.fg,
          bg: actions.highlight.bg,
        });
      }
    }
    return outcome;
  }

  /** The trigger's commands before substitution: none when it sends nothing. */
  private sendParts(active: ActiveTrigger, separator: string): string[] {
    const { send } = active.trigger.actions;
    if (active.sends?.separator !== separator)
      active.sends = { separator, parts: send.trim() === "" ? [] : splitCommands(send, separator).filter((c) => c.trim() !== "") };
    return active.sends.parts;
  }
}

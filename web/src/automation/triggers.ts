// Triggers: a pattern matched on each completed line of game text, with what to do when it fires.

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
  /** Text that every match of `regex` contains (upper-cased when it ignores case). */
  required?: string;
}

export class TriggerMatcher {
  private readonly active: ActiveTrigger[] = [];
  private readonly anyFolded: boolean;
  private readonly anyUpper: boolean;

  /** The enabled triggers of `world` (and of every world) whose group is not switched off, in list order. */
  constructor(triggers: readonly Trigger[], world: string | null, disabledGroups: ReadonlySet<string> = new Set()) {
    for (const trigger of triggers) {
      if (!trigger.enabled || disabledGroups.has(trigger.group)) continue;
      if (trigger.world !== null && trigger.world !== world) continue;
      if (trigger.regex) {
        const compiled = compileRegex(trigger.pattern, trigger.ignoreCase);
        if (compiled.ok) {
          const literal = requiredLiteral(trigger.pattern);
          const required = literal === null ? undefined : trigger.ignoreCase ? literal.toUpperCase() : literal;
          this.active.push({ trigger, regex: compiled.regex, required });
        }
      } else if (trigger.pattern !== "") {
        this.active.push({ trigger, needle: trigger.ignoreCase ? trigger.pattern.toLowerCase() : trigger.pattern });
      }
    }
    this.anyFolded = this.active.some((a) => a.needle !== undefined && a.trigger.ignoreCase);
    this.anyUpper = this.active.some((a) => a.required !== undefined && a.trigger.ignoreCase);
  }

  get size(): number {
    return this.active.length;
  }

  /** Null when no trigger fires: the common case costs no allocation. */
  match(text: string, separator: string): LineOutcome | null {
    let outcome: LineOutcome | null = null;
    // Folding case changes lengths only for a few letters; positions then fall back to the whole line.
    const folded = this.anyFolded ? text.toLowerCase() : text;
    const sameLength = folded.length === text.length;
    // Upper case, as the regular expressions compare letters when they ignore case.
    const upper = this.anyUpper ? text.toUpperCase() : text;
    for (const { trigger, needle, regex, required } of this.active) {
      let start: number;
      let end: number;
      let args: (string | undefined)[];
      let named: Record<string, string> | undefined;
      if (needle !== undefined) {
        const at = (trigger.ignoreCase ? folded : text).indexOf(needle);
        if (at < 0) continue;
        [start, end] = trigger.ignoreCase && !sameLength ? [0, text.length] : [at, at + needle.length];
        args = [text.slice(start, end)];
      } else {
        if (required !== undefined && !(trigger.ignoreCase ? upper : text).includes(required)) continue;
        const found = regex!.exec(text);
        if (!found) continue;
        [start, end] = [found.index, found.index + found[0].length];
        args = [...found];
        named = found.groups;
      }
      outcome ??= { firings: [], gag: false, highlights: [], commands: [], sounds: [], beep: false };
      const { actions } = trigger;
      const commands =
        actions.send.trim() === ""
          ? []
          : splitCommands(actions.send, separator).filter((c) => c.trim() !== "").map((part) => substitute(part, args, args.slice(1).join(" "), named));
      outcome.firings.push({ trigger, start, end, commands });
      outcome.commands.push(...commands);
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
}

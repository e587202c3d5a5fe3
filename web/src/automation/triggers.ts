// Triggers: a pattern matched on each completed line of game text, with what to do when it fires.

import type { Recolour } from "../view/styled_line";
import { CasedScan, LiteralFinder, casedInLatin1 } from "./literals";
import { compileRegex, literalShape, requiredLiterals, splitCommands, substitute, type LiteralShape } from "./patterns";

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

/** What the triggers that fired on a line do together, without the firings themselves. */
export interface LineEffects {
  gag: boolean;
  beep: boolean;
  /** In the order to apply them; later ones paint over earlier ones. */
  paints: readonly Recolour[];
  commands: readonly string[];
  sounds: readonly string[];
}

const NONE: readonly never[] = Object.freeze([]);

interface ActiveTrigger {
  trigger: Trigger;
  needle?: string;
  regex?: RegExp;
  /** A regular expression whose match the position of its one text decides, where that position is exact. */
  shape?: LiteralShape;
  /**
   * Where `needle` is looked for, or the first of the texts that every match of `regex` contains
   * (upper-cased when it ignores case): its finder's positions, at `slot`.
   */
  finder?: Finder;
  slot: number;
  /** How many texts must be found in a line for it to be tried there: none for those tried on every line. */
  needs: number;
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
}

/** Texts looked for at most for one regular expression. */
const MOST_LITERALS = 4;

export class TriggerMatcher {
  private readonly active: ActiveTrigger[] = [];
  private readonly finders: Finder[];
  /** Null when no trigger ignores case: the line is then read as it is. */
  private readonly cased: CasedScan | null = null;
  /** Regular expressions with no text to look for first: they run on every line. */
  private readonly always: number[] = [];
  /** For each active trigger, how many of its texts the line being matched holds. */
  private readonly candidates: Uint8Array;
  /** The triggers with any of their texts in the line, to set back to none after it. */
  private readonly touched: Int32Array;
  /** The triggers to try on the line (all their texts are in it), by index: a few among many. */
  private readonly order: Int32Array;
  private readonly effects: LineEffects = { gag: false, beep: false, paints: NONE, commands: NONE, sounds: NONE };

  /** The enabled triggers of `world` (and of every world) whose group is not switched off, in list order. */
  constructor(triggers: readonly Trigger[], world: string | null, disabledGroups: ReadonlySet<string> = new Set()) {
    const finders = new Map<Casing, Finder>();
    const lookFor = (literal: string, casing: Casing): { finder: Finder; slot: number } => {
      let finder = finders.get(casing);
      if (!finder) finders.set(casing, (finder = { casing, literals: [], owners: [], scan: null }));
      finder.owners.push(this.active.length);
      return { finder, slot: finder.literals.push(literal) - 1 };
    };
    for (const trigger of triggers) {
      if (!trigger.enabled || disabledGroups.has(trigger.group)) continue;
      if (trigger.world !== null && trigger.world !== world) continue;
      if (trigger.regex) {
        const compiled = compileRegex(trigger.pattern, trigger.ignoreCase);
        if (compiled.ok) {
          // The longest few are enough to rule out most lines.
          const literals = requiredLiterals(trigger.pattern)
            .map((literal) => (trigger.ignoreCase ? literal.toUpperCase() : literal))
            .sort((a, b) => b.length - a.length)
            .slice(0, MOST_LITERALS)
            .filter((literal, k, all) => all.indexOf(literal) === k);
          if (literals.length === 0) {
            this.always.push(this.active.length);
            this.active.push({ trigger, regex: compiled.regex, slot: -1, needs: 0 });
          } else {
            const looked = literals.map((literal) => lookFor(literal, trigger.ignoreCase ? "upper" : "text"));
            const shape = literalShape(trigger.pattern);
            // Cased the way the engine cases it, when it ignores case: only Latin-1 folded one for one.
            const decides =
              shape !== null &&
              literals.length === 1 &&
              (trigger.ignoreCase ? casedInLatin1(shape.literal) && literals[0] === shape.literal.toUpperCase() : literals[0] === shape.literal);
            this.active.push({ trigger, regex: compiled.regex, ...looked[0], needs: literals.length, ...(decides && { shape }) });
          }
        }
      } else if (trigger.pattern !== "") {
        const needle = trigger.ignoreCase ? trigger.pattern.toLowerCase() : trigger.pattern;
        this.active.push({ trigger, needle, ...lookFor(needle, trigger.ignoreCase ? "folded" : "text"), needs: 1 });
      }
    }
    this.finders = [...finders.values()];
    for (const finder of this.finders) finder.scan = new LiteralFinder(finder.literals);
    const of = (casing: Casing) => finders.get(casing)?.scan ?? null;
    if (finders.has("folded") || finders.has("upper")) this.cased = new CasedScan(of("text"), of("folded"), of("upper"));
    this.candidates = new Uint8Array(this.active.length);
    this.order = new Int32Array(this.active.length);
    this.touched = new Int32Array(this.active.length);
  }

  get size(): number {
    return this.active.length;
  }

  /** The texts the triggers look for (upper-cased for a regular expression that ignores case). */
  words(): string[] {
    return this.finders.flatMap((finder) => finder.literals);
  }

  /** Null when no trigger fires: the common case costs no allocation. */
  match(text: string, separator: string): LineOutcome | null {
    const firings: Firing[] = [];
    const effects = this.collect(text, separator, firings);
    if (effects === null) return null;
    const { gag, beep, paints, commands, sounds } = effects;
    return { firings, gag, highlights: paints.map((paint) => ({ ...paint })), commands: [...commands], sounds: [...sounds], beep };
  }

  /**
   * What the triggers that fire on a line do, or null when none fires. The object is the
   * matcher's own, reused by the next line; its arrays are made for the line (one shared empty
   * array when there is nothing in them), so they can be kept as they are.
   */
  effectsOf(text: string, separator: string): LineEffects | null {
    return this.collect(text, separator, null);
  }

  private collect(text: string, separator: string, firings: Firing[] | null): LineEffects | null {
    // Folding case changes lengths only for a few letters; positions then fall back to the whole line.
    let sameLength = true;
    const { candidates, order, touched } = this;
    let count = 0;
    let touchedCount = 0;
    // Most lines are Latin-1, whose case the finders can fold as they read: one pass instead of three.
    const cased = this.cased !== null && this.cased.scan(text);
    for (const finder of this.finders) {
      const scan = finder.scan!;
      if (!cased) {
        // Upper case for the regular expressions, as they compare letters that way when they ignore case.
        const seen = finder.casing === "text" ? text : finder.casing === "folded" ? text.toLowerCase() : text.toUpperCase();
        if (finder.casing === "folded") sameLength = seen.length === text.length;
        scan.scan(seen);
      }
      for (let k = 0; k < scan.hitCount; k++) {
        const owner = finder.owners[scan.hits[k]];
        if (candidates[owner] === 0) touched[touchedCount++] = owner;
        if (++candidates[owner] === this.active[owner].needs) order[count++] = owner;
      }
    }
    for (let k = 0; k < touchedCount; k++) candidates[touched[k]] = 0;
    for (const k of this.always) order[count++] = k;
    if (count === 0) return null;
    // In list order: later highlights paint over earlier ones.
    for (let k = 1; k < count; k++) {
      const index = order[k];
      let at = k;
      for (; at > 0 && order[at - 1] > index; at--) order[at] = order[at - 1];
      order[at] = index;
    }
    let fired = false;
    let gag = false;
    let beep = false;
    let paints: Recolour[] | null = null;
    let commands: string[] | null = null;
    let sounds: string[] | null = null;
    for (let c = 0; c < count; c++) {
      const k = order[c];
      const active = this.active[k];
      const { trigger, needle, regex, finder, slot, shape } = active;
      let start: number;
      let end: number;
      let found: RegExpExecArray | null = null;
      if (needle !== undefined) {
        const at = finder!.scan!.found[slot];
        const whole = trigger.ignoreCase && !sameLength;
        start = whole ? 0 : at;
        end = whole ? text.length : at + needle.length;
      } else {
        // Positions in a line the engine cased are not the line's when the casing changed its length.
        const at = shape !== undefined && (cased || finder!.casing === "text") ? decidedMatch(text, finder!.scan!.found[slot], shape) : UNDECIDED;
        if (at === NO_MATCH) continue;
        if (at !== UNDECIDED) {
          start = at;
          end = at + shape!.literal.length;
        } else {
          found = regex!.exec(text);
          if (!found) continue;
          start = found.index;
          end = start + found[0].length;
        }
      }
      fired = true;
      const { actions } = trigger;
      const parts = this.sendParts(active, separator);
      let sent: string[] | null = null;
      if (parts.length > 0) {
        const args: (string | undefined)[] = found ? [...found] : [text.slice(start, end)];
        sent = parts.map((part) => substitute(part, args, args.slice(1).join(" "), found?.groups));
        (commands ??= []).push(...sent);
      }
      firings?.push({ trigger, start, end, commands: sent ?? [] });
      if (actions.gag) gag = true;
      if (actions.beep) beep = true;
      if (actions.sound) (sounds ??= []).push(actions.sound);
      const { highlight } = actions;
      if (highlight && (highlight.fg !== null || highlight.bg !== null)) {
        const whole = highlight.wholeLine || start === end;
        (paints ??= []).push({ start: whole ? 0 : start, end: whole ? text.length : end, fg: highlight.fg, bg: highlight.bg });
      }
    }
    if (!fired) return null;
    const effects = this.effects;
    effects.gag = gag;
    effects.beep = beep;
    effects.paints = paints ?? NONE;
    effects.commands = commands ?? NONE;
    effects.sounds = sounds ?? NONE;
    return effects;
  }

  /** The trigger's commands before substitution: none when it sends nothing. */
  private sendParts(active: ActiveTrigger, separator: string): string[] {
    const { send } = active.trigger.actions;
    if (active.sends?.separator !== separator)
      active.sends = { separator, parts: send.trim() === "" ? [] : splitCommands(send, separator).filter((c) => c.trim() !== "") };
    return active.sends.parts;
  }
}

const NO_MATCH = -1;
const UNDECIDED = -2;

function isWordCode(code: number): boolean {
  return (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 97 && code <= 122) || code === 95;
}

/** Whether \b holds before `text[at]` (as the engine has it without the u flag: ASCII word characters). */
function boundaryAt(text: string, at: number): boolean {
  return (at > 0 && isWordCode(text.charCodeAt(at - 1))) !== (at < text.length && isWordCode(text.charCodeAt(at)));
}

/**
 * Where a pattern of `shape` matches `text`, given `first`, where its text first occurs (exactly,
 * cased as the pattern compares): NO_MATCH, or UNDECIDED when a later place might still match.
 */
function decidedMatch(text: string, first: number, shape: LiteralShape): number {
  const length = shape.literal.length;
  // Anchored, it can match at one place only.
  const only = shape.atStart ? 0 : shape.atEnd ? text.length - length : -1;
  if (shape.atStart && shape.atEnd && text.length !== length) return NO_MATCH;
  if (only >= 0 && first !== only) return shape.atStart ? NO_MATCH : UNDECIDED;
  const holds = (!shape.boundaryBefore || boundaryAt(text, first)) && (!shape.boundaryAfter || boundaryAt(text, first + length));
  if (holds) return first;
  return only >= 0 ? NO_MATCH : UNDECIDED;
}

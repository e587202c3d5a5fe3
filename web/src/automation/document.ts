// The triggers-and-aliases document kept in triggers.json, and reading one from outside input.

import { isRecord } from "../checked";
import { aliasError, type Alias } from "./aliases";
import { noActions, triggerError, type Highlight, type Trigger, type TriggerActions } from "./triggers";

export const AUTOMATION_VERSION = 1;

export interface AutomationDocument {
  version: number;
  triggers: Trigger[];
  aliases: Alias[];
  /** Groups switched off as a whole; their triggers and aliases keep their own switches. */
  disabledGroups: string[];
  [member: string]: unknown;
}

/** Whether a trigger or alias runs: its own switch is on and its group is not switched off. */
export function runs(item: { enabled: boolean; group: string }, disabledGroups: readonly string[]): boolean {
  return item.enabled && !disabledGroups.includes(item.group);
}

export function emptyAutomation(): AutomationDocument {
  return { version: AUTOMATION_VERSION, triggers: [], aliases: [], disabledGroups: [] };
}

export function newId(): string {
  return typeof crypto !== "undefined" && "randomUUID" in crypto ? crypto.randomUUID() : `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

function text(value: unknown, fallback: string): string {
  return typeof value === "string" ? value : fallback;
}

function flag(value: unknown, fallback: boolean): boolean {
  return typeof value === "boolean" ? value : fallback;
}

function colour(value: unknown): number | null {
  return typeof value === "number" && Number.isInteger(value) && value >= 0 && value <= 0xffffff ? value : null;
}

function readHighlight(value: unknown): Highlight | null {
  if (!isRecord(value)) return null;
  return { fg: colour(value.fg), bg: colour(value.bg), wholeLine: flag(value.wholeLine, false) };
}

function readActions(value: unknown): TriggerActions {
  const actions = noActions();
  if (!isRecord(value)) return actions;
  return {
    highlight: readHighlight(value.highlight),
    gag: flag(value.gag, actions.gag),
    send: text(value.send, actions.send),
    sound: typeof value.sound === "string" && value.sound !== "" ? value.sound : null,
    beep: flag(value.beep, actions.beep),
  };
}

function readWorld(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

/** A trigger from outside input, or the reason it is not one. */
export function readTrigger(value: unknown): Trigger | string {
  if (!isRecord(value)) return "not an object";
  if (typeof value.pattern !== "string") return "it has no pattern";
  const trigger: Trigger = {
    id: text(value.id, "") || newId(),
    name: text(value.name, ""),
    pattern: value.pattern,
    regex: flag(value.regex, false),
    ignoreCase: flag(value.ignoreCase, false),
    enabled: flag(value.enabled, true),
    group: text(value.group, ""),
    world: readWorld(value.world),
    actions: readActions(value.actions),
  };
  return triggerError(trigger) ?? trigger;
}

/** An alias from outside input, or the reason it is not one. */
export function readAlias(value: unknown): Alias | string {
  if (!isRecord(value)) return "not an object";
  if (typeof value.pattern !== "string") return "it has no pattern";
  const alias: Alias = {
    id: text(value.id, "") || newId(),
    kind: value.kind === "regex" ? "regex" : "word",
    pattern: value.pattern,
    expansion: text(value.expansion, ""),
    ignoreCase: flag(value.ignoreCase, false),
    enabled: flag(value.enabled, true),
    group: text(value.group, ""),
    world: readWorld(value.world),
  };
  return aliasError(alias) ?? alias;
}

/** The items of a list member, or the first reason one of them cannot be taken. */
export function readItems<T>(value: unknown, what: string, read: (item: unknown) => T | string): T[] | string {
  if (value === undefined) return [];
  if (!Array.isArray(value)) return `"${what}s" is not a list`;
  const items: T[] = [];
  for (const [index, item] of value.entries()) {
    const read_ = read(item);
    if (typeof read_ === "string") {
      const pattern = isRecord(item) && typeof item.pattern === "string" ? ` ("${item.pattern}")` : "";
      return `${what} ${index + 1}${pattern}: ${read_}`;
    }
    items.push(read_);
  }
  return items;
}

/**
 * Reads the stored document. Items that cannot be read are not dropped: they stay in
 * `unreadable` of the document, where a later version or the user can still find them.
 */
export function readAutomation(stored: unknown): { document: AutomationDocument; problem: string | null } {
  if (stored === null || stored === undefined) return { document: emptyAutomation(), problem: null };
  if (!isRecord(stored)) {
    return {
      document: { ...emptyAutomation(), unreadable: [stored] },
      problem: "triggers.json did not hold a trigger document; it is kept aside in the file",
    };
  }
  const document: AutomationDocument = { ...stored, ...emptyAutomation() };
  const earlier: unknown = stored.unreadable;
  const unreadable: unknown[] = Array.isArray(earlier) ? earlier.slice() : [];
  const kept = unreadable.length;
  for (const [member, read] of [
    ["triggers", readTrigger],
    ["aliases", readAlias],
  ] as const) {
    const items = Array.isArray(stored[member]) ? (stored[member] as unknown[]) : [];
    for (const item of items) {
      const value = read(item);
      if (typeof value === "string") unreadable.push(item);
      else (document[member] as unknown[]).push(value);
    }
  }
  if (Array.isArray(stored.disabledGroups)) document.disabledGroups = stored.disabledGroups.filter((g): g is string => typeof g === "string");
  if (unreadable.length > 0) document.unreadable = unreadable;
  const problem = unreadable.length > kept ? `${unreadable.length - kept} stored trigger or alias could not be read and is kept aside in triggers.json` : null;
  return { document, problem };
}

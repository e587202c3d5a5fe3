// Trigger and alias list files: UTF-8 JSON of the page's own design (docs/trigger-lists.md).

import type { Alias } from "./aliases";
import { readAlias, readItems, readTrigger, type AutomationDocument } from "./document";
import type { Trigger } from "./triggers";

export const LIST_FORMAT = "quorath-client-list";
export const LIST_VERSION = 1;
/** The extensions the open dialog offers; all are read as this format. */
export const LIST_EXTENSIONS = ["triggers", "mct", "mca", "mci", "mcl"];

export interface TriggerList {
  triggers: Trigger[];
  aliases: Alias[];
}

export function writeList(list: TriggerList): Uint8Array {
  const document = { format: LIST_FORMAT, version: LIST_VERSION, triggers: list.triggers, aliases: list.aliases };
  return new TextEncoder().encode(`${JSON.stringify(document, null, 2)}\n`);
}

function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
}

/** Reads a list file; every error names the file. */
export function readList(fileName: string, bytes: Uint8Array): TriggerList | { error: string } {
  const fail = (why: string) => ({ error: `${fileName}: ${why}` });
  if (!LIST_EXTENSIONS.includes(extensionOf(fileName)))
    return fail(`not a trigger and alias list (the file name must end in ${LIST_EXTENSIONS.map((e) => "." + e).join(", ")})`);
  let value: unknown;
  try {
    value = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
  } catch (error) {
    const why = error instanceof SyntaxError ? error.message : "it is not UTF-8 text";
    return fail(`not a Quorath Client trigger list (${why})`);
  }
  if (typeof value !== "object" || value === null || Array.isArray(value) || (value as Record<string, unknown>).format !== LIST_FORMAT)
    return fail("not a Quorath Client trigger list");
  const document = value as Record<string, unknown>;
  if (typeof document.version !== "number" || document.version > LIST_VERSION)
    return fail(`written by a newer version of the client (list version ${String(document.version)})`);
  const triggers = readItems(document.triggers, "trigger", readTrigger);
  if (typeof triggers === "string") return fail(triggers);
  const aliases = readItems(document.aliases, "alias", readAlias);
  if (typeof aliases === "string") return fail(aliases);
  return { triggers, aliases };
}

/** Adds an imported list: an item with the id of one already there replaces it. */
export function mergeList(document: AutomationDocument, list: TriggerList): AutomationDocument {
  const merge = <T extends { id: string }>(have: T[], add: T[]): T[] => {
    const byId = new Map(add.map((item) => [item.id, item]));
    const kept = have.map((item) => byId.get(item.id) ?? item);
    const known = new Set(have.map((item) => item.id));
    return [...kept, ...add.filter((item) => !known.has(item.id))];
  };
  return { ...document, triggers: merge(document.triggers, list.triggers), aliases: merge(document.aliases, list.aliases) };
}

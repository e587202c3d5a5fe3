// The whole-settings export: the page's sections, to which the native side adds the stored maps.

import { isRecord } from "../checked";
import { readAutomation, type AutomationDocument } from "../automation/document";
import { mergeList } from "../automation/list_format";
import type { PageSettings } from "../settings/defaults";
import { readSettings, type KeptDocument } from "../settings/migrate";

export const EXPORT_FORMAT = "quorath-client-export";
export const EXPORT_VERSION = 1;

export function buildExport(settings: Readonly<PageSettings>, automation: Readonly<AutomationDocument>) {
  const { keptAside: _kept, ...current } = settings;
  return {
    format: EXPORT_FORMAT,
    version: EXPORT_VERSION,
    exportedAt: new Date().toISOString(),
    sections: { settings: current, triggers: automation },
  };
}

export interface ReadExport {
  settings: PageSettings | null;
  automation: AutomationDocument | null;
  /** Stored maps by "world/character". */
  maps: Map<string, { world: string; character: string; map: unknown }>;
}

export function readExport(value: unknown): ReadExport | { error: string } {
  if (!isRecord(value) || !isRecord(value.sections)) return { error: "the file is not a Quorath Client settings export" };
  if (typeof value.version === "number" && value.version > EXPORT_VERSION)
    return { error: `the export was written by a newer version of the client (export version ${value.version})` };
  const sections = value.sections;
  const maps: ReadExport["maps"] = new Map();
  if (isRecord(sections.maps)) {
    for (const [key, map] of Object.entries(sections.maps)) {
      const slash = key.indexOf("/");
      if (slash > 0) maps.set(key, { world: key.slice(0, slash), character: key.slice(slash + 1), map });
    }
  }
  return {
    settings: isRecord(sections.settings) ? readSettings(sections.settings).settings : null,
    automation: sections.triggers !== undefined ? readAutomation(sections.triggers).document : null,
    maps,
  };
}

/**
 * The settings after an import: the imported ones, with those they replace kept aside so that
 * an import by mistake loses nothing.
 */
export function importedSettings(current: Readonly<PageSettings>, imported: PageSettings, now = new Date()): PageSettings {
  const { keptAside, ...replaced } = current;
  const earlier = Array.isArray(keptAside) ? (keptAside as KeptDocument[]) : [];
  const entry: KeptDocument = { reason: "replaced by an import", at: now.toISOString(), document: replaced };
  return { ...imported, keptAside: [...earlier, entry].slice(-5) };
}

/** Imported triggers and aliases join the ones there; the same id replaces. */
export function importedAutomation(current: Readonly<AutomationDocument>, imported: AutomationDocument): AutomationDocument {
  const merged = mergeList(current, imported);
  return { ...merged, disabledGroups: [...new Set([...current.disabledGroups, ...imported.disabledGroups])] };
}

// Reading a stored settings document of any page version into the current shape.

import { isRecord } from "../checked";
import { defaultWorlds, type World } from "./worlds";
import { FIELD_CHOICES, HISTORY_LIMIT, NULLABLE_FIELDS, NUMBER_LIMITS, SETTINGS_VERSION, defaultSettings, type PageSettings } from "./defaults";

type Doc = Record<string, unknown>;

/**
 * One step per older version: the step at key N turns a version-N document into version N+1.
 * Fields added to a section need no step (absent fields take their defaults); a step is needed
 * when a field is renamed, moved or changes meaning.
 */
export const MIGRATIONS: Record<number, (doc: Doc) => Doc> = {
  // Before versioning the page kept a flat object.
  0: (doc) => {
    const moved: Doc = { version: 1 };
    const view: Doc = {};
    const input: Doc = {};
    const alerts: Doc = {};
    for (const [key, value] of Object.entries(doc)) {
      if (key === "fontFamily" || key === "fontSize" || key === "zoom" || key === "palette") view[key] = value;
      else if (key === "scrollback") view.scrollbackLines = value;
      else if (key === "separator" || key === "localEcho" || key === "history") input[key] = value;
      else if (key === "beep") alerts.beep = value;
      else moved[key] = value;
    }
    return { ...moved, view, input, alerts };
  },
};

/** What became of a stored document. */
export interface LoadedSettings {
  settings: PageSettings;
  /** Fields that held a value of the wrong kind and were reset, by dotted path. */
  repaired: string[];
  /** Why the stored document could not be taken as it is; it is then kept in `keptAside`. */
  problem: string | null;
}

export interface KeptDocument {
  reason: string;
  at: string;
  document: unknown;
}

const KEPT_LIMIT = 5;

/** Takes `stored` where it has the kind of `fallback`, recursively; records every reset field. */
function fit(stored: unknown, fallback: unknown, path: string, repaired: string[]): unknown {
  if (stored === undefined) return structuredClone(fallback);
  if (isRecord(fallback)) {
    if (!isRecord(stored)) {
      repaired.push(path);
      return structuredClone(fallback);
    }
    // Members this version does not know stay as they are: a newer page may have written them.
    const out: Doc = { ...stored };
    for (const [key, value] of Object.entries(fallback)) {
      out[key] = fit(stored[key], value, path === "" ? key : `${path}.${key}`, repaired);
    }
    return out;
  }
  if (Array.isArray(fallback)) {
    if (Array.isArray(stored)) return stored;
    repaired.push(path);
    return [];
  }
  const key = path.slice(path.lastIndexOf(".") + 1);
  const nullable = fallback === null || NULLABLE_FIELDS.has(key);
  const kindMatches = (nullable && stored === null) || (fallback === null ? typeof stored === "string" : typeof stored === typeof fallback);
  const choices = FIELD_CHOICES[key];
  const outOfChoice = choices !== undefined && typeof stored === "string" && !choices.includes(stored);
  if (!kindMatches || outOfChoice || (typeof stored === "number" && !Number.isFinite(stored))) {
    repaired.push(path);
    return fallback;
  }
  const limits = NUMBER_LIMITS[path];
  if (limits && typeof stored === "number") {
    const clamped = Math.min(limits.max, Math.max(limits.min, limits.integer ? Math.round(stored) : stored));
    if (clamped !== stored) repaired.push(path);
    return clamped;
  }
  return stored;
}

function keepAside(settings: PageSettings, reason: string, document: unknown, now: Date): void {
  const earlier = Array.isArray(settings.keptAside) ? (settings.keptAside as KeptDocument[]) : [];
  // The copy leaves out what was already kept, so that copies do not nest.
  const copy = isRecord(document) ? { ...document } : document;
  if (isRecord(copy)) delete copy.keptAside;
  const entry: KeptDocument = { reason, at: now.toISOString(), document: copy };
  settings.keptAside = [...earlier, entry].slice(-KEPT_LIMIT);
}

/**
 * Reads a stored document (the answer of `load_settings`; null when none is stored). Nothing
 * is dropped: a document that cannot be taken whole is kept under `keptAside` of the result.
 */
export function readSettings(stored: unknown, now = new Date()): LoadedSettings {
  if (stored === null || stored === undefined) return { settings: defaultSettings(), repaired: [], problem: null };
  if (!isRecord(stored)) {
    const settings = defaultSettings();
    const problem = "the stored settings were not a settings document; they are kept aside and defaults are used";
    keepAside(settings, problem, stored, now);
    return { settings, repaired: [], problem };
  }
  let doc: Doc = stored;
  let version = typeof doc.version === "number" && Number.isInteger(doc.version) ? doc.version : 0;
  const newer = version > SETTINGS_VERSION;
  while (version < SETTINGS_VERSION) {
    const step = MIGRATIONS[Math.max(0, version)];
    doc = step(doc);
    version = Math.max(0, version) + 1;
  }
  const repaired: string[] = [];
  const settings = fit(doc, defaultSettings(), "", repaired) as PageSettings;
  settings.version = SETTINGS_VERSION;
  const history = settings.input.history.filter((line): line is string => typeof line === "string");
  if (history.length !== settings.input.history.length) repaired.push("input.history");
  settings.input.history = history.slice(-HISTORY_LIMIT);
  const template = defaultWorlds().list[0];
  settings.worlds.list = settings.worlds.list.map((world, i) => fit(world, template, `worlds.list.${i}`, repaired) as World);
  let problem: string | null = null;
  if (newer) problem = `the settings were written by a newer version of the client (${String(stored.version)}); a copy is kept aside`;
  else if (repaired.length > 0) problem = `some settings had unreadable values and were reset (${repaired.join(", ")}); the original is kept aside`;
  if (problem !== null) keepAside(settings, problem, stored, now);
  return { settings, repaired, problem };
}

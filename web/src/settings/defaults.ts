// The page's settings document: its current shape, its defaults and the limits of its numbers.

import { defaultWorlds, type WorldsSettings } from "./worlds";

export const SETTINGS_VERSION = 1;

export interface ViewSettings {
  fontFamily: string | null;
  fontSize: number;
  zoom: number;
  scrollbackLines: number;
  palette: string;
}

export interface InputSettings {
  separator: string;
  localEcho: boolean;
  history: string[];
}

export interface AlertSettings {
  beep: boolean;
}

export interface PageSettings {
  version: number;
  view: ViewSettings;
  input: InputSettings;
  alerts: AlertSettings;
  worlds: WorldsSettings;
  /** The panels' layout; its owner gives it its shape. */
  layout: Record<string, unknown>;
  [section: string]: unknown;
}

export const HISTORY_LIMIT = 500;

export function defaultSettings(): PageSettings {
  return {
    version: SETTINGS_VERSION,
    view: { fontFamily: null, fontSize: 16, zoom: 1, scrollbackLines: 100000, palette: "classic" },
    input: { separator: ";", localEcho: true, history: [] },
    alerts: { beep: true },
    worlds: defaultWorlds(),
    layout: {},
  };
}

/** Allowed ranges of the numeric settings, by dotted path; a stored value outside is clamped. */
export const NUMBER_LIMITS: Record<string, { min: number; max: number; integer?: boolean }> = {
  "view.fontSize": { min: 6, max: 96 },
  "view.zoom": { min: 0.25, max: 4 },
  "view.scrollbackLines": { min: 1000, max: 1000000, integer: true },
};

/** Fields, by their own name, whose text may also be null. */
export const NULLABLE_FIELDS = new Set(["fontFamily", "passwordPrompt", "selected"]);

/** Fields, by their own name, that take only these texts. */
export const FIELD_CHOICES: Record<string, readonly string[]> = {
  charset: ["cp1252", "utf8", "auto"],
};

// Char.Status and Char.Vitals: who the character is and how it fares.

import { fields, first, label, number, text, type Fields } from "./read";

export interface CharacterInfo {
  name?: string;
  fullName?: string;
  level?: string;
  race?: string;
  className?: string;
  alignment?: string;
  gold?: number;
  experience?: number;
}

export interface Gauge {
  current: number;
  max: number;
}

export interface Vitals {
  health?: Gauge;
  mana?: Gauge;
  moves?: Gauge;
}

export const VITAL_KEYS = ["health", "mana", "moves"] as const;
export type VitalKey = (typeof VITAL_KEYS)[number];

// The names games use for each gauge, current and maximum.
const GAUGE_NAMES: Record<VitalKey, { current: string[]; max: string[] }> = {
  health: { current: ["hp", "health", "vida"], max: ["maxhp", "maxHp", "maxHealth", "maxhealth", "maxvida"] },
  mana: { current: ["mp", "mana"], max: ["maxmp", "maxMp", "maxmana", "maxMana"] },
  moves: {
    current: ["mv", "moves", "movement", "ep", "energy"],
    max: ["maxmv", "maxMv", "maxmoves", "maxMoves", "maxmovement", "maxep", "maxenergy"],
  },
};

function gauge(data: Fields, key: VitalKey): Gauge | null {
  const current = first(data, GAUGE_NAMES[key].current, number);
  if (current === null) return null;
  const max = first(data, GAUGE_NAMES[key].max, number);
  return { current, max: max !== null && max > 0 ? max : Math.max(current, 1) };
}

/** The gauges a message carries; null when it carries none. */
export function readVitals(data: unknown): Vitals | null {
  const map = fields(data);
  if (!map) return null;
  const vitals: Vitals = {};
  for (const key of VITAL_KEYS) {
    const value = gauge(map, key);
    if (value) vitals[key] = value;
  }
  return Object.keys(vitals).length > 0 ? vitals : null;
}

/** The character's facts a Char.Status carries; null when it carries none. */
export function readCharacter(data: unknown): CharacterInfo | null {
  const map = fields(data);
  if (!map) return null;
  const info: CharacterInfo = {};
  const set = <K extends keyof CharacterInfo>(key: K, value: CharacterInfo[K] | null) => {
    if (value !== null && value !== undefined) info[key] = value;
  };
  set("name", text(map.get("name"), 64));
  set(
    "fullName",
    first(map, ["fullname", "fullName", "title"], (v) => text(v)),
  );
  set("level", first(map, ["level", "nivel"], label));
  set(
    "race",
    first(map, ["race", "raca"], (v) => text(v, 64)),
  );
  set(
    "className",
    first(map, ["class", "classe"], (v) => text(v, 64)),
  );
  set("alignment", first(map, ["alignment", "align"], label));
  set("gold", first(map, ["gold", "ouro"], number));
  set("experience", first(map, ["xp", "exp", "experience"], number));
  return Object.keys(info).length > 0 ? info : null;
}

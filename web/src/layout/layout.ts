// The panels' layout, kept in the `layout` section of the page settings: which panels show, how
// tall each is, how wide the side column is, where the chat lives and the window's look.

import { bool, fields, number } from "../gmcp/read";

export const PANEL_IDS = ["character", "vitals", "affects", "defences", "room", "group", "who", "map", "chat"] as const;
export type PanelId = (typeof PANEL_IDS)[number];

export const PANEL_TITLES: Record<PanelId, string> = {
  character: "Character",
  vitals: "Vitals",
  affects: "Affects",
  defences: "Defences",
  room: "Room",
  group: "Group",
  who: "Who",
  map: "Map",
  chat: "Chat",
};

export interface PanelLayout {
  shown: boolean;
  /** Height in CSS pixels; null lets the panel take what it needs. */
  height: number | null;
}

export interface Layout {
  width: number;
  panels: Record<PanelId, PanelLayout>;
  /** The chat lines show in the side column or in the chat window beside the main window. */
  chat: "dock" | "window";
  translucent: boolean;
  mapZoom: number;
}

export const MIN_WIDTH = 180;
export const MAX_WIDTH = 900;
export const MIN_HEIGHT = 48;
export const MAX_HEIGHT = 2000;
export const MIN_ZOOM = 0.25;
export const MAX_ZOOM = 4;

const HIDDEN_AT_FIRST: ReadonlySet<PanelId> = new Set(["who", "group"]);
const FIRST_HEIGHTS: Partial<Record<PanelId, number>> = { map: 260, chat: 220 };

export function defaultLayout(): Layout {
  const panels = {} as Record<PanelId, PanelLayout>;
  for (const id of PANEL_IDS) panels[id] = { shown: !HIDDEN_AT_FIRST.has(id), height: FIRST_HEIGHTS[id] ?? null };
  return { width: 300, panels, chat: "dock", translucent: false, mapZoom: 1 };
}

export const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** Reads the stored section; every field that cannot be read keeps its default. */
export function readLayout(stored: unknown): Layout {
  const layout = defaultLayout();
  const top = fields(stored);
  if (!top) return layout;
  const width = number(top.get("width"));
  if (width !== null) layout.width = clamp(width, MIN_WIDTH, MAX_WIDTH);
  const panels = fields(top.get("panels"));
  for (const id of PANEL_IDS) {
    const panel = panels ? fields(panels.get(id)) : null;
    if (!panel) continue;
    const shown = bool(panel.get("shown"));
    if (shown !== null) layout.panels[id].shown = shown;
    const height = number(panel.get("height"));
    if (height !== null) layout.panels[id].height = clamp(height, MIN_HEIGHT, MAX_HEIGHT);
    else if (panel.get("height") === null) layout.panels[id].height = null;
  }
  const chat = top.get("chat");
  if (chat === "dock" || chat === "window") layout.chat = chat;
  const translucent = bool(top.get("translucent"));
  if (translucent !== null) layout.translucent = translucent;
  const zoom = number(top.get("mapZoom"));
  if (zoom !== null && zoom > 0) layout.mapZoom = clamp(zoom, MIN_ZOOM, MAX_ZOOM);
  return layout;
}

// The map of one character in one world: rooms on a grid, their exits and areas. In memory the
// rooms sit in a Map keyed by the game's room id; on disk they are a plain list.

import { fields, items, number, text } from "../gmcp/read";

export interface MapExit {
  dir: string;
  /** The room it leads to, once known. */
  to?: string;
}

export interface MapRoom {
  id: string;
  name: string;
  area?: string;
  x: number;
  y: number;
  z: number;
  exits: MapExit[];
}

export interface GameMap {
  rooms: Map<string, MapRoom>;
}

export const MAP_VERSION = 1;
const MAX_ROOMS = 100_000;

export function emptyMap(): GameMap {
  return { rooms: new Map() };
}

export function mapDocument(map: GameMap): unknown {
  return {
    version: MAP_VERSION,
    rooms: [...map.rooms.values()].map((room) => ({
      id: room.id,
      name: room.name,
      ...(room.area !== undefined ? { area: room.area } : {}),
      x: room.x,
      y: room.y,
      z: room.z,
      exits: room.exits.map((exit) => (exit.to !== undefined ? { dir: exit.dir, to: exit.to } : { dir: exit.dir })),
    })),
  };
}

export type MapReadResult = { ok: true; map: GameMap } | { ok: false; problem: string };

/** Reads a stored map; null (never saved) is an empty map, a document of another shape a problem. */
export function readMapDocument(document: unknown): MapReadResult {
  if (document === null || document === undefined) return { ok: true, map: emptyMap() };
  const top = fields(document);
  if (!top) return { ok: false, problem: "the stored map is not an object" };
  const version = number(top.get("version"));
  if (version === null || version > MAP_VERSION) return { ok: false, problem: `the stored map has an unknown version (${String(top.get("version"))})` };
  const list = Array.isArray(top.get("rooms")) ? (top.get("rooms") as unknown[]) : null;
  if (!list) return { ok: false, problem: "the stored map has no room list" };
  const map = emptyMap();
  for (const item of list.slice(0, MAX_ROOMS)) {
    const room = readRoom(item);
    if (room) map.rooms.set(room.id, room);
  }
  return { ok: true, map };
}

function readRoom(value: unknown): MapRoom | null {
  const room = fields(value);
  if (!room) return null;
  const id = text(room.get("id"));
  const x = number(room.get("x"));
  const y = number(room.get("y"));
  const z = number(room.get("z"));
  if (id === null || x === null || y === null || z === null) return null;
  const exits: MapExit[] = [];
  for (const item of items(room.get("exits")) ?? []) {
    const exit = fields(item);
    const dir = exit ? text(exit.get("dir"), 32) : null;
    if (!exit || dir === null) continue;
    const to = text(exit.get("to"));
    exits.push(to === null ? { dir } : { dir, to });
  }
  const found: MapRoom = { id, name: text(room.get("name")) ?? `room ${id}`, x, y, z, exits };
  const area = text(room.get("area"), 100);
  if (area !== null) found.area = area;
  return found;
}

// Room.Info and Room.Chars: where the character stands and who is there.

import { fields, first, items, label, number, text } from "./read";

export interface Exit {
  /** The direction as the game names it: also the command that walks it. */
  dir: string;
  /** The room it leads to, when the game tells. */
  to?: string;
}

export interface RoomInfo {
  id: string;
  name: string;
  area?: string;
  environment?: string;
  exits: Exit[];
}

export interface RoomChar {
  name: string;
  kind: "player" | "mob" | "other";
}

const MAX_EXITS = 32;

function roomId(value: unknown): string | null {
  return label(value);
}

function exits(value: unknown): Exit[] {
  const found: Exit[] = [];
  const add = (dir: string | null, to: unknown) => {
    if (dir === null || found.length >= MAX_EXITS || found.some((e) => e.dir === dir)) return;
    const target = roomId(to);
    found.push(target === null ? { dir } : { dir, to: target });
  };
  const list = items(value);
  if (list) {
    for (const item of list) {
      const map = fields(item);
      if (map)
        add(
          first(map, ["dir", "direction", "name"], (v) => text(v, 32)),
          first(map, ["to", "id", "num", "vnum"], roomId),
        );
      else add(text(item, 32), null);
    }
    return found;
  }
  const map = fields(value);
  if (map) for (const [dir, to] of map) add(text(dir, 32), to);
  return found;
}

/** A room number as games send it: a whole number, or one written as text. */
function roomNumber(value: unknown): string | null {
  const n = number(value);
  return n !== null && Number.isInteger(n) ? String(n) : null;
}

/**
 * A room the map can hold: it needs an id; a room number that is no number or a name that is no
 * text makes the whole message junk, refused rather than stored in the map.
 */
export function readRoomInfo(data: unknown): RoomInfo | null {
  const map = fields(data);
  if (!map) return null;
  for (const key of ["num", "vnum"]) if (map.has(key) && roomNumber(map.get(key)) === null) return null;
  if (map.has("name") && text(map.get("name")) === null) return null;
  const id = first(map, ["num", "id", "vnum", "identifier"], roomId);
  if (id === null) return null;
  const name = text(map.get("name")) ?? `room ${id}`;
  const room: RoomInfo = { id, name, exits: exits(map.get("exits")) };
  const area = first(map, ["area", "zone"], (v) => text(v, 100));
  if (area !== null) room.area = area;
  const environment = first(map, ["environment", "terrain", "sector"], (v) => text(v, 40));
  if (environment !== null) room.environment = environment;
  return room;
}

/** The characters in the room; null when the message is not a list. */
export function readRoomChars(data: unknown): RoomChar[] | null {
  const list = items(data);
  if (!list) return null;
  const chars: RoomChar[] = [];
  for (const item of list) {
    const map = fields(item);
    const name = map ? text(map.get("name"), 64) : text(item, 64);
    if (name === null) continue;
    const type = map?.get("type");
    chars.push({ name, kind: type === "player" ? "player" : type === "mob" ? "mob" : "other" });
  }
  return chars;
}

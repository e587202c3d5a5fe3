// Grows the map as the character walks: each Room.Info places or updates one room and links it
// to the room it was entered from.

import type { RoomInfo } from "../gmcp/room";
import { canonical, opposite, stepOf } from "./directions";
import type { GameMap, MapExit, MapRoom } from "./map_model";

export interface Arrival {
  /** The room the character stood in before, when known. */
  from?: string;
  /** The exit it took, when the last command sent was one of that room's exits. */
  dir?: string;
}

/** Records a room; answers whether the map changed. */
export function recordRoom(map: GameMap, info: RoomInfo, arrival: Arrival = {}): boolean {
  const previous = arrival.from !== undefined ? map.rooms.get(arrival.from) : undefined;
  const known = map.rooms.get(info.id);
  let changed = false;

  if (known) {
    changed = updateRoom(known, info);
  } else {
    const position = placeNew(map, info, previous, arrival.dir);
    map.rooms.set(info.id, { id: info.id, name: info.name, ...areaOf(info), ...position, exits: info.exits.map(copyExit) });
    changed = true;
  }

  const room = map.rooms.get(info.id)!;
  if (previous && previous !== room && arrival.dir !== undefined) changed = link(previous, room, arrival.dir) || changed;
  return changed;
}

function areaOf(info: RoomInfo): { area?: string } {
  return info.area !== undefined ? { area: info.area } : {};
}

function copyExit(exit: MapExit): MapExit {
  return exit.to !== undefined ? { dir: exit.dir, to: exit.to } : { dir: exit.dir };
}

// The game's latest word on a room wins; targets learned by walking stay where the game gives none.
function updateRoom(room: MapRoom, info: RoomInfo): boolean {
  const exits = info.exits.map((exit) => {
    if (exit.to !== undefined) return copyExit(exit);
    const learned = room.exits.find((old) => old.dir === exit.dir)?.to;
    return learned !== undefined ? { dir: exit.dir, to: learned } : { dir: exit.dir };
  });
  const changed = room.name !== info.name || room.area !== info.area || JSON.stringify(exits) !== JSON.stringify(room.exits);
  room.name = info.name;
  if (info.area !== undefined) room.area = info.area;
  else delete room.area;
  room.exits = exits;
  return changed;
}

// From the previous room through its exit: the target becomes known; and when the new room has
// the opposite exit with no target yet, that exit leads back. An exit without a way back stays
// one-way.
function link(from: MapRoom, to: MapRoom, dir: string): boolean {
  let changed = false;
  const exit = from.exits.find((e) => e.dir === dir);
  if (exit && exit.to === undefined) {
    exit.to = to.id;
    changed = true;
  } else if (!exit) {
    from.exits.push({ dir, to: to.id });
    changed = true;
  }
  const back = opposite(dir);
  if (back !== null) {
    const reverse = to.exits.find((e) => canonical(e.dir) === back);
    if (reverse && reverse.to === undefined) {
      reverse.to = from.id;
      changed = true;
    }
  }
  return changed;
}

function occupied(map: GameMap, x: number, y: number, z: number): boolean {
  for (const room of map.rooms.values()) if (room.x === x && room.y === y && room.z === z) return true;
  return false;
}

function placeNew(map: GameMap, info: RoomInfo, previous: MapRoom | undefined, dir: string | undefined): { x: number; y: number; z: number } {
  if (previous) {
    const step = dir !== undefined ? stepOf(dir) : null;
    if (step) {
      // Further along the same direction when the cell is taken, so that rooms do not overlap.
      for (let n = 1; n <= 8; n++) {
        const spot = { x: previous.x + step.dx * n, y: previous.y + step.dy * n, z: previous.z + step.dz };
        if (step.dz !== 0 || !occupied(map, spot.x, spot.y, spot.z)) return spot;
      }
      return { x: previous.x + step.dx, y: previous.y + step.dy, z: previous.z + step.dz };
    }
    return freeNear(map, previous.x, previous.y, previous.z);
  }
  // A room the game already names as a neighbour: beside it, opposite the exit that leads here.
  for (const room of map.rooms.values()) {
    const exit = room.exits.find((e) => e.to === info.id);
    const step = exit ? stepOf(exit.dir) : null;
    if (step) return { x: room.x + step.dx, y: room.y + step.dy, z: room.z + step.dz };
  }
  if (map.rooms.size === 0) return { x: 0, y: 0, z: 0 };
  // Somewhere unconnected (a teleport, the first room after a load): a fresh spot right of everything.
  let right = -Infinity;
  for (const room of map.rooms.values()) right = Math.max(right, room.x);
  return { x: right + 3, y: 0, z: 0 };
}

function freeNear(map: GameMap, x: number, y: number, z: number): { x: number; y: number; z: number } {
  for (let radius = 1; radius < 16; radius++)
    for (let dy = -radius; dy <= radius; dy++)
      for (let dx = -radius; dx <= radius; dx++) {
        if (Math.max(Math.abs(dx), Math.abs(dy)) !== radius) continue;
        if (!occupied(map, x + dx, y + dy, z)) return { x: x + dx, y: y + dy, z };
      }
  return { x: x + 1, y, z };
}

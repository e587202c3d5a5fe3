// The shortest known way between two rooms: fewest steps over exits whose target is known.

import type { GameMap } from "./map_model";

/** The exits to take, in order; [] when already there, null when no known way leads there. */
export function findPath(map: GameMap, from: string, to: string): string[] | null {
  if (!map.rooms.has(from) || !map.rooms.has(to)) return null;
  if (from === to) return [];
  const cameBy = new Map<string, { from: string; dir: string }>();
  const queue = [from];
  const seen = new Set([from]);
  for (let head = 0; head < queue.length; head++) {
    const id = queue[head];
    for (const exit of map.rooms.get(id)!.exits) {
      if (exit.to === undefined || seen.has(exit.to) || !map.rooms.has(exit.to)) continue;
      seen.add(exit.to);
      cameBy.set(exit.to, { from: id, dir: exit.dir });
      if (exit.to === to) return walkBack(cameBy, from, to);
      queue.push(exit.to);
    }
  }
  return null;
}

function walkBack(cameBy: Map<string, { from: string; dir: string }>, from: string, to: string): string[] {
  const path: string[] = [];
  for (let at = to; at !== from;) {
    const step = cameBy.get(at)!;
    path.push(step.dir);
    at = step.from;
  }
  return path.reverse();
}

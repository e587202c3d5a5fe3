// Draws the map on a canvas: the rooms of the current room's level around it, their exits
// (one-way exits with an arrow head, exits up and down as small marks), each area in a colour of
// its own and the current room ringed. Also finds the room under a point.

import { stepOf } from "./directions";
import type { GameMap, MapRoom } from "./map_model";

export interface Camera {
  /** Grid position at the canvas centre. */
  x: number;
  y: number;
  z: number;
  /** CSS pixels per grid cell. */
  cell: number;
}

export const BASE_CELL = 28;

export function areaColour(area: string | undefined): string {
  if (area === undefined) return "hsl(210 10% 55%)";
  let hash = 0;
  for (const ch of area) hash = (hash * 31 + ch.codePointAt(0)!) >>> 0;
  return `hsl(${hash % 360} 45% 55%)`;
}

function toScreen(camera: Camera, width: number, height: number, x: number, y: number): [number, number] {
  return [width / 2 + (x - camera.x) * camera.cell, height / 2 + (y - camera.y) * camera.cell];
}

export function drawMap(context: CanvasRenderingContext2D, width: number, height: number, map: GameMap, current: string | null, camera: Camera): void {
  context.clearRect(0, 0, width, height);
  const size = Math.max(4, camera.cell * 0.5);
  const visible = (r: MapRoom) => {
    if (r.z !== camera.z) return false;
    const [sx, sy] = toScreen(camera, width, height, r.x, r.y);
    return sx > -camera.cell && sx < width + camera.cell && sy > -camera.cell && sy < height + camera.cell;
  };

  context.lineWidth = Math.max(1, camera.cell / 14);
  for (const room of map.rooms.values()) {
    if (!visible(room)) continue;
    const [sx, sy] = toScreen(camera, width, height, room.x, room.y);
    for (const exit of room.exits) {
      const step = stepOf(exit.dir);
      const target = exit.to !== undefined ? map.rooms.get(exit.to) : undefined;
      if (step && step.dz !== 0) {
        // Up and down: a small triangle inside the room's corner.
        context.fillStyle = "#c8d0da";
        const tx = sx + size * 0.3;
        const ty = sy + (step.dz > 0 ? -size * 0.3 : size * 0.3);
        context.beginPath();
        context.moveTo(tx - size * 0.15, ty + (step.dz > 0 ? size * 0.1 : -size * 0.1));
        context.lineTo(tx + size * 0.15, ty + (step.dz > 0 ? size * 0.1 : -size * 0.1));
        context.lineTo(tx, ty + (step.dz > 0 ? -size * 0.15 : size * 0.15));
        context.fill();
        continue;
      }
      context.strokeStyle = target ? "#8a96a3" : "#5a6470";
      if (target && target.z === room.z) {
        const [tx, ty] = toScreen(camera, width, height, target.x, target.y);
        const back = target.exits.some((e) => e.to === room.id);
        context.beginPath();
        context.moveTo(sx, sy);
        context.lineTo(back ? tx : (sx + tx) / 2, back ? ty : (sy + ty) / 2);
        context.stroke();
        if (!back) arrowHead(context, sx, sy, (sx + tx) / 2, (sy + ty) / 2, size * 0.4);
      } else if (step) {
        // An exit not walked yet: a stub towards where it leads.
        context.setLineDash([2, 2]);
        context.beginPath();
        context.moveTo(sx, sy);
        context.lineTo(sx + step.dx * camera.cell * 0.45, sy + step.dy * camera.cell * 0.45);
        context.stroke();
        context.setLineDash([]);
      }
    }
  }

  for (const room of map.rooms.values()) {
    if (!visible(room)) continue;
    const [sx, sy] = toScreen(camera, width, height, room.x, room.y);
    context.fillStyle = areaColour(room.area);
    context.fillRect(sx - size / 2, sy - size / 2, size, size);
    context.strokeStyle = "#0b0d10";
    context.lineWidth = 1;
    context.strokeRect(sx - size / 2, sy - size / 2, size, size);
    if (room.id === current) {
      context.strokeStyle = "#ffffff";
      context.lineWidth = 2;
      context.beginPath();
      context.arc(sx, sy, size * 0.85, 0, Math.PI * 2);
      context.stroke();
    }
  }
}

function arrowHead(context: CanvasRenderingContext2D, fromX: number, fromY: number, x: number, y: number, length: number): void {
  const angle = Math.atan2(y - fromY, x - fromX);
  context.beginPath();
  context.moveTo(x, y);
  context.lineTo(x - length * Math.cos(angle - 0.5), y - length * Math.sin(angle - 0.5));
  context.moveTo(x, y);
  context.lineTo(x - length * Math.cos(angle + 0.5), y - length * Math.sin(angle + 0.5));
  context.stroke();
}

/** The room drawn at a canvas point, if any. */
export function roomAt(map: GameMap, camera: Camera, width: number, height: number, px: number, py: number): MapRoom | null {
  const gx = Math.round(camera.x + (px - width / 2) / camera.cell);
  const gy = Math.round(camera.y + (py - height / 2) / camera.cell);
  for (const room of map.rooms.values()) if (room.z === camera.z && room.x === gx && room.y === gy) return room;
  return null;
}

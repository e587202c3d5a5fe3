// Compass words in English and Portuguese, their grid steps and their opposites.

export interface Step {
  dx: number;
  dy: number;
  dz: number;
}

const CANONICAL: Record<string, Step> = {
  north: { dx: 0, dy: -1, dz: 0 },
  south: { dx: 0, dy: 1, dz: 0 },
  east: { dx: 1, dy: 0, dz: 0 },
  west: { dx: -1, dy: 0, dz: 0 },
  northeast: { dx: 1, dy: -1, dz: 0 },
  northwest: { dx: -1, dy: -1, dz: 0 },
  southeast: { dx: 1, dy: 1, dz: 0 },
  southwest: { dx: -1, dy: 1, dz: 0 },
  up: { dx: 0, dy: 0, dz: 1 },
  down: { dx: 0, dy: 0, dz: -1 },
};

const OPPOSITE: Record<string, string> = {
  north: "south",
  south: "north",
  east: "west",
  west: "east",
  northeast: "southwest",
  southwest: "northeast",
  northwest: "southeast",
  southeast: "northwest",
  up: "down",
  down: "up",
};

const ALIASES: Record<string, string> = {
  n: "north",
  norte: "north",
  s: "south",
  sul: "south",
  e: "east",
  l: "east",
  leste: "east",
  este: "east",
  w: "west",
  o: "west",
  oeste: "west",
  ne: "northeast",
  nordeste: "northeast",
  nw: "northwest",
  no: "northwest",
  noroeste: "northwest",
  se: "southeast",
  sudeste: "southeast",
  sw: "southwest",
  so: "southwest",
  sudoeste: "southwest",
  u: "up",
  c: "up",
  cima: "up",
  subir: "up",
  d: "down",
  b: "down",
  baixo: "down",
  descer: "down",
};

/** The canonical direction of a game's exit name, or null for a door, a portal or the like. */
export function canonical(dir: string): string | null {
  const key = dir.trim().toLowerCase();
  if (Object.hasOwn(CANONICAL, key)) return key;
  return Object.hasOwn(ALIASES, key) ? ALIASES[key] : null;
}

export function stepOf(dir: string): Step | null {
  const name = canonical(dir);
  return name ? CANONICAL[name] : null;
}

export function opposite(dir: string): string | null {
  const name = canonical(dir);
  return name ? OPPOSITE[name] : null;
}

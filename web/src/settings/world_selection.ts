// Which world is chosen, and changes to the list of worlds.

import type { PageSettings } from "./store";
import { defaultSession, worldIdFor, type World } from "./worlds";

export function selectedWorld(settings: Readonly<PageSettings>): World | null {
  const { list, selected } = settings.worlds;
  return list.find((world) => world.id === selected) ?? list[0] ?? null;
}

/** Adds a world named after the ones there and chooses it. */
export function addWorld(draft: PageSettings, template: World | null): World {
  const taken = new Set(draft.worlds.list.map((w) => w.id));
  const names = new Set(draft.worlds.list.map((w) => w.name.toLowerCase()));
  let name = "New world";
  for (let n = 2; names.has(name.toLowerCase()); n += 1) name = `New world ${n}`;
  const world: World = {
    id: worldIdFor(name, taken),
    name,
    host: template?.host ?? "localhost",
    port: template?.port ?? 4000,
    charset: template?.charset ?? "cp1252",
    character: "",
    session: template ? structuredClone(template.session) : defaultSession(),
  };
  draft.worlds.list.push(world);
  draft.worlds.selected = world.id;
  return world;
}

export function removeWorld(draft: PageSettings, id: string): void {
  const index = draft.worlds.list.findIndex((w) => w.id === id);
  if (index < 0) return;
  draft.worlds.list.splice(index, 1);
  const next = draft.worlds.list[Math.min(index, draft.worlds.list.length - 1)];
  draft.worlds.selected = next?.id ?? null;
}

export function changeWorld(draft: PageSettings, id: string, change: (world: World) => void): void {
  const world = draft.worlds.list.find((w) => w.id === id);
  if (world) change(world);
}

// The map of the character being played: loaded when the game tells who the character is, grown
// from Room.Info while it walks, saved a little after each change (never on every step) and
// walked through by clicking a room.

import type { QuorathBridge } from "../bridge";
import { errorText } from "../bridge";
import { readRoomInfo } from "../gmcp/room";
import { fields, packageKey, text } from "../gmcp/read";
import { recordRoom } from "./map_builder";
import { emptyMap, mapDocument, readMapDocument, type GameMap } from "./map_model";
import { mapName } from "./map_names";
import { findPath } from "./path_finder";
import type { RoomInfo } from "../gmcp/room";

export const SAVE_DELAY_MS = 3000;
const MAX_WAITING_ROOMS = 500;
const MAX_SENT = 50;
// A command sent longer ago than this did not take the character anywhere.
const SENT_EXPIRES_MS = 15_000;

export interface MapView {
  map: GameMap;
  current: string | null;
  /** What keeps the map from being kept, or why a walk failed; null when all is well. */
  problem: string | null;
  /** The file the map lives in ("world/character"), once known. */
  key: string | null;
  version: number;
}

export class MapController {
  private map: GameMap = emptyMap();
  private current: string | null = null;
  private world: string | null = null;
  private character: string | null = null;
  private loaded = false;
  private loading = false;
  /** Saving stops when the stored map could not be read, so that it is not written over. */
  private keepStored = false;
  private waiting: RoomInfo[] = [];
  /** Commands sent and not yet answered by a move, oldest first. */
  private sent: { line: string; at: number }[] = [];
  private saveTimer: ReturnType<typeof setTimeout> | null = null;
  private dirty = false;
  private problem: string | null = null;
  private version = 0;
  private readonly listeners = new Set<(view: MapView) => void>();

  constructor(
    private readonly bridge: QuorathBridge,
    private readonly send: (lines: string[]) => void,
  ) {}

  get view(): MapView {
    return {
      map: this.map,
      current: this.current,
      problem: this.problem,
      key: this.world && this.character ? `${this.world}/${this.character}` : null,
      version: this.version,
    };
  }

  subscribe(listener: (view: MapView) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** A new connection: the previous character's map is saved and put away. */
  startSession(world: string, user: string | null): void {
    void this.flush();
    this.map = emptyMap();
    this.current = null;
    this.loaded = this.loading = this.keepStored = false;
    this.waiting = [];
    this.sent = [];
    this.problem = null;
    this.world = mapName(world);
    this.character = user !== null ? mapName(user) : null;
    if (this.world === null) this.problem = "this world's name cannot name a map file; the map is not kept";
    this.changed();
    if (this.character !== null) void this.load();
  }

  onGmcp(pkg: string, data: unknown): void {
    const key = packageKey(pkg);
    if (key === "char.status") {
      const name = text(fields(data)?.get("name"), 64);
      const character = name !== null ? mapName(name) : null;
      if (character !== null && character !== this.character && !this.loaded && !this.loading) {
        this.character = character;
        void this.load();
      }
    } else if (key === "room.info") {
      const room = readRoomInfo(data);
      if (!room) return;
      if (this.loaded) this.record(room);
      else if (this.waiting.length < MAX_WAITING_ROOMS) this.waiting.push(room);
      this.current = room.id;
      this.changed();
    }
  }

  /** The lines the player sent, in order: the next move answers the first of them that is an exit. */
  noteSent(lines: readonly string[]): void {
    const at = Date.now();
    for (const line of lines) this.sent.push({ line: line.trim().toLowerCase(), at });
    if (this.sent.length > MAX_SENT) this.sent.splice(0, this.sent.length - MAX_SENT);
  }

  /** Sends the shortest known way to a room; answers the path or why there is none. */
  walkTo(id: string): string[] | null {
    if (this.current === null) return null;
    const path = findPath(this.map, this.current, id);
    if (path === null) {
      this.problem = "no known way there";
      this.changed();
      return null;
    }
    if (path.length === 0) return path;
    this.problem = null;
    // The lines come back through noteSent, as every line sent does.
    this.sent = [];
    this.send(path);
    this.changed();
    return path;
  }

  /** Forgets every room of this character, on disk too. */
  async clear(): Promise<void> {
    if (this.world === null || this.character === null) {
      this.map = emptyMap();
      this.changed();
      return;
    }
    try {
      await this.bridge.invoke("delete_map", { world: this.world, character: this.character });
      this.map = emptyMap();
      this.keepStored = false;
      this.dirty = false;
      this.problem = null;
    } catch (error) {
      this.problem = `the map could not be deleted: ${errorText(error)}`;
    }
    this.changed();
  }

  /** Writes a pending change now (the page is going away or the connection ended). */
  async flush(): Promise<void> {
    if (this.saveTimer !== null) clearTimeout(this.saveTimer);
    this.saveTimer = null;
    if (!this.dirty || this.keepStored || this.world === null || this.character === null) return;
    this.dirty = false;
    try {
      await this.bridge.invoke("save_map", { world: this.world, character: this.character, map: mapDocument(this.map) });
    } catch (error) {
      this.dirty = true;
      this.problem = `the map could not be saved: ${errorText(error)}`;
      this.changed();
    }
  }

  private async load(): Promise<void> {
    const world = this.world;
    const character = this.character;
    if (world === null || character === null) return;
    this.loading = true;
    let problem: string | null = null;
    let map = emptyMap();
    try {
      const read = readMapDocument(await this.bridge.invoke("load_map", { world, character }));
      if (read.ok) map = read.map;
      else problem = read.problem;
    } catch (error) {
      problem = errorText(error);
    }
    // Another connection began meanwhile: this answer is for a map no longer shown.
    if (world !== this.world || character !== this.character) return;
    this.loading = false;
    this.loaded = true;
    this.map = map;
    if (problem !== null) {
      this.keepStored = true;
      this.problem = `the stored map could not be read (${problem}); it is left as it is and this walk is not saved`;
    }
    for (const room of this.waiting) this.record(room, false);
    this.waiting = [];
    this.changed();
  }

  private record(room: RoomInfo, walked = true): void {
    const arrival: { from?: string; dir?: string } = {};
    if (walked && this.current !== null && this.current !== room.id) {
      arrival.from = this.current;
      const dir = this.exitTaken(this.current, room.id);
      if (dir !== null) arrival.dir = dir;
    }
    if (recordRoom(this.map, room, arrival)) this.scheduleSave();
  }

  // The exit that led from one room to the next: the one the map already knows leads there, else
  // the first recent command that is an exit of the room left (the commands before it did not move).
  private exitTaken(from: string, to: string): string | null {
    const room = this.map.rooms.get(from);
    if (!room) return null;
    const recent = Date.now() - SENT_EXPIRES_MS;
    this.sent = this.sent.filter((s) => s.at >= recent);
    const index = this.sent.findIndex((s) => room.exits.some((e) => e.dir.toLowerCase() === s.line));
    const known = room.exits.find((e) => e.to === to);
    if (index >= 0) {
      const dir = room.exits.find((e) => e.dir.toLowerCase() === this.sent[index].line)!.dir;
      this.sent.splice(0, index + 1);
      return known ? known.dir : dir;
    }
    return known ? known.dir : null;
  }

  private scheduleSave(): void {
    this.dirty = true;
    if (this.saveTimer !== null) return;
    this.saveTimer = setTimeout(() => {
      this.saveTimer = null;
      void this.flush();
    }, SAVE_DELAY_MS);
  }

  private changed(): void {
    this.version++;
    const view = this.view;
    for (const listener of this.listeners) listener(view);
  }
}

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { QuorathBridge } from "../bridge";
import { MapController, SAVE_DELAY_MS } from "./map_controller";
import { mapName } from "./map_names";

function fakeBridge(stored: Record<string, unknown> = {}, failing: Record<string, string> = {}) {
  const calls: [string, Record<string, unknown>][] = [];
  const bridge = {
    invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
      calls.push([cmd, args]);
      if (failing[cmd]) throw failing[cmd];
      const key = `${String(args.world)}/${String(args.character)}`;
      if (cmd === "load_map") return stored[key] ?? null;
      if (cmd === "save_map") stored[key] = JSON.parse(JSON.stringify(args.map));
      if (cmd === "delete_map") Reflect.deleteProperty(stored, key);
      return null;
    },
  } as unknown as QuorathBridge;
  return { bridge, calls, stored };
}

const info = (num: number, exits: Record<string, number>) => ({ num, name: `Sala ${num}`, area: "Vila", exits });
const settle = () => vi.advanceTimersByTimeAsync(0);

describe("map controller", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] }));
  afterEach(() => vi.useRealTimers());

  async function walked(stored: Record<string, unknown> = {}) {
    const { bridge, calls } = fakeBridge(stored);
    const sent: string[][] = [];
    const maps = new MapController(bridge, (lines) => sent.push(lines));
    maps.startSession("quorath", null);
    maps.onGmcp("Room.Info", info(1, { n: 2 }));
    maps.onGmcp("Char.Status", { name: "Ana" });
    await vi.advanceTimersByTimeAsync(0);
    maps.noteSent(["look", "n"]);
    maps.onGmcp("Room.Info", info(2, { s: 1, e: 3 }));
    maps.noteSent(["e"]);
    maps.onGmcp("room.info", info(3, { w: 2 }));
    return { maps, calls, sent, stored };
  }

  it("loads the character's map once the game names it, then records the walk", async () => {
    const { maps, calls } = await walked();
    expect(calls[0]).toEqual(["load_map", { world: "quorath", character: "Ana" }]);
    expect([...maps.view.map.rooms.keys()]).toEqual(["1", "2", "3"]);
    expect(maps.view.map.rooms.get("1")!.exits).toEqual([{ dir: "n", to: "2" }]);
    expect(maps.view.current).toBe("3");
    expect(maps.view.key).toBe("quorath/Ana");
  });

  it("saves once, a while after the last change", async () => {
    const { calls, stored } = await walked();
    expect(calls.filter(([c]) => c === "save_map")).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(calls.filter(([c]) => c === "save_map")).toHaveLength(1);
    expect((stored["quorath/Ana"] as { rooms: unknown[] }).rooms).toHaveLength(3);
  });

  it("finds the map again in the next session and walks by it", async () => {
    const first = await walked();
    await first.maps.flush();
    const { bridge } = fakeBridge(first.stored);
    const sent: string[][] = [];
    const maps = new MapController(bridge, (lines) => sent.push(lines));
    maps.startSession("quorath", "Ana");
    await settle();
    maps.onGmcp("Room.Info", info(3, { w: 2 }));
    expect(maps.walkTo("1")).toEqual(["w", "s"]);
    expect(sent).toEqual([["w", "s"]]);
    expect(maps.walkTo("99")).toBeNull();
    expect(maps.view.problem).toBe("no known way there");
  });

  it("leaves a stored map it cannot read alone", async () => {
    const { bridge, calls } = fakeBridge({ "quorath/Ana": { version: 1, rooms: "broken" } });
    const maps = new MapController(bridge, () => {});
    maps.startSession("quorath", "Ana");
    await settle();
    maps.onGmcp("Room.Info", info(1, {}));
    await maps.flush();
    expect(calls.map(([c]) => c)).toEqual(["load_map"]);
    expect(maps.view.problem).toMatch(/could not be read/);
    expect(maps.view.map.rooms.size).toBe(1);
  });

  it("keeps the change when a save fails, and says so", async () => {
    const { bridge } = fakeBridge({}, { save_map: "disk full" });
    const maps = new MapController(bridge, () => {});
    maps.startSession("quorath", "Ana");
    await settle();
    maps.onGmcp("Room.Info", info(1, {}));
    await maps.flush();
    expect(maps.view.problem).toBe("the map could not be saved: disk full");
  });

  it("clears through delete_map", async () => {
    const { maps, calls } = await walked();
    await maps.clear();
    expect(calls.at(-1)).toEqual(["delete_map", { world: "quorath", character: "Ana" }]);
    expect(maps.view.map.rooms.size).toBe(0);
  });

  it("does not take an old failed move for the way walked", async () => {
    const { bridge } = fakeBridge();
    const maps = new MapController(bridge, () => {});
    maps.startSession("quorath", "Ana");
    await settle();
    maps.onGmcp("Room.Info", { num: 1, name: "Praça", exits: ["n", "e"] });
    maps.noteSent(["n"]);
    await vi.advanceTimersByTimeAsync(20_000);
    maps.noteSent(["e"]);
    maps.onGmcp("Room.Info", { num: 3, name: "Mercado", exits: ["w"] });
    expect(maps.view.map.rooms.get("3")!.exits).toEqual([{ dir: "w", to: "1" }]);
    expect(maps.view.map.rooms.get("1")!.exits).toEqual([{ dir: "n" }, { dir: "e", to: "3" }]);
  });
});

describe("map names", () => {
  it.each([
    ["Ana", "Ana"],
    ["João", "Joao"],
    ["dark elf", "dark_elf"],
    ["x".repeat(80), "x".repeat(64)],
    ["", null],
    ["../..", null],
    ["日本", null],
  ])("%s", (name, file) => {
    expect(mapName(name)).toBe(file);
  });
});

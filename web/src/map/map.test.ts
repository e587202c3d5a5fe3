import { describe, expect, it } from "vitest";
import type { RoomInfo } from "../gmcp/room";
import { recordRoom, type Arrival } from "./map_builder";
import { emptyMap, mapDocument, readMapDocument, type GameMap } from "./map_model";
import { findPath } from "./path_finder";

const room = (id: string, exits: RoomInfo["exits"], area = "Vila", name = `Sala ${id}`): RoomInfo => ({ id, name, area, exits });

/** Walks: each step is [room, the exit taken to reach it]. */
function walk(steps: [RoomInfo, string?][], map: GameMap = emptyMap()): GameMap {
  let at: string | undefined;
  for (const [info, dir] of steps) {
    const arrival: Arrival = {};
    if (at !== undefined) arrival.from = at;
    if (dir !== undefined) arrival.dir = dir;
    recordRoom(map, info, arrival);
    at = info.id;
  }
  return map;
}

const pos = (map: GameMap, id: string) => {
  const r = map.rooms.get(id)!;
  return [r.x, r.y, r.z];
};
const target = (map: GameMap, id: string, dir: string) => map.rooms.get(id)!.exits.find((e) => e.dir === dir)?.to;

describe("map builder", () => {
  it("places rooms along the exits walked and links both ways", () => {
    const map = walk([
      [room("1", [{ dir: "n" }])],
      [room("2", [{ dir: "s" }, { dir: "leste" }]), "n"],
      [room("3", [{ dir: "oeste" }, { dir: "cima" }]), "leste"],
      [room("4", [{ dir: "baixo" }]), "cima"],
    ]);
    expect([pos(map, "1"), pos(map, "2"), pos(map, "3"), pos(map, "4")]).toEqual([
      [0, 0, 0],
      [0, -1, 0],
      [1, -1, 0],
      [1, -1, 1],
    ]);
    expect([target(map, "1", "n"), target(map, "2", "s"), target(map, "2", "leste"), target(map, "3", "oeste"), target(map, "4", "baixo")]).toEqual([
      "2",
      "1",
      "3",
      "2",
      "3",
    ]);
  });

  it("keeps a one-way exit one-way", () => {
    const map = walk([[room("1", [{ dir: "down" }])], [room("2", [{ dir: "north" }]), "down"]]);
    expect(target(map, "1", "down")).toBe("2");
    expect(target(map, "2", "north")).toBeUndefined();
    expect(findPath(map, "2", "1")).toBeNull();
  });

  it("takes the targets the game gives", () => {
    const map = walk([
      [
        room("1", [
          { dir: "n", to: "9" },
          { dir: "portal", to: "7" },
        ]),
      ],
    ]);
    expect(target(map, "1", "n")).toBe("9");
    expect(target(map, "1", "portal")).toBe("7");
  });

  it("records areas and updates a room seen again without a second copy", () => {
    const map = walk([
      [room("1", [{ dir: "e" }], "Vila")],
      [room("2", [{ dir: "w" }], "Floresta"), "e"],
      [room("1", [{ dir: "e" }, { dir: "s" }], "Vila", "Praça nova"), "w"],
    ]);
    expect(map.rooms.size).toBe(2);
    expect(map.rooms.get("2")!.area).toBe("Floresta");
    expect(map.rooms.get("1")).toMatchObject({ name: "Praça nova", x: 0, y: 0 });
    expect(target(map, "1", "e")).toBe("2");
    expect(target(map, "1", "s")).toBeUndefined();
  });

  it("reuses a room id with the game's new name and area, keeping its place", () => {
    const map = walk([[room("5", [{ dir: "n" }], "Velha", "Antiga")]]);
    recordRoom(map, room("5", [], "Nova", "Reconstruída"));
    expect(map.rooms.get("5")).toMatchObject({ name: "Reconstruída", area: "Nova", x: 0, y: 0, exits: [] });
  });

  it("does not stack a room on a taken cell and puts an unlinked room apart", () => {
    const map = walk([[room("1", [{ dir: "e" }])], [room("2", [{ dir: "w" }]), "e"], [room("3", []), "portal"]]);
    expect(pos(map, "3")).not.toEqual(pos(map, "1"));
    expect(pos(map, "3")).not.toEqual(pos(map, "2"));
    recordRoom(map, room("8", []));
    expect(pos(map, "8")[0]).toBeGreaterThan(1);
  });

  it("reports whether anything changed", () => {
    const map = walk([[room("1", [{ dir: "n" }])]]);
    expect(recordRoom(map, room("1", [{ dir: "n" }]))).toBe(false);
    expect(recordRoom(map, room("1", [{ dir: "s" }]))).toBe(true);
  });
});

describe("path finder", () => {
  // 1 -n-> 2 -e-> 3, 1 -e-> 4 -n-> 3 -u-> 5 (one way), and 6 apart.
  const map = emptyMap();
  const put = (id: string, exits: [string, string][]) => map.rooms.set(id, { id, name: id, x: 0, y: 0, z: 0, exits: exits.map(([dir, to]) => ({ dir, to })) });
  put("1", [
    ["n", "2"],
    ["e", "4"],
  ]);
  put("2", [
    ["s", "1"],
    ["e", "3"],
  ]);
  put("3", [
    ["w", "2"],
    ["s", "4"],
    ["u", "5"],
  ]);
  put("4", [
    ["w", "1"],
    ["n", "3"],
  ]);
  put("5", [["portal", "missing"]]);
  put("6", []);

  it.each([
    ["1", "3", ["n", "e"]],
    ["1", "5", ["n", "e", "u"]],
    ["4", "2", ["w", "n"]],
    ["1", "1", []],
    ["5", "1", null],
    ["1", "6", null],
    ["1", "unknown", null],
  ] as [string, string, string[] | null][])("%s to %s", (from, to, path) => {
    expect(findPath(map, from, to)).toEqual(path);
  });
});

describe("stored maps", () => {
  it("round-trips", () => {
    const map = walk([[room("1", [{ dir: "n" }])], [room("2", [{ dir: "s" }], "Floresta"), "n"]]);
    const read = readMapDocument(JSON.parse(JSON.stringify(mapDocument(map))));
    expect(read.ok && [...read.map.rooms.values()]).toEqual([...map.rooms.values()]);
  });

  it.each([
    ["never saved", null, true],
    ["not an object", [1, 2], false],
    ["newer version", { version: 99, rooms: [] }, false],
    ["no rooms", { version: 1 }, false],
  ])("%s", (_, document, ok) => {
    expect(readMapDocument(document).ok).toBe(ok);
  });

  it("skips rooms it cannot read", () => {
    const read = readMapDocument({ version: 1, rooms: [{ id: "1", x: 0, y: 0, z: 0, exits: [{ dir: "n", to: "2" }, { to: "3" }] }, { id: "2" }, null] });
    expect(read.ok && [...read.map.rooms.keys()]).toEqual(["1"]);
    expect(read.ok && read.map.rooms.get("1")!.exits).toEqual([{ dir: "n", to: "2" }]);
  });
});

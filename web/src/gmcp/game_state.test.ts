import { describe, expect, it } from "vitest";
import { EMPTY_STATE, applyGmcp, type GameState } from "./game_state";

// Data no package can read: a bare text is left out, since Add and Remove take a lone affect name.
const hostile: unknown[] = [null, 42, true, [], [[]], { __proto__: { hp: 1 } }, { name: { toString: 1 } }];

function run(messages: [string, unknown][], from: GameState = EMPTY_STATE): GameState {
  return messages.reduce((state, [pkg, data]) => applyGmcp(state, pkg, data), from);
}

describe("every package ignores what it cannot read", () => {
  const packages = [
    "Char.Status",
    "Char.Vitals",
    "Room.Info",
    "Char.Afflictions.Add",
    "Char.Afflictions.Remove",
    "Char.Defences.Add",
    "Quorath.Who.List",
    "Unknown.Package",
  ];
  for (const pkg of packages)
    it.each(hostile.map((data) => [JSON.stringify(data) ?? String(data), data]))(`${pkg} %s`, (_, data) => {
      const before = run([
        ["Char.Vitals", { hp: 5, maxhp: 10 }],
        ["Char.Defences.List", [{ name: "bless" }]],
      ]);
      expect(applyGmcp(before, pkg, data)).toBe(before);
    });
});

describe("Char.Vitals and the status fields", () => {
  it.each([
    [
      "numbers",
      { hp: 50, maxhp: 100, mp: 10, maxmp: 20, mv: 80, maxmv: 90 },
      { health: { current: 50, max: 100 }, mana: { current: 10, max: 20 }, moves: { current: 80, max: 90 } },
    ],
    ["numeric texts", { hp: "50", maxhp: "100" }, { health: { current: 50, max: 100 } }],
    ["long names", { health: 3, maxHealth: 9, moves: 1, maxMoves: 2 }, { health: { current: 3, max: 9 }, moves: { current: 1, max: 2 } }],
    ["no maximum", { mana: 12 }, { mana: { current: 12, max: 12 } }],
    ["a zero maximum", { hp: 0, maxhp: 0 }, { health: { current: 0, max: 1 } }],
    ["negative health", { hp: -5, maxhp: 100 }, { health: { current: -5, max: 100 } }],
  ])("%s", (_, data, vitals) => {
    expect(applyGmcp(EMPTY_STATE, "Char.Vitals", data).vitals).toEqual(vitals);
  });

  it("keeps gauges a later message leaves out", () => {
    const state = run([
      ["Char.Vitals", { hp: 1, maxhp: 2, mp: 3, maxmp: 4 }],
      ["char.vitals", { hp: 2 }],
    ]);
    expect(state.vitals).toEqual({ health: { current: 2, max: 2 }, mana: { current: 3, max: 4 } });
  });

  it.each([
    ["Infinity and NaN texts", { hp: "Infinity", maxhp: "NaN" }],
    ["objects in place of numbers", { hp: { value: 1 }, mp: [1] }],
    ["hexadecimal text", { hp: "0x10" }],
  ])("reads nothing from %s", (_, data) => {
    expect(applyGmcp(EMPTY_STATE, "Char.Vitals", data)).toBe(EMPTY_STATE);
  });
});

describe("Char.Status", () => {
  it.each([
    ["full", { name: "Ana", level: 12, class: "Mago", race: "Elfo", hp: 9, maxhp: 10 }, { name: "Ana", level: "12", className: "Mago", race: "Elfo" }],
    ["partial", { level: "herói" }, { level: "herói" }],
    ["blank name skipped", { name: "   ", class: "Guerreiro" }, { className: "Guerreiro" }],
    ["overlong name cut", { name: "x".repeat(500) }, { name: "x".repeat(64) }],
  ])("%s", (_, data, character) => {
    expect(applyGmcp(EMPTY_STATE, "Char.Status", data).character).toEqual(character);
  });

  it("takes the gauges from the status fields", () => {
    expect(applyGmcp(EMPTY_STATE, "Char.Status", { hp: 9, maxhp: 10 }).vitals).toEqual({ health: { current: 9, max: 10 } });
  });
});

describe("affects and defences", () => {
  const names = (state: GameState, family: "afflictions" | "defences") => state[family].map((a) => a.name);

  it.each([
    ["List of objects", [["Char.Defences.List", [{ name: "bless", duration: 30 }, { name: "armor" }]]], ["bless", "armor"]],
    ["List of texts", [["Char.Defences.List", ["fly", "sanctuary"]]], ["fly", "sanctuary"]],
    [
      "List then Add",
      [
        ["Char.Defences.List", ["fly"]],
        ["Char.Defences.Add", { name: "bless" }],
      ],
      ["fly", "bless"],
    ],
    [
      "Add renews, no double",
      [
        ["Char.Defences.Add", { name: "fly", duration: 5 }],
        ["Char.Defences.Add", { name: "FLY", duration: 9 }],
      ],
      ["FLY"],
    ],
    [
      "Remove by name",
      [
        ["Char.Defences.List", ["fly", "bless"]],
        ["Char.Defences.Remove", ["Fly"]],
      ],
      ["bless"],
    ],
    [
      "Remove by object",
      [
        ["Char.Defences.List", ["fly", "bless"]],
        ["Char.Defences.Remove", { name: "bless" }],
      ],
      ["fly"],
    ],
    [
      "List null clears",
      [
        ["Char.Defences.List", ["fly"]],
        ["Char.Defences.List", null],
      ],
      [],
    ],
    ["bad items skipped", [["Char.Defences.List", [{ name: 5 }, {}, null, "ok", { name: "" }]]], ["ok"]],
    [
      "unknown verb ignored",
      [
        ["Char.Defences.List", ["fly"]],
        ["Char.Defences.Explode", ["fly"]],
      ],
      ["fly"],
    ],
  ] as [string, [string, unknown][], string[]][])("%s", (_, messages, expected) => {
    expect(names(run(messages), "defences")).toEqual(expected);
  });

  it("keeps the two families apart and reads remaining time", () => {
    const state = run([
      ["Char.Afflictions.Add", { name: "poison", duration: "12", desc: "sick" }],
      ["Char.Defences.Add", { name: "bless", duration: -1 }],
    ]);
    expect(state.afflictions).toEqual([{ name: "poison", remaining: 12, description: "sick" }]);
    expect(state.defences).toEqual([{ name: "bless" }]);
  });

  it("bounds a flood of items", () => {
    const flood = Array.from({ length: 10000 }, (_, i) => ({ name: `a${i}` }));
    expect(run([["Char.Afflictions.List", flood]]).afflictions.length).toBe(500);
  });
});

describe("Room.Info and Room.Chars", () => {
  it.each([
    [
      "exits as an object",
      { num: 12, name: "Praça", area: "Vila", exits: { n: 13, s: "11" } },
      {
        id: "12",
        name: "Praça",
        area: "Vila",
        exits: [
          { dir: "n", to: "13" },
          { dir: "s", to: "11" },
        ],
      },
    ],
    [
      "exits as a list",
      { id: "a1", name: "Sala", exits: ["norte", { dir: "sul", to: 2 }] },
      { id: "a1", name: "Sala", exits: [{ dir: "norte" }, { dir: "sul", to: "2" }] },
    ],
    ["no name", { vnum: 3 }, { id: "3", name: "room 3", exits: [] }],
    ["hostile exits", { num: 4, name: "x", exits: { n: { deep: 1 }, "": 5, s: null } }, { id: "4", name: "x", exits: [{ dir: "n" }, { dir: "s" }] }],
  ])("%s", (_, data, room) => {
    expect(applyGmcp(EMPTY_STATE, "Room.Info", data).room).toEqual(room);
  });

  it("needs a room id", () => {
    expect(applyGmcp(EMPTY_STATE, "Room.Info", { name: "Nowhere" })).toBe(EMPTY_STATE);
  });

  it.each([
    { num: "abc", name: 12 },
    { num: "abc", name: "Praça" },
    { num: 12, name: 12 },
    { num: 1.5, name: "Praça" },
    { vnum: { deep: 1 }, name: "Praça" },
    { id: "a1", name: ["Sala"] },
  ])("refuses a room with junk fields: %j", (data) => {
    expect(applyGmcp(EMPTY_STATE, "Room.Info", data)).toBe(EMPTY_STATE);
  });

  it.each([
    ["a text", "Ana"],
    ["an object", { name: "Ana" }],
    ["null", null],
  ])("Room.Chars ignores %s", (_, data) => {
    expect(applyGmcp(EMPTY_STATE, "Room.Chars", data)).toBe(EMPTY_STATE);
  });

  it("reads the room's characters", () => {
    const state = applyGmcp(EMPTY_STATE, "ROOM.CHARS", [{ name: "Rato", type: "mob" }, { name: "Ana", type: "player" }, { name: "Coisa" }, { type: "mob" }]);
    expect(state.roomChars).toEqual([
      { name: "Rato", kind: "mob" },
      { name: "Ana", kind: "player" },
      { name: "Coisa", kind: "other" },
    ]);
  });
});

describe("Quorath.Who.List and Quorath.Group", () => {
  it.each([
    [
      "players with fields",
      { players: [{ name: "Ana", level: 5, class: "Mago", title: "a sábia" }] },
      [{ name: "Ana", level: "5", className: "Mago", title: "a sábia" }],
    ],
    ["names only", { players: ["Bob", { name: "" }, 7] }, [{ name: "Bob" }]],
    ["empty", { players: [] }, []],
    ["a bare list is not a who list", [{ name: "Ana" }], null],
  ])("who: %s", (_, data, who) => {
    expect(applyGmcp(EMPTY_STATE, "Quorath.Who.List", data).who).toEqual(who);
  });

  it.each([
    [
      "members with gauges",
      {
        leader: "Ana",
        members: [
          { name: "Ana", hp: 5, maxhp: 9 },
          { name: "Bob", level: 3 },
        ],
      },
      {
        leader: "Ana",
        members: [
          { name: "Ana", leader: true, vitals: { health: { current: 5, max: 9 } } },
          { name: "Bob", leader: false, level: "3", vitals: {} },
        ],
      },
    ],
    ["a bare list", [{ name: "Cid", leader: true }], { members: [{ name: "Cid", leader: true, vitals: {} }] }],
    ["no members: no group", {}, { members: [] }],
    [
      "hostile members skipped",
      { members: [null, 5, { name: ["x"] }, { name: "Ana", hp: "lots" }] },
      { members: [{ name: "Ana", leader: false, vitals: {} }] },
    ],
  ])("group: %s", (_, data, group) => {
    expect(applyGmcp(EMPTY_STATE, "Quorath.Group", data).group).toEqual(group);
  });
});

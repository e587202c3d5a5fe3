import { describe, expect, it } from "vitest";
import { defaultWorlds, liveChanges, portOf, promptWarning, sessionConfig, worldIdFor, worldProblems, WORLD_ID } from "./worlds";

describe("worldIdFor", () => {
  it.each([
    ["Quorath", [], "quorath"],
    ["Terra dos Dragões", [], "terra-dos-dragoes"],
    ["  !!  ", [], "world"],
    ["Quorath", ["quorath", "quorath-2"], "quorath-3"],
    ["x".repeat(100), [], "x".repeat(56)],
  ])("%s", (name, taken, expected) => {
    const id = worldIdFor(name, new Set(taken));
    expect(id).toBe(expected);
    expect(WORLD_ID.test(id)).toBe(true);
  });
});

describe("worldProblems", () => {
  const others = defaultWorlds().list;
  it.each([
    [{ name: "Arena", host: "mud.example", port: 23 }, {}],
    [{ name: " ", host: "h", port: 23 }, { name: "give the world a name" }],
    [{ name: "quorath", host: "h", port: 23 }, { name: "another world has this name" }],
    [{ name: "A", host: "", port: 23 }, { host: "enter the game's host name or address" }],
    [{ name: "A", host: "a b", port: 23 }, { host: "a host name has no blanks" }],
    [{ name: "A", host: "h", port: 0 }, { port: "a port is a number from 1 to 65535" }],
    [{ name: "A", host: "h", port: 65536 }, { port: "a port is a number from 1 to 65535" }],
    [{ name: "A", host: "h", port: 1.5 }, { port: "a port is a number from 1 to 65535" }],
  ])("%o", (world, expected) => {
    expect(worldProblems(world, others)).toEqual(expected);
  });
});

describe("liveChanges", () => {
  const world = defaultWorlds().list[0];
  const base = sessionConfig(world, true);
  it.each([
    [{}, []],
    [{ charset: "utf8" as const }, ["reconfigure"]],
    [{ passwordPrompt: null }, ["reconfigure"]],
    [{ localEcho: false }, ["reconfigure"]],
    [{ allowGmcp: false }, ["set_allow_gmcp"]],
    [{ commInMain: false }, ["set_comm_in_main"]],
    [{ allowMccp: false }, []],
    [{ charset: "auto" as const, allowGmcp: false, commInMain: false }, ["reconfigure", "set_allow_gmcp", "set_comm_in_main"]],
  ])("%o", (change, expected) => {
    expect(liveChanges(base, { ...base, ...change })).toEqual(expected);
  });
});

describe("promptWarning", () => {
  it.each([
    ["(?i)(senha|password)\\s*:\\s*$", false],
    [null, false],
    ["(senha", true],
  ])("%s", (pattern, warns) => {
    expect(promptWarning(pattern) !== null).toBe(warns);
  });
});

describe("the port field", () => {
  it.each([
    ["4000", 4000],
    ["65535", 65535],
    ["1", 1],
    ["70000", null],
    ["0", null],
    ["", null],
    ["40.5", null],
    ["-1", null],
    ["1e3", null],
  ])("%j is stored as %s", (text, port) => {
    expect(portOf(text)).toBe(port);
  });
});

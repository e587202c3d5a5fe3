import { describe, expect, it } from "vitest";
import type { Alias } from "./aliases";
import { emptyAutomation } from "./document";
import { mergeList, readList, writeList } from "./list_format";
import { noActions, type Trigger } from "./triggers";

const trigger: Trigger = {
  id: "t1",
  name: "tell",
  pattern: "^(\\w+) conta",
  regex: true,
  ignoreCase: true,
  enabled: false,
  group: "comm",
  world: "quorath",
  actions: { ...noActions(), highlight: { fg: 0x55ffff, bg: null, wholeLine: true }, sound: "/x/ding.wav", send: "reply ok" },
};
const alias: Alias = { id: "a1", kind: "word", pattern: "k", expansion: "kill $1", ignoreCase: false, enabled: true, group: "", world: null };

const bytes = (text: string) => new TextEncoder().encode(text);

describe("list files", () => {
  it("round-trips triggers and aliases", () => {
    expect(readList("mine.triggers", writeList({ triggers: [trigger], aliases: [alias] }))).toEqual({ triggers: [trigger], aliases: [alias] });
  });

  it.each(["a.mct", "a.MCA", "b.mci", "c.mcl"])("reads %s as the same format", (name) => {
    expect(readList(name, writeList({ triggers: [], aliases: [alias] }))).toEqual({ triggers: [], aliases: [alias] });
  });

  it("fills in what a hand-written list leaves out", () => {
    const read = readList("h.triggers", bytes('{"format":"quorath-client-list","version":1,"triggers":[{"pattern":"orc"}]}'));
    expect(read).toMatchObject({ triggers: [{ pattern: "orc", regex: false, enabled: true, world: null, actions: noActions() }], aliases: [] });
  });

  it.each([
    ["notes.txt", "{}", "notes.txt: not a trigger and alias list (the file name must end in .triggers, .mct, .mca, .mci, .mcl)"],
    ["x.triggers", "{oops", /^x\.triggers: not a Quorath Client trigger list \(.+\)$/],
    ["x.triggers", "[1]", "x.triggers: not a Quorath Client trigger list"],
    ["x.triggers", '{"format":"other"}', "x.triggers: not a Quorath Client trigger list"],
    ["x.triggers", '{"format":"quorath-client-list","version":9}', "x.triggers: written by a newer version of the client (list version 9)"],
    ["x.triggers", '{"format":"quorath-client-list","version":1,"triggers":{}}', 'x.triggers: "triggers" is not a list'],
    [
      "x.triggers",
      '{"format":"quorath-client-list","version":1,"triggers":[{"pattern":"a"},{"pattern":"(","regex":true}]}',
      /^x\.triggers: trigger 2 \("\("\): Invalid regular expression/,
    ],
    ["x.triggers", '{"format":"quorath-client-list","version":1,"aliases":[{"pattern":"a b"}]}', 'x.triggers: alias 1 ("a b"): a command word has no blanks'],
    ["x.triggers", '{"format":"quorath-client-list","version":1,"aliases":[3]}', "x.triggers: alias 1: not an object"],
  ])("refuses %s holding %s", (name, text, expected) => {
    const read = readList(name, bytes(text));
    expect("error" in read).toBe(true);
    if (typeof expected === "string") expect((read as { error: string }).error).toBe(expected);
    else expect((read as { error: string }).error).toMatch(expected);
  });

  it("refuses bytes that are not UTF-8", () => {
    expect(readList("x.triggers", new Uint8Array([0x7b, 0xe9, 0x7d]))).toEqual({
      error: "x.triggers: not a Quorath Client trigger list (it is not UTF-8 text)",
    });
  });

  it("merges by id: the same id replaces, new ids are added", () => {
    const document = { ...emptyAutomation(), triggers: [trigger], aliases: [alias] };
    const merged = mergeList(document, { triggers: [{ ...trigger, name: "new" }], aliases: [{ ...alias, id: "a2" }] });
    expect(merged.triggers.map((t) => t.name)).toEqual(["new"]);
    expect(merged.aliases.map((a) => a.id)).toEqual(["a1", "a2"]);
  });
});

import { describe, expect, it } from "vitest";
import { AliasExpander, aliasError, type Alias } from "./aliases";

function alias(pattern: string, expansion: string, more: Partial<Alias> = {}): Alias {
  return { id: pattern, kind: "word", pattern, expansion, ignoreCase: false, enabled: true, group: "", world: null, ...more };
}

const aliases: Alias[] = [
  alias("k", "kill $1"),
  alias("gt", "say $*"),
  alias("buf", "cast armor;cast shield\ncast bless"),
  alias("^go (\\w+) (\\d+)$", "run $2 $1", { kind: "regex" }),
  alias("^(?<who>\\w+) ajuda$", "tell ${who} ja vou", { kind: "regex" }),
  alias("deep", "buf;k rat"),
  alias("loop", "loop"),
  alias("price", "say $$5 for $1"),
  alias("Cura", "cast heal", { ignoreCase: true }),
  alias("off", "never", { enabled: false }),
  alias("grouped", "never", { group: "pk" }),
  alias("elsewhere", "never", { world: "other" }),
  alias("here", "only here", { world: "quorath" }),
];

describe("AliasExpander", () => {
  const expander = new AliasExpander(aliases, "quorath", new Set(["pk"]));
  it.each([
    ["no alias", "look", ["look"]],
    ["a word with an argument", "k orc", ["kill orc"]],
    ["a missing argument becomes empty", "k", ["kill "]],
    ["all arguments", "gt hello  there", ["say hello  there"]],
    ["several commands", "buf", ["cast armor", "cast shield", "cast bless"]],
    ["the separator splits the typed line first", "k orc;buf", ["kill orc", "cast armor", "cast shield", "cast bless"]],
    ["a word only at the start", "say k", ["say k"]],
    ["a prefix of a word is no match", "kk orc", ["kk orc"]],
    ["regular expression groups", "go north 3", ["run 3 north"]],
    ["named groups", "Ana ajuda", ["tell Ana ja vou"]],
    ["aliases in an expansion expand", "deep", ["cast armor", "cast shield", "cast bless", "kill rat"]],
    ["a loop stops", "loop", ["loop"]],
    ["a doubled dollar", "price sword", ["say $5 for sword"]],
    ["case folded when asked", "CURA", ["cast heal"]],
    ["a disabled alias", "off", ["off"]],
    ["a switched-off group", "grouped", ["grouped"]],
    ["another world's alias", "elsewhere", ["elsewhere"]],
    ["this world's alias", "here", ["only here"]],
    ["an empty line stays one empty command", "", [""]],
  ])("%s", (_name, line, expected) => {
    expect(expander.expandLine(line, ";")).toEqual(expected);
  });

  it("splits nothing with an empty separator", () => {
    expect(new AliasExpander([], null).expandLine("a;b", "")).toEqual(["a;b"]);
  });

  it("skips an alias whose pattern does not compile", () => {
    const expander = new AliasExpander([alias("(", "x", { kind: "regex" }), alias("a", "b")], null);
    expect(expander.size).toBe(1);
    expect(expander.expandLine("a", ";")).toEqual(["b"]);
  });
});

describe("aliasError", () => {
  it.each([
    [{ kind: "word", pattern: "k" }, null],
    [{ kind: "word", pattern: "" }, "the command word is empty"],
    [{ kind: "word", pattern: "a b" }, "a command word has no blanks"],
    [{ kind: "regex", pattern: "^a(" }, /Invalid regular expression/],
    [{ kind: "regex", pattern: "^a$" }, null],
  ] as const)("%o", (fields, expected) => {
    const error = aliasError({ ignoreCase: false, ...fields });
    if (expected === null || typeof expected === "string") expect(error).toBe(expected);
    else expect(error).toMatch(expected);
  });
});

import { describe, expect, it, vi } from "vitest";
import { trigger } from "./trigger_fixture";
import { TriggerMatcher, triggerError, type Trigger } from "./triggers";

const red = { fg: 0xff0000, bg: null, wholeLine: false };

describe("TriggerMatcher", () => {
  const triggers = [
    trigger("tells you", { highlight: { ...red, wholeLine: true } }),
    trigger("orc", { highlight: red }),
    trigger("^(\\w+) chega\\.$", { send: "say oi $1;bow $1", sound: "/s/ding.wav" }, { regex: true }),
    trigger("spam", { gag: true }),
    trigger("DANGER", { beep: true }, { ignoreCase: true }),
    trigger("off", { gag: true }, { enabled: false }),
    trigger("pk", { gag: true }, { group: "pvp" }),
    trigger("theirs", { gag: true }, { world: "other" }),
    trigger("(", { gag: true }, { regex: true }),
  ];
  const matcher = new TriggerMatcher(triggers, "quorath", new Set(["pvp"]));

  it("leaves out disabled, switched-off, other worlds' and broken triggers", () => {
    expect(matcher.size).toBe(5);
  });

  it.each([
    ["nothing fires", "You see a road.", null],
    ["a whole-line highlight", "Ana tells you hi", { highlights: [{ start: 0, end: 16, fg: 0xff0000, bg: null }] }],
    ["the matched part only", "An orc is here", { highlights: [{ start: 3, end: 6, fg: 0xff0000, bg: null }] }],
    [
      "two triggers on one line",
      "orc tells you",
      {
        highlights: [
          { start: 0, end: 13, fg: 0xff0000, bg: null },
          { start: 0, end: 3, fg: 0xff0000, bg: null },
        ],
      },
    ],
    ["commands with the groups put in", "Ana chega.", { commands: ["say oi Ana", "bow Ana"], sounds: ["/s/ding.wav"] }],
    ["a gag", "buy spam now", { gag: true }],
    ["a case-insensitive beep", "danger ahead", { beep: true }],
    ["a disabled trigger", "off", null],
    ["a switched-off group", "pk", null],
    ["another world", "theirs", null],
  ])("%s", (_name, line, expected) => {
    const outcome = matcher.match(line, ";");
    if (expected === null) expect(outcome).toBeNull();
    else expect(outcome).toMatchObject(expected);
  });

  it("a regular expression matches across the line with its position", () => {
    const outcome = new TriggerMatcher([trigger("\\d+ hp", { highlight: red }, { regex: true })], null).match("You have 35 hp left", ";");
    expect(outcome?.firings[0]).toMatchObject({ start: 9, end: 14 });
  });

  it.each<[string, Partial<Trigger>[], string, number[][]]>([
    [
      "the first of words sharing a start",
      [{ pattern: "guarda1" }, { pattern: "guarda11" }, { pattern: "guarda" }],
      "o guarda11 chega",
      [
        [2, 9],
        [2, 10],
        [2, 8],
      ],
    ],
    ["ignoring case", [{ pattern: "ORC", ignoreCase: true }], "An Orc", [[3, 6]]],
    ["a lower case that changes the length takes the whole line", [{ pattern: "orc", ignoreCase: true }], "İ orc", [[0, 5]]],
    ["a regular expression ignoring case, by the text it needs", [{ pattern: "voce\\b", regex: true, ignoreCase: true }], "VOCE diz", [[0, 4]]],
    ["a regular expression whose text is there but which does not match", [{ pattern: "^voce", regex: true }], "diz voce", []],
  ])("%s", (_name, fields, line, ranges) => {
    const triggers = fields.map((more) => trigger(more.pattern!, { highlight: red }, more));
    const outcome = new TriggerMatcher(triggers, null).match(line, ";");
    expect(outcome?.firings.map((f) => [f.start, f.end]) ?? []).toEqual(ranges);
  });

  describe("the same firings on lines it cases itself and on those left to the engine", () => {
    const fields: Partial<Trigger>[] = [
      { pattern: "cão" },
      { pattern: "AÇÃO", ignoreCase: true },
      { pattern: "élfo", ignoreCase: true },
      { pattern: "straße", ignoreCase: true },
      { pattern: "ÿ", ignoreCase: true },
      { pattern: "µs", ignoreCase: true },
      { pattern: "Ç", ignoreCase: true },
      { pattern: "o (\\w+) ÉLFO", regex: true, ignoreCase: true },
      { pattern: "ação\\b", regex: true, ignoreCase: true },
      { pattern: "STRASSE", regex: true, ignoreCase: true },
      { pattern: "^Cão", regex: true },
      { pattern: "😀x", ignoreCase: true },
      { pattern: "cão.*ação", regex: true, ignoreCase: true },
      { pattern: "^Cão: .*élfo$", regex: true },
    ];
    const triggers = fields.map((more, i) => trigger(more.pattern!, { send: "say $0" }, { ...more, id: `t${i}` }));
    const matcher = new TriggerMatcher(triggers, null);
    // What each trigger does on its own, found the plain way.
    const reference = (line: string) =>
      triggers.flatMap((t) => {
        if (t.regex) {
          const found = new RegExp(t.pattern, t.ignoreCase ? "i" : "").exec(line);
          return found ? [[t.id, found.index, found.index + found[0].length, `say ${found[0]}`]] : [];
        }
        const seen = t.ignoreCase ? line.toLowerCase() : line;
        const at = seen.indexOf(t.ignoreCase ? t.pattern.toLowerCase() : t.pattern);
        if (at < 0) return [];
        const [start, end] = seen.length === line.length ? [at, at + t.pattern.length] : [0, line.length];
        return [[t.id, start, end, `say ${line.slice(start, end)}`]];
      });

    it.each([
      ["accented Portuguese", "Cão: a AÇÃO do élfo"],
      ["mixed case", "o Guarda ÉlFo e a aÇãO"],
      ["µ", "5 µs e 5 µS, cão"],
      ["ß", "STRAßE e straße do cão"],
      ["ÿ", "ÿ e Ÿ, Cão"],
      ["beyond Latin-1", "Cão € o anão ÉLFO"],
      ["a surrogate pair", "o cão 😀X e 😀x"],
      ["a lower case that changes the length", "İ a AÇÃO do cão"],
      ["nothing", "a road"],
    ])("%s", (_name, line) => {
      const outcome = matcher.match(line, ";");
      const firings = outcome?.firings.map((f) => [f.trigger.id, f.start, f.end, ...f.commands]) ?? [];
      expect(firings).toEqual(reference(line));
    });
  });

  describe("regular expressions that are one text, anchored or bounded, fire as the engine runs them", () => {
    const patterns: [string, boolean][] = [
      ["\\bvoce\\b", true],
      ["\\bvoce\\b", false],
      ["^voce", true],
      ["voce$", true],
      ["^voce$", false],
      ["\\bhp\\b", false],
      ["ação\\b", true],
      ["\\bÉLFO", true],
      ["^\\[Lutando\\]$", false],
      ["e \\$5\\.", false],
      ["_x\\b", false],
      ["oc", true],
    ];
    const triggers = patterns.map(([pattern, ignoreCase], i) => trigger(pattern, { send: "say $0" }, { id: `s${i}`, regex: true, ignoreCase }));
    const matcher = new TriggerMatcher(triggers, null);
    it.each([
      ["a word alone", "voce"],
      ["a word and a longer one", "voces e VOCE"],
      ["inside a word only", "avoces"],
      ["bounded by punctuation and accents", "Voce! éVOCE voce_ x voce"],
      ["at the start, and not", "Voce diz voce"],
      ["at the end after a first place elsewhere", "voce, voce"],
      ["the whole line", "voce"],
      ["a prompt", "<35hp 80mn> hp"],
      ["accented words", "a AÇÃO do ÉLFO, ações élfos"],
      ["a bracketed line", "[Lutando]"],
      ["punctuation", "custa $5. e $5"],
      ["a word character before an underscore", "a_x b_xy _x"],
      ["beyond Latin-1, cased by the engine", "İ voce € ação VOCE"],
      ["a length-changing case beyond Latin-1", "ß voce"],
      ["nothing", "a road"],
      ["empty", ""],
    ])("%s", (_name, line) => {
      const reference = triggers.flatMap((t) => {
        const found = new RegExp(t.pattern, t.ignoreCase ? "i" : "").exec(line);
        return found ? [[t.id, found.index, found.index + found[0].length, `say ${found[0]}`]] : [];
      });
      const firings = matcher.match(line, ";")?.firings.map((f) => [f.trigger.id, f.start, f.end, ...f.commands]) ?? [];
      expect(firings).toEqual(reference);
    });
  });

  it.each<[string, string, string, boolean, number]>([
    ["a bounded word", "\\bvoce\\b", "Voce diz oi a voce", true, 0],
    ["an anchored start that is not there", "^voce", "diz voce", false, 0],
    ["a first place that is no word, where a later one may be", "\\bvoce\\b", "avoce e voce", true, 1],
  ])("runs no expression where its text's place decides: %s", (_name, pattern, line, fires, runs) => {
    const matcher = new TriggerMatcher([trigger(pattern, { beep: true }, { regex: true, ignoreCase: true })], null);
    const exec = vi.spyOn(RegExp.prototype, "exec");
    try {
      expect(matcher.effectsOf(line, ";") !== null).toBe(fires);
      expect(exec).toHaveBeenCalledTimes(runs);
    } finally {
      exec.mockRestore();
    }
  });

  it("splits the commands at the separator it is given each time", () => {
    const matcher = new TriggerMatcher([trigger("orc", { send: "kill $0;look|flee" })], null);
    expect(matcher.match("an orc", ";")?.commands).toEqual(["kill orc", "look|flee"]);
    expect(matcher.match("an orc", "|")?.commands).toEqual(["kill orc;look", "flee"]);
  });

  it("gives a line's effects alone as the outcome has them, each line's without the line's before", () => {
    const effectsMatcher = new TriggerMatcher(triggers, "quorath", new Set(["pvp"]));
    const lines = ["orc tells you", "Ana chega.", "buy spam now", "You see a road.", "danger, an orc", "Ana chega."];
    for (const line of lines) {
      const outcome = matcher.match(line, ";");
      const effects = effectsMatcher.effectsOf(line, ";");
      if (outcome === null) expect(effects, line).toBeNull();
      else
        expect({ ...effects, paints: [...effects!.paints] }, line).toEqual({
          gag: outcome.gag,
          beep: outcome.beep,
          paints: outcome.highlights,
          commands: outcome.commands,
          sounds: outcome.sounds,
        });
    }
  });

  it("leaves a line's paints, commands and sounds as they were when the next line is matched", () => {
    const own = new TriggerMatcher([trigger("orc", { highlight: red, send: "kill $0", sound: "/s/a.wav" })], null);
    const first = own.effectsOf("an orc", ";")!;
    const kept = { paints: first.paints, commands: first.commands, sounds: first.sounds };
    const copies = JSON.parse(JSON.stringify(kept)) as typeof kept;
    own.effectsOf("orc orc, orc", ";");
    own.effectsOf("nothing", ";");
    expect(kept).toEqual(copies);
    expect(copies.paints).toEqual([{ start: 3, end: 6, fg: 0xff0000, bg: null }]);
  });

  it("a highlight that sets no colour paints nothing", () => {
    const outcome = new TriggerMatcher([trigger("x", { highlight: { fg: null, bg: null, wholeLine: false } })], null).match("x", ";");
    expect(outcome?.highlights).toEqual([]);
    expect(outcome?.firings).toHaveLength(1);
  });
});

describe("triggerError", () => {
  it.each([
    [{ pattern: "abc", regex: false }, null],
    [{ pattern: "", regex: false }, "the pattern is empty"],
    [{ pattern: "[a-", regex: true }, /Invalid regular expression/],
    [{ pattern: "", regex: true }, "the pattern is empty"],
  ] as const)("%o", (fields, expected) => {
    const error = triggerError({ ignoreCase: false, ...fields });
    if (expected === null || typeof expected === "string") expect(error).toBe(expected);
    else expect(error).toMatch(expected);
  });
});

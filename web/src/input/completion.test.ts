import { describe, expect, it } from "vitest";
import { Completer, tabCompletes, candidates, wordStart } from "./completion";

const TEXTS = ["Um guarda chega.", "O Guardiao da torre olha para voce.", "Voce ve uma guarita."];

describe("tab completion", () => {
  it.each<[string, string[]]>([
    ["gua", ["guarita", "Guardiao", "guarda"]],
    ["GUARDI", ["Guardiao"]],
    ["guarita", []],
    ["xyz", []],
    ["", []],
  ])("candidates for %j, newest first", (prefix, expected) => expect(candidates(TEXTS, prefix)).toEqual(expected));

  it.each<[string, number, number]>([
    ["kill gua", 8, 5],
    ["gua", 3, 0],
    ["say oi ", 7, 7],
  ])("the word of %j before %i starts at %i", (text, cursor, start) => expect(wordStart(text, cursor)).toBe(start));

  it("cycles through the candidates and keeps the text after the cursor", () => {
    const completer = new Completer(() => TEXTS);
    const first = completer.next("kill gua now", 8);
    expect(first).toEqual({ value: "kill guarita now", cursor: 12 });
    const second = completer.next(first!.value, first!.cursor);
    expect(second).toEqual({ value: "kill Guardiao now", cursor: 13 });
    const third = completer.next(second!.value, second!.cursor);
    expect(third?.value).toBe("kill guarda now");
    expect(completer.next(third!.value, third!.cursor)?.value).toBe("kill guarita now");
  });

  it("leaves the line alone when nothing completes", () => {
    expect(new Completer(() => TEXTS).next("olhar", 5)).toBeNull();
  });

  it("finds a word from far back in the scrollback", () => {
    const lines = ["Um dragão vermelho dorme aqui.", ...Array.from({ length: 2000 }, (_, i) => `linha ${i}`)];
    const completer = new Completer((count) => lines.slice(-count));
    expect(completer.next("kill drag", 9)).toEqual({ value: "kill dragão", cursor: 11 });
  });

  it.each([
    ["", 0, false],
    ["kill ", 5, false],
    ["kill dr", 7, true],
    ["kill dr", 2, true],
  ])("Tab in %j at %i completes: %s", (value, cursor, completes) => {
    expect(tabCompletes(value, cursor)).toBe(completes);
  });
});

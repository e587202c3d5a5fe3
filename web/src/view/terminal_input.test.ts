import { describe, expect, it } from "vitest";
import { localLine } from "./styled_line";
import { TerminalInput } from "./terminal_input";
import { TerminalModel } from "./terminal_model";

const NONE = { ctrlKey: false, metaKey: false, altKey: false };
const CTRL = { ...NONE, ctrlKey: true };

function setup(texts = ["Voce esta na praca.", "Leia https://quorath.example/regras agora", "Um guarda vigia."]) {
  const model = new TerminalModel(100);
  for (const text of texts) model.push(localLine(text));
  model.resize(80, 10);
  model.layout();
  const seen = { changes: 0, announced: [] as string[], opened: [] as string[], copied: 0 };
  const input = new TerminalInput(model, {
    changed: () => (seen.changes += 1),
    announce: (text) => seen.announced.push(text),
    copy: () => {
      seen.copied += 1;
      return model.selectedText !== "";
    },
    openLink: (url) => seen.opened.push(url),
  });
  return { model, input, seen };
}

const at = (line: number, offset: number) => ({ line, offset });

describe("the mouse", () => {
  it.each<{ name: string; from: [number, number]; to: [number, number]; text: string }>([
    { name: "a drag within a line", from: [0, 5], to: [0, 9], text: "esta" },
    { name: "a drag backwards over lines", from: [2, 2], to: [0, 13], text: "praca.\nLeia https://quorath.example/regras agora\nUm" },
  ])("$name selects what it passed over", ({ from, to, text }) => {
    const { model, input, seen } = setup();
    input.press(at(...from));
    input.drag(at(0, 0));
    input.drag(at(...to));
    input.release(true);
    expect(model.selectedText).toBe(text);
    expect(seen.opened).toEqual([]);
    expect(seen.changes).toBeGreaterThan(0);
  });

  it.each<{ name: string; press: [number, number] | null; dragTo?: [number, number]; primary: boolean; opened: string[] }>([
    { name: "a click on a link opens it", press: [1, 10], primary: true, opened: ["https://quorath.example/regras"] },
    { name: "a click beside it does not", press: [1, 2], primary: true, opened: [] },
    { name: "a drag that starts on it selects instead", press: [1, 10], dragTo: [1, 20], primary: true, opened: [] },
    { name: "another button does not", press: [1, 10], primary: false, opened: [] },
    { name: "a press off the text does nothing", press: null, primary: true, opened: [] },
  ])("$name", ({ press, dragTo, primary, opened }) => {
    const { input, seen } = setup();
    input.press(press && at(...press));
    if (dragTo) input.drag(at(...dragTo));
    input.release(primary);
    expect(seen.opened).toEqual(opened);
  });

  it("a press clears the selection; a double click selects the word, an address whole", () => {
    const { model, input } = setup();
    input.doubleClick(at(0, 6));
    expect(model.selectedText).toBe("esta");
    input.press(at(2, 0));
    expect(model.selectedText).toBe("");
    input.doubleClick(at(1, 20));
    expect(model.selectedText).toBe("https://quorath.example/regras");
  });

  it("the pointer is over a link only on its address", () => {
    const { input } = setup();
    expect(input.overLink(at(1, 5))).toBe(true);
    expect(input.overLink(at(1, 35))).toBe(false);
    expect(input.overLink(null)).toBe(false);
  });

  it("the wheel scrolls three rows a notch, up for a negative delta", () => {
    const texts = Array.from({ length: 50 }, (_, i) => `linha ${i}`);
    const { model, input } = setup(texts);
    input.wheel(-40);
    expect(model.following).toBe(false);
    const { marker } = model.layout();
    input.wheel(-120);
    expect(model.layout().marker).not.toBe(marker);
    input.wheel(40 * 4);
    expect(model.following).toBe(true);
  });
});

describe("keys in the view", () => {
  const texts = Array.from({ length: 30 }, (_, i) => `linha ${i}`);

  it.each<{ name: string; keys: string[]; review: number | null; announced: string[] }>([
    { name: "up from nothing reads the newest line", keys: ["ArrowUp"], review: 29, announced: ["linha 29"] },
    { name: "up again, the line before", keys: ["ArrowUp", "ArrowUp"], review: 28, announced: ["linha 29", "linha 28"] },
    { name: "down stops at the newest", keys: ["ArrowUp", "ArrowDown", "ArrowDown"], review: 29, announced: ["linha 29", "linha 29", "linha 29"] },
    { name: "Home reads the oldest", keys: ["Home"], review: 0, announced: ["linha 0"] },
    { name: "End follows again and reads the newest", keys: ["Home", "End"], review: null, announced: ["linha 0", "linha 29"] },
    { name: "Escape ends the reading", keys: ["Home", "Escape"], review: null, announced: ["linha 0"] },
  ])("$name", ({ keys, review, announced }) => {
    const { model, input, seen } = setup(texts);
    for (const key of keys) expect(input.key(key, NONE)).toBe(true);
    expect(model.review).toBe(review);
    expect(seen.announced).toEqual(announced);
    // The line read is shown: reading the oldest scrolls back, End and Escape follow again.
    expect(model.following).toBe(review === null || review > 25);
  });

  it("page keys scroll; keys with Alt or Control, and others, are left to the page", () => {
    const { model, input } = setup(texts);
    expect(input.key("PageUp", NONE)).toBe(true);
    expect(model.following).toBe(false);
    expect(input.key("PageDown", NONE)).toBe(true);
    expect(model.following).toBe(true);
    expect(input.key("ArrowUp", { ...NONE, altKey: true })).toBe(false);
    expect(input.key("ArrowUp", CTRL)).toBe(false);
    expect(input.key("a", NONE)).toBe(false);
    expect(model.review).toBeNull();
  });

  it("Control+C copies only a selection; Escape drops it", () => {
    const { model, input, seen } = setup(texts);
    expect(input.key("c", CTRL)).toBe(false);
    input.doubleClick(at(3, 1));
    expect(input.key("C", CTRL)).toBe(true);
    expect(input.key("Insert", CTRL)).toBe(true);
    expect(seen.copied).toBe(3);
    input.key("Escape", NONE);
    expect(model.selectedText).toBe("");
  });
});

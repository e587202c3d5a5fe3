import { describe, expect, it } from "vitest";
import { EventScanner, valueEnd } from "./event_scan";

const message = (...items: string[]) => `{"kind":"events","events":[${items.join(",")}]}`;
const text = (t: string, style = "{}") => `{"sink":"main","t":"text","text":${JSON.stringify(t)},"style":${style}}`;
const brk = '{"sink":"main","t":"break"}';

describe("reading an events message", () => {
  it.each<{ name: string; text: string }>([
    { name: "no events", text: message() },
    { name: "text and breaks", text: message(text("Praca central"), brk, text("aqui"), brk) },
    { name: "colours and flags", text: message(text("a", '{"fg":65280}'), text("b", '{"fg":16711680,"bg":255,"italic":true,"underline":true,"strike":true}')) },
    { name: "escapes in the text", text: message(text('diz "olá"\\ \t fim'), text("\u0007\u001b[")) },
    { name: "plain texts around one with escapes", text: message(text("antes"), text('diz "oi"'), text("depois"), brk, text("fim")) },
    { name: "an escape in another item between plain texts", text: message(text("a"), '{"sink":"main","t":"gmcp","package":"P","data":"\\"x\\""}', text("b")) },
    { name: "non-ASCII letters and astral characters", text: message(text("ção ê 🐉")) },
    { name: "a text that looks like JSON", text: message(text('{"sink":"main","t":"break"}'), text("],}")) },
    {
      name: "comm lines with a channel",
      text: message('{"sink":"comm","channel":"ooc","t":"text","text":"oi","style":{"fg":1}}', '{"sink":"comm","channel":"ooc","t":"break"}'),
    },
    {
      name: "other kinds",
      text: message(
        '{"sink":"main","t":"echo","text":"olhar"}',
        '{"sink":"main","t":"inputMasked","masked":true}',
        '{"sink":"main","t":"status","compressed":false,"gmcp":true}',
        '{"sink":"main","t":"clearScreen"}',
      ),
    },
    {
      name: "GMCP data with brackets and strings",
      text: message('{"sink":"main","t":"gmcp","package":"Room.Info","data":{"a":[1,{"b":"}]\\""}],"n":null,"x":-1.5e3,"y":false}}', brk),
    },
    {
      name: "GMCP data that is a bare value",
      text: message(
        '{"sink":"main","t":"gmcp","package":"Core.Ping","data":12}',
        '{"sink":"main","t":"gmcp","package":"P","data":"s"}',
        '{"sink":"main","t":"gmcp","package":"P","data":null}',
      ),
    },
  ])("$name: the same events as JSON.parse", ({ text: json }) => {
    expect(new EventScanner().scan(json)).toEqual((JSON.parse(json) as { events: unknown }).events);
  });

  it.each<{ name: string; text: string }>([
    { name: "another kind of message", text: '{"kind":"connected"}' },
    { name: "white space between tokens", text: '{"kind":"events","events":[ {"sink":"main","t":"break"}]}' },
    { name: "members in another order", text: '{"kind":"events","events":[{"t":"break","sink":"main"}],"x":1}' },
    { name: "cut short", text: message(text("abc")).slice(0, 40) },
    { name: "something after the list", text: message(brk) + " " },
  ])("$name: left to JSON.parse", ({ text: json }) => {
    expect(new EventScanner().scan(json)).toBeNull();
  });

  it("equal styles come out as one object", () => {
    const events = new EventScanner().scan(message(text("a", '{"fg":1}'), text("b", '{"fg":1}'))) as { style: object }[];
    expect(events[0].style).toBe(events[1].style);
  });
});

describe("reading a message a part at a time", () => {
  const gmcp = '{"sink":"main","t":"gmcp","package":"Room.Info","data":{"exits":["n","s"]}}';
  const long = message(...Array.from({ length: 7 }, (_, i) => [text(`linha ${i}`, '{"fg":65280}'), brk]).flat(), gmcp, text('fim "."'));

  /** Reads the whole text `most` events at a time; gives the parts' sizes and their events. */
  function inParts(json: string, most: number) {
    const scanner = new EventScanner();
    const cursor = scanner.begin(json)!;
    const sizes: number[] = [];
    const events: unknown[] = [];
    while (!cursor.done && sizes.length < 100) {
      const part = scanner.part(cursor, most)!;
      sizes.push(part.length);
      events.push(...part);
    }
    return { sizes, events };
  }

  it.each<{ name: string; json: string; most: number; sizes: number[] }>([
    { name: "parts of one event", json: message(text("a"), brk, text("b")), most: 1, sizes: [1, 1, 1] },
    { name: "parts of several, the last one shorter", json: long, most: 4, sizes: [4, 4, 4, 4] },
    { name: "a part as long as the message", json: long, most: 16, sizes: [16] },
    { name: "a part longer than the message", json: long, most: 1000, sizes: [16] },
    { name: "no events", json: message(), most: 4, sizes: [] },
  ])("$name: the same events as JSON.parse, in order", ({ json, most, sizes }) => {
    const read = inParts(json, most);
    expect(read.sizes).toEqual(sizes);
    expect(read.events).toEqual((JSON.parse(json) as { events: unknown[] }).events);
  });

  it.each<{ name: string; json: string; good: number }>([
    { name: "cut short", json: message(text("a"), brk, text("b")).slice(0, -20), good: 2 },
    { name: "white space between items", json: message(text("a"), brk).replace("},{", "}, {"), good: 1 },
  ])("$name: the parts before the fault are read, the rest is left to JSON.parse", ({ json, good }) => {
    const scanner = new EventScanner();
    const cursor = scanner.begin(json)!;
    const read: unknown[] = [];
    let part: unknown[] | null;
    while (!cursor.done && (part = scanner.part(cursor, 1))) read.push(...part);
    expect(read).toHaveLength(good);
    expect(cursor.done).toBe(false);
  });

  it("a text of another kind is not begun", () => {
    expect(new EventScanner().begin('{"kind":"connected"}')).toBeNull();
  });
});

describe("the end of a JSON value", () => {
  it.each<{ text: string; at: number; end: number }>([
    { text: '{"a":"}"},', at: 0, end: 9 },
    { text: '[1,[2],"]"]x', at: 0, end: 11 },
    { text: '"a\\"b",', at: 0, end: 6 },
    { text: '"a\\\\"b",', at: 0, end: 5 },
    { text: '"\\\\\\"",', at: 0, end: 6 },
    { text: "123,", at: 0, end: 3 },
    { text: "true]", at: 0, end: 4 },
    { text: '{"a":1', at: 0, end: -1 },
  ])("$text", ({ text: json, at, end }) => {
    expect(valueEnd(json, at)).toBe(end);
  });
});

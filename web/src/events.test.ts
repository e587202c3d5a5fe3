import { describe, expect, it } from "vitest";
import { EventScanner } from "./event_scan";
import { asConnectionEvent, isRoutedEvent } from "./events";

describe("events from the native side", () => {
  it.each<{ name: string; event: unknown; known: boolean }>([
    { name: "text", event: { sink: "main", t: "text", text: "olá", style: { fg: 1, bold: true } }, known: true },
    { name: "channel text", event: { sink: "comm", channel: "ooc", t: "text", text: "x", style: {} }, known: true },
    { name: "break", event: { sink: "main", t: "break" }, known: true },
    { name: "GMCP with any data", event: { sink: "main", t: "gmcp", package: "Room.Info", data: [1, "a"] }, known: true },
    { name: "input masked", event: { sink: "main", t: "inputMasked", masked: false }, known: true },
    { name: "status", event: { sink: "main", t: "status", compressed: true, gmcp: false }, known: true },
    { name: "a style colour that is a text", event: { sink: "main", t: "text", text: "x", style: { fg: "red" } }, known: false },
    { name: "text without its style", event: { sink: "main", t: "text", text: "x" }, known: false },
    { name: "an echo of a number", event: { sink: "main", t: "echo", text: 5 }, known: false },
    { name: "masked as a text", event: { sink: "main", t: "inputMasked", masked: "yes" }, known: false },
    { name: "GMCP without a package name", event: { sink: "main", t: "gmcp", data: {} }, known: false },
    { name: "an unknown sink", event: { sink: "side", t: "break" }, known: false },
    { name: "a channel that is not a text", event: { sink: "comm", channel: 3, t: "break" }, known: false },
    { name: "an unknown kind", event: { sink: "main", t: "explode" }, known: false },
    { name: "a kind inherited by every object", event: { sink: "main", t: "toString" }, known: false },
    { name: "not an object", event: "break", known: false },
  ])("$name: known $known", ({ event, known }) => {
    expect(isRoutedEvent(event)).toBe(known);
  });

  it("an events message keeps its good events, in order, and leaves out the rest", () => {
    const good = [
      { sink: "main", t: "text", text: "a", style: {} },
      { sink: "main", t: "break" },
    ];
    const message = { kind: "events", events: [good[0], { sink: "main", t: "text", text: 1, style: {} }, good[1], null] };
    expect(asConnectionEvent(message)).toEqual({ kind: "events", events: good });
  });

  it.each<{ name: string; message: unknown }>([
    { name: "a reason that is a number", message: { kind: "disconnected", reason: 104 } },
    { name: "no reason at all", message: { kind: "disconnected" } },
    { name: "events that are not a list", message: { kind: "events", events: {} } },
  ])("$name: dropped", ({ message }) => {
    expect(asConnectionEvent(message)).toBeNull();
  });

  it("the scanner leaves a message with an event of another shape to the careful reading", () => {
    const scanner = new EventScanner();
    expect(scanner.scan('{"kind":"events","events":[{"sink":"main","t":"text","text":"a","style":{"fg":"red"}}]}')).toBeNull();
    expect(scanner.scan('{"kind":"events","events":[{"sink":"main","t":"echo","text":7}]}')).toBeNull();
    expect(scanner.scan('{"kind":"events","events":[{"sink":"main","t":"echo","text":"7"}]}')).toEqual([{ sink: "main", t: "echo", text: "7" }]);
  });
});

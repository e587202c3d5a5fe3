// The messages the native side writes for a fixed server stream (tests/web/golden/, checked
// against the native writer by the native tests): the scanner must read every one of them as it
// is, never leaving one to JSON.parse, and read the same events that JSON.parse would.

import { describe, expect, it } from "vitest";
import { EventScanner } from "./event_scan";
import messages from "../../tests/web/golden/events_messages.jsonl?raw";

const golden = messages.split("\n").filter((line) => line !== "");

describe("the native side's messages", () => {
  it("are all there", () => {
    expect(golden.length).toBeGreaterThanOrEqual(4);
  });

  it.each(golden.map((text, index) => ({ index, text })))("message $index: read as JSON.parse reads it", ({ text }) => {
    const scanned = new EventScanner().scan(text);
    expect(scanned).not.toBeNull();
    expect(scanned).toEqual((JSON.parse(text) as { events: unknown }).events);
  });
});

import { describe, expect, it } from "vitest";
import { chatRelayName, readChatRelayMessage } from "./chat_relay";

describe("chat relay", () => {
  it.each([
    [undefined, "quorath-chat:main"],
    ["main", "quorath-chat:main"],
    ["main-chat", "quorath-chat:main"],
    ["window-3", "quorath-chat:window-3"],
    ["window-3-chat", "quorath-chat:window-3"],
  ])("%s talks on %s", (label, name) => {
    expect(chatRelayName(label)).toBe(name);
  });

  const line = { seq: 1, channel: "ooc", runs: [{ text: "a", style: { fg: 1 } }], time: 5 };
  it.each([
    [{ type: "hello" }, { type: "hello" }],
    [{ type: "dock", extra: 1 }, { type: "dock" }],
    [
      { type: "lines", lines: [line] },
      { type: "lines", lines: [line] },
    ],
    [
      { type: "reset", lines: [] },
      { type: "reset", lines: [] },
    ],
    [{ type: "lines" }, null],
    [{ type: "lines", lines: [{ text: "a" }] }, null],
    [{ type: "lines", lines: [{ ...line, runs: [{ text: 5 }] }] }, null],
    [
      { type: "font", font: { family: "Fixedsys", sizePx: 16, palette: "classic", x: 1 } },
      { type: "font", font: { family: "Fixedsys", sizePx: 16, palette: "classic" } },
    ],
    [{ type: "font", font: { family: "Fixedsys", sizePx: 0, palette: "classic" } }, null],
    [{ type: "font", font: { family: 7, sizePx: 16, palette: "classic" } }, null],
    [{ type: "font" }, null],
    [{ type: "other" }, null],
    [42, null],
  ])("%j reads as %j", (data, message) => {
    expect(readChatRelayMessage(data)).toEqual(message);
  });
});

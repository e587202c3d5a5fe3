import { describe, expect, it } from "vitest";
import type { ChatLine } from "./chat_log";
import { CHANNEL_STYLE, TIME_STYLE, chatFontOf, chatStyledLine } from "./chat_view";

const at = new Date(2026, 0, 2, 9, 5).getTime();
const line = (channel: string | null, runs: ChatLine["runs"]): ChatLine => ({ seq: 1, channel, runs, time: at });

describe("chat lines for the terminal view", () => {
  it.each([
    [
      "channel shown in the all tab",
      line("ooc", [{ text: "Bob: " }, { text: "Olá", style: { fg: 0xff5555, bold: true } }]),
      true,
      "09:05 [ooc] Bob: Olá",
      [
        { start: 0, style: TIME_STYLE },
        { start: 6, style: CHANNEL_STYLE },
        { start: 12, style: {} },
        { start: 17, style: { fg: 0xff5555, bold: true } },
      ],
    ],
    [
      "no channel in its own tab",
      line("ooc", [{ text: "x", style: { fg: 1 } }]),
      false,
      "09:05 x",
      [
        { start: 0, style: TIME_STYLE },
        { start: 6, style: { fg: 1 } },
      ],
    ],
    [
      "a line without channel",
      line(null, [{ text: "tell" }]),
      true,
      "09:05 tell",
      [
        { start: 0, style: TIME_STYLE },
        { start: 6, style: {} },
      ],
    ],
    [
      "breaks inside a run become spaces",
      line("a", [{ text: "one\r\ntwo" }]),
      false,
      "09:05 one two",
      [
        { start: 0, style: TIME_STYLE },
        { start: 6, style: {} },
      ],
    ],
    ["empty runs add nothing", line("a", [{ text: "" }, { text: "" }]), false, "09:05 ", [{ start: 0, style: TIME_STYLE }]],
  ])("%s", (_name, chat, withChannel, text, runs) => {
    const styled = chatStyledLine(chat, withChannel);
    expect(styled.text).toBe(text);
    expect(styled.runs).toEqual(runs);
  });
});

describe("the chat's font from the view settings", () => {
  it.each([
    [
      { fontFamily: "Terminus", fontSize: 14, zoom: 1.5, palette: "solarized" },
      { family: "Terminus", sizePx: 21, palette: "solarized" },
    ],
    [
      { fontFamily: null, fontSize: 16, zoom: 1, palette: "classic" },
      { family: "Fixedsys Excelsior 3.01", sizePx: 16, palette: "classic" },
    ],
    [
      { fontSize: 2, zoom: 0.25 },
      { family: "Fixedsys Excelsior 3.01", sizePx: 6, palette: "classic" },
    ],
    [
      { fontSize: "big", zoom: -1, fontFamily: "" },
      { family: "Fixedsys Excelsior 3.01", sizePx: 16, palette: "classic" },
    ],
    [{ fontSize: 1e9 }, { family: "Fixedsys Excelsior 3.01", sizePx: 200, palette: "classic" }],
    [null, { family: "Fixedsys Excelsior 3.01", sizePx: 16, palette: "classic" }],
    ["view", { family: "Fixedsys Excelsior 3.01", sizePx: 16, palette: "classic" }],
  ])("%j gives %j", (view, font) => {
    expect(chatFontOf(view)).toEqual(font);
  });
});

import { describe, expect, it } from "vitest";
import type { RoutedEvent } from "../events";
import { ALL_TAB, ChatHistory, CommCollector, HISTORY_LINES, countUnread, inTab, lineText, tabsOf, type ChatLine } from "./chat_log";

const comm = (channel: string | undefined, ...events: Partial<RoutedEvent>[]): RoutedEvent[] =>
  events.map((e) => ({ sink: "comm", ...(channel !== undefined ? { channel } : {}), ...e }) as RoutedEvent);

describe("comm collector", () => {
  it("makes one line per message with its colour runs and channel", () => {
    const collector = new CommCollector(() => 1000);
    const lines = collector.push([
      ...comm("ooc", { t: "text", text: "Ana: ", style: { fg: 0xff0000 } }, { t: "text", text: "oi", style: {} }),
      { sink: "main", t: "text", text: "game text", style: {} },
      ...comm("ooc", { t: "break" }),
      ...comm(undefined, { t: "text", text: "no channel", style: {} }, { t: "break" }),
    ]);
    expect(lines).toEqual([
      { seq: 1, channel: "ooc", runs: [{ text: "Ana: ", style: { fg: 0xff0000 } }, { text: "oi" }], time: 1000 },
      { seq: 2, channel: null, runs: [{ text: "no channel" }], time: 1000 },
    ]);
  });

  it("keeps a message that spans two batches whole", () => {
    const collector = new CommCollector(() => 0);
    expect(collector.push(comm("gossip", { t: "text", text: "meio ", style: {} }))).toEqual([]);
    expect(collector.push(comm("gossip", { t: "text", text: "fim", style: {} }, { t: "break" })).map(lineText)).toEqual(["meio fim"]);
  });

  it("bounds a flood in one line", () => {
    const collector = new CommCollector(() => 0);
    const [line] = collector.push(comm("x", { t: "text", text: "a".repeat(20000), style: {} }, { t: "text", text: "b", style: {} }, { t: "break" }));
    expect(lineText(line).length).toBe(8000);
  });
});

const line = (seq: number, channel: string | null): ChatLine => ({ seq, channel, runs: [{ text: `l${seq}` }], time: 0 });

describe("tabs and unread counts", () => {
  it("lists all and the channels in order of first talk", () => {
    expect(tabsOf([line(1, "ooc"), line(2, null), line(3, "gossip"), line(4, "ooc")])).toEqual([ALL_TAB, "ooc", "gossip"]);
  });

  it("filters by tab", () => {
    const lines = [line(1, "ooc"), line(2, "gossip")];
    expect(lines.filter((l) => inTab(l, "ooc")).map((l) => l.seq)).toEqual([1]);
    expect(lines.filter((l) => inTab(l, ALL_TAB))).toHaveLength(2);
  });

  it.each([
    ["all shown", ALL_TAB, { ooc: 2, gossip: 1 }],
    ["ooc shown", "ooc", { all: 3, gossip: 1 }],
    ["chat hidden", null, { all: 3, ooc: 2, gossip: 1 }],
  ])("%s", (_, shown, counts) => {
    const unread = countUnread(new Map(), [line(1, "ooc"), line(2, "gossip"), line(3, "ooc")], shown);
    expect(Object.fromEntries(unread)).toEqual(counts);
  });

  it("keeps a bounded history", () => {
    const history = new ChatHistory();
    history.add(Array.from({ length: HISTORY_LINES + 10 }, (_, i) => line(i, null)));
    expect(history.all).toHaveLength(HISTORY_LINES);
    expect(history.all[0].seq).toBe(10);
  });
});

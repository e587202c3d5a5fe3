// Channel talk as the chat shows it: one line per channel message, with its colour runs, its
// channel and the time it came; tabs per channel plus "all", each with its unread count.

import type { RoutedEvent, TextStyle } from "../events";

export interface ChatRun {
  text: string;
  style?: TextStyle;
}

export interface ChatLine {
  /** Rising number within one history. */
  seq: number;
  channel: string | null;
  runs: ChatRun[];
  /** Milliseconds since the epoch. */
  time: number;
}

export const ALL_TAB = "all";
export const HISTORY_LINES = 2000;
const MAX_CHANNEL = 40;
const MAX_LINE = 8000;

/** Collects a connection's comm events into lines: text runs until the break that ends each message. */
export class CommCollector {
  private runs: ChatRun[] = [];
  private length = 0;
  private channel: string | null = null;
  private seq = 0;

  constructor(private readonly clock: () => number = Date.now) {}

  /** The lines that the events finish. */
  push(events: readonly RoutedEvent[]): ChatLine[] {
    const done: ChatLine[] = [];
    for (const event of events) {
      if (event.sink !== "comm") continue;
      if (typeof event.channel === "string") this.channel = event.channel.slice(0, MAX_CHANNEL);
      if (event.t === "text" && typeof event.text === "string") {
        if (this.length >= MAX_LINE) continue;
        const text = event.text.slice(0, MAX_LINE - this.length);
        this.length += text.length;
        const style = event.style && Object.keys(event.style).length > 0 ? event.style : undefined;
        this.runs.push(style ? { text, style } : { text });
      } else if (event.t === "break") {
        done.push({ seq: ++this.seq, channel: this.channel, runs: this.runs, time: this.clock() });
        this.runs = [];
        this.length = 0;
        this.channel = null;
      }
    }
    return done;
  }
}

/** The lines of one connection, oldest first, at most HISTORY_LINES of them. */
export class ChatHistory {
  private lines: ChatLine[] = [];

  add(lines: readonly ChatLine[]): void {
    if (lines.length === 0) return;
    this.lines = [...this.lines, ...lines];
    if (this.lines.length > HISTORY_LINES) this.lines = this.lines.slice(this.lines.length - HISTORY_LINES);
  }

  get all(): readonly ChatLine[] {
    return this.lines;
  }
}

export function lineText(line: ChatLine): string {
  return line.runs.map((r) => r.text).join("");
}

/** The tabs in order: "all", then each channel in the order it first spoke. */
export function tabsOf(lines: readonly ChatLine[]): string[] {
  const tabs = [ALL_TAB];
  for (const line of lines) if (line.channel !== null && !tabs.includes(line.channel)) tabs.push(line.channel);
  return tabs;
}

export function inTab(line: ChatLine, tab: string): boolean {
  return tab === ALL_TAB || line.channel === tab;
}

/** Unread counts: lines that came while their tab was not the one shown (or the chat was hidden). */
export function countUnread(unread: ReadonlyMap<string, number>, lines: readonly ChatLine[], shown: string | null): Map<string, number> {
  const next = new Map(unread);
  for (const line of lines) {
    for (const tab of [ALL_TAB, ...(line.channel !== null ? [line.channel] : [])]) {
      if (tab === shown) continue;
      next.set(tab, (next.get(tab) ?? 0) + 1);
    }
  }
  return next;
}

export function clock(time: number): string {
  const date = new Date(time);
  return `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;
}

// Turns a connection's events into lines of text: the game window's lines and the comm lines.

import type { RoutedEvent, SessionEvent, TextStyle } from "./events";

export type SegmentKind = "game" | "echo" | "notice";

export interface Segment {
  text: string;
  kind: SegmentKind;
  /** The game's colours and attributes; absent for unstyled text. */
  style?: TextStyle;
}

export interface Line {
  segments: Segment[];
}

export interface LineUpdate {
  /** The screen was cleared before the finished lines: drop everything shown so far. */
  cleared: boolean;
  /** Lines ended since the last update, in order. */
  finished: Line[];
  /** The line still being written (its segments may be empty). */
  open: Line;
}

const STYLE_KEYS = ["fg", "bg", "bold", "italic", "underline", "strike"] as const;

function sameStyle(a: TextStyle | undefined, b: TextStyle | undefined): boolean {
  return STYLE_KEYS.every((key) => a?.[key] === b?.[key]);
}

export function lineText(line: Line): string {
  return line.segments.map((s) => s.text).join("");
}

/** Collects the main stream: text joins the open line, a break ends it. */
export class LineAssembler {
  private segments: Segment[] = [];
  private finished: Line[] = [];
  private cleared = false;

  push(event: SessionEvent): void {
    switch (event.t) {
      case "text":
        this.append(event.text, "game", event.style);
        break;
      case "break":
        this.endLine();
        break;
      case "echo":
        // The line the user sent, shown after the prompt it answers; the server's reply
        // starts on a line of its own.
        this.append(event.text, "echo");
        this.endLine();
        break;
      case "notice":
        if (this.segments.length > 0) this.endLine();
        this.append(event.text, "notice");
        this.endLine();
        break;
      case "clearScreen":
        this.segments = [];
        this.finished = [];
        this.cleared = true;
        break;
      default:
        break;
    }
  }

  take(): LineUpdate {
    const update = { cleared: this.cleared, finished: this.finished, open: { segments: [...this.segments] } };
    this.finished = [];
    this.cleared = false;
    return update;
  }

  private append(text: string, kind: SegmentKind, style?: TextStyle): void {
    if (text === "") return;
    const styled = style && Object.keys(style).length > 0 ? style : undefined;
    const last = this.segments[this.segments.length - 1];
    if (last && last.kind === kind && sameStyle(last.style, styled)) last.text += text;
    else this.segments.push(styled ? { text, kind, style: styled } : { text, kind });
  }

  private endLine(): void {
    this.finished.push({ segments: this.segments });
    this.segments = [];
  }
}

export interface CommLine {
  channel?: string;
  text: string;
}

/** Collects the comm stream: one line per channel message, ended by its break. */
export class CommAssembler {
  private text = "";
  private channel: string | undefined;
  private finished: CommLine[] = [];

  push(event: RoutedEvent): void {
    if (event.channel !== undefined) this.channel = event.channel;
    if (event.t === "text") {
      this.text += event.text;
    } else if (event.t === "break") {
      this.finished.push(this.channel === undefined ? { text: this.text } : { channel: this.channel, text: this.text });
      this.text = "";
      this.channel = undefined;
    }
  }

  take(): CommLine[] {
    const lines = this.finished;
    this.finished = [];
    return lines;
  }
}

export interface SessionFlags {
  /** The last input-mask state of the batch, when it changed. */
  masked?: boolean;
  /** The last status of the batch, when one came. */
  status?: { compressed: boolean; gmcp: boolean };
  alert: boolean;
}

/** Feeds one "events" batch to the two assemblers and reports the session's other signals. */
export function routeEvents(events: RoutedEvent[], main: LineAssembler, comm: CommAssembler): SessionFlags {
  const flags: SessionFlags = { alert: false };
  for (const event of events) {
    if (event.sink === "comm") {
      comm.push(event);
      continue;
    }
    switch (event.t) {
      case "inputMasked":
        flags.masked = event.masked;
        break;
      case "status":
        flags.status = { compressed: event.compressed, gmcp: event.gmcp };
        break;
      case "alert":
        flags.alert = true;
        break;
      default:
        main.push(event);
    }
  }
  return flags;
}

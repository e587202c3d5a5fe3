// Turns the main stream's session events into the game view's lines: text joins the open line,
// a break completes it, the echo of a sent command is shown after the prompt it answers.

import type { SessionEvent, TextStyle } from "../events";
import { appendStyled, emptyLine, localLine, type GameLine, type StyledLine } from "./styled_line";

export const ECHO_STYLE: TextStyle = { fg: 0xe6c07a };
export const NOTICE_STYLE: TextStyle = { fg: 0x8a96a3 };

/** What the view does with the result of a batch: show a completed line, or clear the screen. */
export type ViewOp = { op: "line"; line: StyledLine } | { op: "clear" };

export type LineListener = (line: GameLine) => void;

/**
 * The longest line kept as one, in UTF-16 units: text past it goes on in a line of its own, as a
 * terminal wraps it into further rows. A line that never ends would otherwise cost its whole
 * length again with every piece that joins it, every trigger that reads it and every frame.
 */
export const LINE_LIMIT = 4096;

export class LineFeed {
  /** The line still being written: a prompt, or text whose break has not come yet. */
  open: StyledLine = emptyLine();

  constructor(private readonly listeners: readonly LineListener[]) {}

  push(event: SessionEvent, out: ViewOp[]): void {
    switch (event.t) {
      case "text":
        this.append(event.text, event.style ?? {}, out);
        break;
      case "break":
        this.complete(out);
        break;
      case "echo": {
        // The prompt is complete once the user answered it; the echo is shown on its row.
        const shown = this.take();
        appendStyled(shown, event.text, ECHO_STYLE);
        out.push({ op: "line", line: shown });
        break;
      }
      case "notice":
        this.local(event.text, NOTICE_STYLE, out);
        break;
      case "clearScreen":
        // What was written before the clear stays in the scrollback.
        if (this.open.text !== "") this.complete(out);
        out.push({ op: "clear" });
        break;
      default:
        break;
    }
  }

  /** A line of the client's own; a prompt still open is completed first. */
  local(text: string, style: TextStyle, out: ViewOp[]): void {
    if (this.open.text !== "") this.complete(out);
    out.push({ op: "line", line: localLine(text, style) });
  }

  private append(text: string, style: TextStyle, out: ViewOp[]): void {
    for (;;) {
      const room = LINE_LIMIT - this.open.text.length;
      if (text.length <= room) {
        appendStyled(this.open, text, style);
        return;
      }
      // A surrogate pair stays whole on the line that has room for its first half.
      let cut = room;
      if (cut > 0 && isHighSurrogate(text.charCodeAt(cut - 1))) cut -= 1;
      if (cut === 0 && this.open.text === "") cut = Math.min(2, text.length);
      appendStyled(this.open, text.slice(0, cut), style);
      text = text.slice(cut);
      this.complete(out);
    }
  }

  private complete(out: ViewOp[]): void {
    const line = this.take();
    if (line.source === "game" || line.text !== "") out.push({ op: "line", line });
  }

  /** Hands the open line to the listeners and starts a new one; a gagged line comes back empty. */
  private take(): StyledLine {
    const open = this.open;
    this.open = emptyLine();
    if ((open.text === "" && open.runs.length === 0) || this.listeners.length === 0) return open;
    const line: GameLine = { text: open.text, runs: open.runs, source: open.source, gagged: false };
    for (const listener of this.listeners) {
      listener(line);
      if (line.gagged) return emptyLine("local");
    }
    return line;
  }
}

function isHighSurrogate(unit: number): boolean {
  return unit >= 0xd800 && unit <= 0xdbff;
}

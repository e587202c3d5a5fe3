// Shows lines in a scrolling log element, keeping the view at the bottom while it was there.

import type { TextStyle } from "./events";
import type { Line } from "./lines";

const MAX_LINES = 5000;

export class LogView {
  private open: HTMLDivElement | null = null;

  constructor(private readonly element: HTMLElement) {}

  /** Replaces the open line, appends finished lines before it, and trims the oldest. */
  show(finished: Line[], open: Line | null, cleared = false): void {
    const stick = this.atBottom();
    if (cleared) this.clear();
    for (const line of finished) this.element.insertBefore(renderLine(line), this.open);
    if (open && open.segments.length > 0) {
      const next = renderLine(open);
      next.classList.add("open");
      if (this.open) this.open.replaceWith(next);
      else this.element.append(next);
      this.open = next;
    } else if (this.open) {
      this.open.remove();
      this.open = null;
    }
    while (this.element.childElementCount > MAX_LINES && this.element.firstElementChild !== this.open)
      this.element.firstElementChild?.remove();
    if (stick) this.element.scrollTop = this.element.scrollHeight;
  }

  /** One line of the client's own after everything shown; the open line is ended first. */
  note(text: string): void {
    const open = this.currentOpen();
    this.show([...(open ? [open] : []), { segments: [{ text, kind: "notice" }] }], null);
  }

  clear(): void {
    this.element.replaceChildren();
    this.open = null;
  }

  private currentOpen(): Line | null {
    return this.open ? { segments: [...this.open.children].map(segmentOf) } : null;
  }

  private atBottom(): boolean {
    const e = this.element;
    return e.scrollHeight - e.scrollTop - e.clientHeight < 4;
  }
}

// Kept on each span so that a line taken back from the page keeps its colours.
const styles = new WeakMap<Element, TextStyle>();

function segmentOf(span: Element): Line["segments"][number] {
  const kind = span.classList.contains("echo") ? "echo" : span.classList.contains("notice") ? "notice" : "game";
  const style = styles.get(span);
  return style ? { text: span.textContent ?? "", kind, style } : { text: span.textContent ?? "", kind };
}

function colour(value: number): string {
  return `#${value.toString(16).padStart(6, "0")}`;
}

function applyStyle(span: HTMLSpanElement, style: TextStyle): void {
  styles.set(span, style);
  // After its first reset the game names black as the background of all text: black is the
  // page's own background then, and black text on it is shown dimmed rather than invisible.
  const blackBackground = style.bg === undefined || style.bg === 0;
  if (style.fg !== undefined) span.style.color = style.fg === 0 && blackBackground ? "var(--dim)" : colour(style.fg);
  if (!blackBackground) span.style.backgroundColor = colour(style.bg ?? 0);
  if (style.bold) span.style.fontWeight = "bold";
  if (style.italic) span.style.fontStyle = "italic";
  const decorations = [style.underline ? "underline" : "", style.strike ? "line-through" : ""].filter(Boolean);
  if (decorations.length > 0) span.style.textDecoration = decorations.join(" ");
}

function renderLine(line: Line): HTMLDivElement {
  const div = document.createElement("div");
  div.className = "line";
  for (const segment of line.segments) {
    const span = document.createElement("span");
    span.className = segment.kind;
    span.textContent = segment.text;
    if (segment.style) applyStyle(span, segment.style);
    div.append(span);
  }
  return div;
}

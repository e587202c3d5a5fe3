// Shows lines in a scrolling log element, keeping the view at the bottom while it was there.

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

function segmentOf(span: Element): Line["segments"][number] {
  const kind = span.classList.contains("echo") ? "echo" : span.classList.contains("notice") ? "notice" : "game";
  return { text: span.textContent ?? "", kind };
}

function renderLine(line: Line): HTMLDivElement {
  const div = document.createElement("div");
  div.className = "line";
  for (const segment of line.segments) {
    const span = document.createElement("span");
    span.className = segment.kind;
    span.textContent = segment.text;
    div.append(span);
  }
  return div;
}

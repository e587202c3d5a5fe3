// The main window's game view: the session's main stream drawn by a terminal view, with hooks
// for whatever acts on lines before they are shown (triggers) and for the client's own messages.
// Events are applied in batches, a few milliseconds of work per animation frame, so that a flood
// never keeps the page from reading keys.

import type { SessionEvent, TextStyle } from "../events";
import type { ScrollAction } from "./viewport";
import { onNextFrame } from "./frame";
import { LineFeed, NOTICE_STYLE, type LineListener, type ViewOp } from "./line_feed";
import { TerminalView, type TerminalOptions } from "./terminal_view";

/** Work per frame; the rest of a frame is the browser's, for input and painting. */
const BUDGET_MS = 6;

type Pending = { events: readonly SessionEvent[]; next: number } | { local: string; style: TextStyle };

export class GameView {
  readonly terminal: TerminalView;
  private readonly listeners: LineListener[] = [];
  private readonly lineFeed = new LineFeed(this.listeners);
  private readonly pending: Pending[] = [];
  private scheduled = false;

  constructor(host: HTMLElement, options: TerminalOptions) {
    this.terminal = new TerminalView(host, options);
  }

  /** Called for each completed line of game text before it is shown; it may gag or restyle it. */
  onLine(listener: LineListener): () => void {
    this.listeners.push(listener);
    return () => this.listeners.splice(this.listeners.indexOf(listener) >>> 0, 1);
  }

  /** A line of the client's own, after everything received so far. */
  appendLocal(text: string, style: TextStyle = NOTICE_STYLE): void {
    this.pending.push({ local: text, style });
    this.schedule();
  }

  /** The main stream's events of one message, applied with the next frames. */
  feed(events: readonly SessionEvent[]): void {
    if (events.length === 0) return;
    this.pending.push({ events, next: 0 });
    this.schedule();
  }

  scroll(action: ScrollAction): void {
    this.terminal.scroll(action);
  }

  /** Applies everything queued at once (before a page leaves, or in a test). */
  flush(): void {
    this.apply(Infinity);
  }

  private schedule(): void {
    if (this.scheduled) return;
    this.scheduled = true;
    onNextFrame(() => {
      this.scheduled = false;
      this.apply(BUDGET_MS);
    });
  }

  private apply(budget: number): void {
    const start = performance.now();
    const ops: ViewOp[] = [];
    while (this.pending.length > 0) {
      const item = this.pending[0];
      if ("local" in item) {
        this.lineFeed.local(item.local, item.style, ops);
        this.pending.shift();
      } else {
        // Events in slices, so that one huge message is spread over frames too.
        const end = Math.min(item.events.length, item.next + 512);
        for (let i = item.next; i < end; i++) this.lineFeed.push(item.events[i], ops);
        item.next = end;
        if (end === item.events.length) this.pending.shift();
      }
      this.show(ops);
      if (performance.now() - start >= budget) break;
    }
    this.terminal.setOpen(this.lineFeed.open);
    if (this.pending.length > 0) this.schedule();
  }

  private show(ops: ViewOp[]): void {
    for (const op of ops) {
      if (op.op === "clear") this.terminal.clearScreen();
      else this.terminal.push(op.line);
    }
    ops.length = 0;
  }
}

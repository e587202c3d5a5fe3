// The main window's game view: the session's main stream drawn by a terminal view, with hooks
// for whatever acts on lines before they are shown (triggers) and for the client's own messages.
// Events are applied in batches of a few milliseconds each, so that a flood never keeps the page
// from reading keys: one with each animation frame, and, while work waits, short ones in tasks of
// their own between frames. Frames come late under software compositing (80 ms apart on a busy
// machine, none at all for a few tenths of a second at the start of a fresh page's flood), and a
// page that worked only with its frames sat idle most of the flood. Painting stays with the frames.
// (Slices from a timer, run only after 50 ms without a frame, held the first frames back instead.)

import type { SessionEvent, TextStyle } from "../events";
import type { ScrollAction } from "./viewport";
import { onNextFrame, onNextTask } from "./frame";
import { LineFeed, NOTICE_STYLE, type LineListener, type ViewOp } from "./line_feed";
import { SliceQueue, frameBudget, type WorkSource } from "./slices";
import { TerminalView, type TerminalOptions } from "./terminal_view";

/** Events applied in one slice. */
const SLICE_EVENTS = 512;
/** Work in one task between frames: a key or a frame that comes meanwhile waits no longer than this. */
const TASK_BUDGET_MS = 8;
/** Tasks work only this long after a frame, then leave the page's thread to the next one. */
const TASK_WINDOW_MS = 40;
/**
 * After a key the flood waits this long (longer while keys keep coming): the window hands the
 * page one key at a time, each once the page has taken the one before, so that a line typed
 * during a flood waited a slice of work for each of its keys.
 */
const KEY_HOLD_MS = 80;
/** Keys held down (auto-repeat) hold the flood this long at most, then let one hold's time through. */
const MOST_HOLD_MS = 1000;

export class GameView {
  readonly terminal: TerminalView;
  private readonly listeners: LineListener[] = [];
  private readonly lineFeed = new LineFeed(this.listeners);
  private readonly work = new SliceQueue(() => performance.now());
  private readonly ops: ViewOp[] = [];
  private scheduled = false;
  private taskPosted = false;
  private workedBetweenFrames = false;
  private lastFrame = -Infinity;
  private heldUntil = -Infinity;
  private holdStarted = -Infinity;

  constructor(host: HTMLElement, options: TerminalOptions) {
    this.terminal = new TerminalView(host, { ...options, warmUp: true });
  }

  /** Called for each completed line of game text before it is shown; it may gag or restyle it. */
  onLine(listener: LineListener): () => void {
    this.listeners.push(listener);
    return () => this.listeners.splice(this.listeners.indexOf(listener) >>> 0, 1);
  }

  /**
   * Messages still to be read: the view takes the next one when it has shown everything before
   * it, within its budget; call `wake` when one arrives.
   */
  setSource(source: WorkSource): void {
    this.work.setSource(source);
  }

  wake(): void {
    this.schedule();
  }

  /** A line of the client's own, after everything received so far. */
  appendLocal(text: string, style: TextStyle = NOTICE_STYLE): void {
    this.work.add(() => {
      this.lineFeed.local(text, style, this.ops);
      this.show();
      return true;
    });
    this.schedule();
  }

  /** The main stream's events of one message, applied with the next frames. */
  feed(events: readonly SessionEvent[]): void {
    if (events.length === 0) return;
    let next = 0;
    this.work.add(() => {
      const end = Math.min(events.length, next + SLICE_EVENTS);
      for (let i = next; i < end; i++) this.lineFeed.push(events[i], this.ops);
      next = end;
      this.show();
      return end === events.length;
    });
    this.schedule();
  }

  /** A key came: the flood's work waits while keys keep coming, so that each is taken at once. */
  yieldToInput(): void {
    const now = performance.now();
    if (now >= this.heldUntil + KEY_HOLD_MS) this.holdStarted = now;
    if (now - this.holdStarted < MOST_HOLD_MS) this.heldUntil = now + KEY_HOLD_MS;
  }

  private get held(): boolean {
    return performance.now() < this.heldUntil;
  }

  scroll(action: ScrollAction): void {
    this.terminal.scroll(action);
  }

  /** Applies everything queued at once (before a page leaves, or in a test). */
  flush(): void {
    this.apply(Infinity);
  }

  private schedule(): void {
    if (!this.held) this.postTask();
    if (this.scheduled) return;
    this.scheduled = true;
    onNextFrame(() => {
      this.scheduled = false;
      const now = performance.now();
      const budget = frameBudget(now - this.lastFrame, this.workedBetweenFrames);
      this.workedBetweenFrames = false;
      this.lastFrame = now;
      // While keys come, frames only look whether they have stopped.
      if (this.held) this.schedule();
      else this.apply(budget);
    });
  }

  private postTask(): void {
    if (this.taskPosted) return;
    this.taskPosted = true;
    onNextTask(() => {
      this.taskPosted = false;
      if (!this.work.busy || this.held) return;
      if (performance.now() - this.lastFrame > TASK_WINDOW_MS) return;
      this.workedBetweenFrames = true;
      this.apply(TASK_BUDGET_MS);
    });
  }

  private apply(budget: number): void {
    const more = this.work.run(budget);
    this.terminal.setOpen(this.lineFeed.open);
    if (more) this.schedule();
  }

  private show(): void {
    for (const op of this.ops) {
      if (op.op === "clear") this.terminal.clearScreen();
      else this.terminal.push(op.line);
    }
    this.ops.length = 0;
  }
}

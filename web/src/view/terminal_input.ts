// What the mouse and the keys do to a terminal model: selecting by dragging or double-clicking,
// following links, the wheel, and reading the scrollback line by line while the view has the
// focus. `bindTerminalInput` feeds it the events of the view's elements.

import { orderPoints, wordAt, type TextPoint } from "./selection";
import type { TerminalModel } from "./terminal_model";
import type { Cell } from "./terminal_renderer";

const WHEEL_ROWS = 3;

export interface InputHooks {
  /** The model changed in a way the user sees: paint with the next frame. */
  changed(): void;
  /** Reads a line out (the one the keyboard moved to). */
  announce(text: string): void;
  /** Copies the selection; false when nothing is selected. */
  copy(): boolean;
  openLink?: (url: string) => void;
}

/** The modifier keys of a key press. */
export interface Modifiers {
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

export class TerminalInput {
  private dragFrom: TextPoint | null = null;
  private dragged = false;

  constructor(
    private readonly model: TerminalModel,
    private readonly hooks: InputHooks,
  ) {}

  /** The primary button went down over `point`: a drag or a click begins; the old selection goes. */
  press(point: TextPoint | null): void {
    this.dragFrom = point;
    this.dragged = false;
    this.clearSelection();
  }

  get dragging(): boolean {
    return this.dragFrom !== null;
  }

  /** The pointer moved to `point` with the primary button held. */
  drag(point: TextPoint | null): void {
    if (!this.dragFrom || !point) return;
    this.dragged = true;
    this.model.select(orderPoints(this.dragFrom, point));
    this.hooks.changed();
  }

  /** A button came up; the primary one after a press without a drag is a click (a link opens). */
  release(primary: boolean): void {
    const from = this.dragFrom;
    this.dragFrom = null;
    if (!from || !primary || this.dragged) return;
    const link = this.model.linkAt(from);
    if (link) this.hooks.openLink?.(link.url);
  }

  /** Selects the word at `point`. */
  doubleClick(point: TextPoint | null): void {
    const text = point && this.model.lineText(point.line);
    if (!point || !text) return;
    const word = wordAt(text, point.offset);
    this.model.select({ from: { line: point.line, offset: word.start }, to: { line: point.line, offset: word.end } });
    this.hooks.changed();
  }

  /** Whether the pointer over `point` is over a web address. */
  overLink(point: TextPoint | null): boolean {
    return !!point && !!this.model.linkAt(point);
  }

  /** A wheel turn: a few rows per notch, up for a negative delta. */
  wheel(deltaY: number): void {
    const rows = Math.max(1, Math.round(Math.abs(deltaY) / 40)) * WHEEL_ROWS;
    this.model.scrollRows(deltaY < 0 ? -rows : rows);
    this.hooks.changed();
  }

  clearSelection(): void {
    if (!this.model.selected) return;
    this.model.select(null);
    this.hooks.changed();
  }

  /** A key while the view has the focus; true when the view took it (its default is then prevented). */
  key(key: string, modifiers: Modifiers): boolean {
    if ((modifiers.ctrlKey || modifiers.metaKey) && (key === "c" || key === "C" || key === "Insert")) return this.hooks.copy();
    if (modifiers.altKey || modifiers.ctrlKey || modifiers.metaKey) return false;
    const lines = this.model.lines;
    const last = lines.end - 1;
    let line = this.model.review;
    switch (key) {
      case "ArrowUp":
        line = line === null ? last : Math.max(lines.first, line - 1);
        break;
      case "ArrowDown":
        line = line === null ? last : Math.min(last, line + 1);
        break;
      case "Home":
        line = lines.first;
        break;
      case "End":
        line = null;
        this.model.follow();
        this.hooks.announce(this.model.lineText(last) ?? "");
        break;
      case "PageUp":
      case "PageDown":
        this.model.scroll(key === "PageUp" ? "pageUp" : "pageDown");
        this.hooks.changed();
        return true;
      case "Escape":
        line = null;
        this.model.follow();
        this.clearSelection();
        break;
      default:
        return false;
    }
    this.model.review = line;
    if (line !== null && last >= lines.first) {
      this.model.reveal(line);
      this.hooks.announce(this.model.lineText(line) ?? "");
    }
    this.hooks.changed();
    return true;
  }
}

/**
 * Feeds the view's mouse, wheel and key events to `input`; `pointAt` finds the text under the
 * pointer. The window outlives a view (a chat tab's view is made anew): its listeners end with
 * `signal`.
 */
export function bindTerminalInput(
  element: HTMLElement,
  canvas: HTMLCanvasElement,
  input: TerminalInput,
  pointAt: (event: MouseEvent) => TextPoint | null,
  signal: AbortSignal,
): void {
  element.addEventListener(
    "wheel",
    (event) => {
      event.preventDefault();
      input.wheel(event.deltaY);
    },
    { passive: false },
  );
  canvas.addEventListener("mousedown", (event) => {
    if (event.button === 0) input.press(pointAt(event));
  });
  window.addEventListener(
    "mousemove",
    (event) => {
      if (!input.dragging || (event.buttons & 1) === 0) {
        if (event.target === canvas) canvas.classList.toggle("over-link", input.overLink(pointAt(event)));
        return;
      }
      input.drag(pointAt(event));
    },
    { signal },
  );
  window.addEventListener("mouseup", (event) => input.release(event.button === 0), { signal });
  canvas.addEventListener("dblclick", (event) => input.doubleClick(pointAt(event)));
  element.addEventListener("keydown", (event) => {
    if (input.key(event.key, event)) event.preventDefault();
  });
}

/** The text point under a screen cell, as the model last laid the screen out. */
export function pointOfCell(model: TerminalModel, cell: Cell | null): TextPoint | null {
  return cell ? model.pointAt(cell.row, cell.col) : null;
}

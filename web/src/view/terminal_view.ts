// A terminal view over a canvas with its own scrollback: the game view of the main window, and
// of any other window that shows lines of game text (the chat). The model holds what it shows,
// the renderer paints it from the glyph service's bitmaps, the input controller takes the mouse
// and the keys; this puts the three together behind one object.

import type { FontMetrics, GlyphSource } from "./glyphs";
import { DEFAULT_PALETTE, type Palette } from "./paint";
import type { Scrollback } from "./scrollback";
import type { Match } from "./search";
import type { StyledLine } from "./styled_line";
import type { StyleTable } from "./styles";
import { bindTerminalInput, pointOfCell, TerminalInput } from "./terminal_input";
import { TerminalModel } from "./terminal_model";
import { TerminalRenderer, type PaintStats } from "./terminal_renderer";
import { TextMirror } from "./text_mirror";
import type { ScrollAction } from "./viewport";

export type { PaintStats } from "./terminal_renderer";

export interface TerminalOptions {
  glyphs: GlyphSource;
  family: string;
  sizePx: number;
  scrollbackLines: number;
  /** The accessible name of the text (the screen reader's name for the log). */
  label: string;
  palette?: Palette;
  /** Called for a click on a web address in the text. */
  openLink?: (url: string) => void;
  /** Readies glyphs and painting in idle time after each font is set (a view that floods). */
  warmUp?: boolean;
}

export class TerminalView {
  readonly element: HTMLElement;
  readonly canvas: HTMLCanvasElement;
  private readonly model: TerminalModel;
  private readonly renderer: TerminalRenderer;
  private readonly input: TerminalInput;
  private readonly mirror: TextMirror;
  private resizeObserver: ResizeObserver | null = null;
  private readonly listening = new AbortController();

  constructor(host: HTMLElement, options: TerminalOptions) {
    this.element = host;
    this.model = new TerminalModel(options.scrollbackLines);
    host.classList.add("terminal");
    this.renderer = new TerminalRenderer(host, this.model, options.glyphs, options.palette ?? DEFAULT_PALETTE, options.warmUp ?? false);
    this.canvas = this.renderer.canvas;
    this.mirror = new TextMirror(host, options.label);
    this.input = new TerminalInput(this.model, {
      changed: () => this.renderer.changed(),
      announce: (text) => this.mirror.announce(text),
      copy: () => this.copy(),
      openLink: options.openLink,
    });
    this.resizeObserver = new ResizeObserver(() => this.renderer.layout(true));
    this.resizeObserver.observe(host);
    bindTerminalInput(
      host,
      this.canvas,
      this.input,
      (event) => pointOfCell(this.model, this.renderer.cellAt(event.clientX, event.clientY)),
      this.listening.signal,
    );
    void this.renderer.setFont(options.family, options.sizePx);
  }

  get lines(): Scrollback {
    return this.model.lines;
  }

  get styles(): StyleTable {
    return this.model.styles;
  }

  get stats(): PaintStats {
    return this.renderer.stats;
  }

  // ---- Lines ----

  /** Appends a completed line to the scrollback; it is painted with the next frame. */
  push(line: StyledLine): void {
    this.model.push(line);
    this.renderer.stats.linesAdded += 1;
    this.mirror.add(line.text);
    this.renderer.changed(false);
  }

  /** The line still being written (a prompt), shown after the last line; null or empty for none. */
  setOpen(line: StyledLine | null): void {
    if (this.model.setOpen(line)) this.renderer.changed(false);
  }

  /** Clears the visible screen; the scrollback keeps every line. */
  clearScreen(): void {
    this.model.clearScreen();
    this.renderer.changed();
  }

  setCapacity(lines: number): void {
    this.model.lines.setCapacity(lines);
    this.renderer.changed();
  }

  /** Applies settings; only what changed is redone (a new font clears the atlas). */
  configure(settings: { family: string; sizePx: number; scrollbackLines: number; shownColour?: (rgb: number) => number }): void {
    const renderer = this.renderer;
    if (settings.family !== renderer.fontFamily || settings.sizePx !== renderer.fontSize) void this.setFont(settings.family, settings.sizePx);
    if (settings.scrollbackLines !== this.model.lines.capacity) this.setCapacity(settings.scrollbackLines);
    if (settings.shownColour !== undefined) {
      renderer.shownColour = settings.shownColour;
      renderer.repaint();
    }
  }

  setFont(family: string, sizePx: number): Promise<void> {
    return this.renderer.setFont(family, sizePx);
  }

  /** The CSS font of the view's text, for controls that should look the same (the input line). */
  get fontMetrics(): FontMetrics | null {
    return this.renderer.fontMetrics;
  }

  // ---- Scrolling ----

  scroll(action: ScrollAction): void {
    this.model.scroll(action);
    this.renderer.changed();
  }

  get following(): boolean {
    return this.model.following;
  }

  // ---- Search ----

  /**
   * Finds the next match of `query` in the direction given and shows it; null when none. `exact`
   * compares case and accents too.
   */
  find(query: string, direction: "older" | "newer", exact = false): Match | null {
    const match = this.model.find(query, direction, exact);
    this.renderer.changed();
    return match;
  }

  /** Stops highlighting matches. */
  endSearch(): void {
    this.model.endSearch();
    this.renderer.changed();
  }

  /** The texts of the newest `count` lines, newest last. */
  recentTexts(count: number): string[] {
    return this.model.recentTexts(count);
  }

  /** The text of the line a search found (for announcing it). */
  lineText(line: number): string | undefined {
    return this.model.lineText(line);
  }

  // ---- Selection ----

  get selectedText(): string {
    return this.model.selectedText;
  }

  clearSelection(): void {
    this.input.clearSelection();
  }

  /** Copies the selection as plain text; false when nothing is selected. */
  copy(): boolean {
    const text = this.selectedText;
    if (text === "") return false;
    copyText(text);
    return true;
  }

  destroy(): void {
    this.listening.abort();
    this.resizeObserver?.disconnect();
    this.element.replaceChildren();
  }
}

/** Puts plain text on the clipboard through a copy event, which works without a secure origin. */
export function copyText(text: string): void {
  const onCopy = (event: ClipboardEvent) => {
    event.clipboardData?.setData("text/plain", text);
    event.preventDefault();
  };
  document.addEventListener("copy", onCopy);
  try {
    // eslint-disable-next-line @typescript-eslint/no-deprecated -- the copy event is the copy that works without a secure origin
    if (!document.execCommand("copy")) void navigator.clipboard?.writeText(text).catch(() => {});
  } finally {
    document.removeEventListener("copy", onCopy);
  }
}

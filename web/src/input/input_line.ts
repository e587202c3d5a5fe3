// The command line under the game view: history, the command separator, multi-line paste, and
// the keys that scroll the view while the focus stays here.

import { splitCommands } from "../automation/patterns";
import { pastedLines, viewKeyFor, type ViewKey } from "./commands";
import { Completer, tabCompletes } from "./completion";
import { InputHistory } from "./history";

/** Turns a typed line into the commands to send (splitting it and expanding aliases). */
export type Expander = (line: string) => string[];
export type SubmitListener = (lines: string[]) => void;

export interface InputLineOptions {
  /** Read on every submit, so that a changed setting applies to the next line. */
  separator: () => string;
  history?: InputHistory;
  /** Called after every recorded line, to keep the history across restarts. */
  onHistoryChange?: (entries: string[]) => void;
  /** While this answers false, Enter keeps the line in the input and calls `onRefused`. */
  canSend?: () => boolean;
  onRefused?: () => void;
  /** The last `count` lines of game text, newest last, from which Tab completes words. */
  recentText?: (count: number) => readonly string[];
}

export class InputLine {
  readonly history: InputHistory;
  private readonly submitListeners: SubmitListener[] = [];
  private readonly viewKeyListeners: ((key: ViewKey) => void)[] = [];
  private expander: Expander | null = null;
  private readonly completer: Completer | null;

  constructor(
    readonly element: HTMLInputElement,
    private readonly options: InputLineOptions,
  ) {
    this.history = options.history ?? new InputHistory();
    this.completer = options.recentText ? new Completer(options.recentText) : null;
    element.addEventListener("keydown", (event) => this.onKeyDown(event));
    element.addEventListener("paste", (event) => this.onPaste(event));
  }

  /** Listens for the commands of each Enter or pasted line, after splitting and expansion. */
  onSubmit(listener: SubmitListener): () => void {
    this.submitListeners.push(listener);
    return () => this.submitListeners.splice(this.submitListeners.indexOf(listener) >>> 0, 1);
  }

  /** Keys meant for the game view (PageUp and the like) pressed here. */
  onViewKey(listener: (key: ViewKey) => void): void {
    this.viewKeyListeners.push(listener);
  }

  setExpander(expander: Expander | null): void {
    this.expander = expander;
  }

  get masked(): boolean {
    return this.element.type === "password";
  }

  setMasked(masked: boolean): void {
    this.element.type = masked ? "password" : "text";
    this.element.classList.toggle("masked", masked);
  }

  focus(): void {
    this.element.focus();
  }

  /** Sends `text` as if typed and entered. */
  submit(text: string): void {
    this.emit(this.commandsOf(text, true));
  }

  private commandsOf(text: string, record: boolean): string[] {
    // A password is sent as typed: never split, expanded or kept.
    if (this.masked) return [text];
    if (record) {
      this.history.record(text);
      this.options.onHistoryChange?.(this.history.list());
    }
    return this.expander ? this.expander(text) : splitCommands(text, this.options.separator());
  }

  private emit(lines: string[]): void {
    for (const listener of [...this.submitListeners]) listener(lines);
  }

  private onKeyDown(event: KeyboardEvent): void {
    if (event.isComposing) return;
    const viewKey = viewKeyFor(event, this.element.value === "");
    if (viewKey) {
      event.preventDefault();
      for (const listener of this.viewKeyListeners) listener(viewKey);
      return;
    }
    switch (event.key) {
      case "Enter": {
        event.preventDefault();
        if (this.options.canSend && !this.options.canSend()) {
          this.options.onRefused?.();
          break;
        }
        const text = this.element.value;
        this.element.value = "";
        this.submit(text);
        break;
      }
      case "Tab": {
        // Tab after a word completes it and the focus stays here; Tab on an empty line and
        // Shift+Tab move the focus on as everywhere else.
        if (event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
        const input = this.element;
        if (!tabCompletes(input.value, input.selectionStart ?? input.value.length)) return;
        event.preventDefault();
        if (this.masked || input.selectionStart !== input.selectionEnd) return;
        const completed = this.completer?.next(input.value, input.selectionStart ?? input.value.length);
        if (completed) {
          input.value = completed.value;
          input.setSelectionRange(completed.cursor, completed.cursor);
        }
        break;
      }
      case "ArrowUp":
      case "ArrowDown": {
        if (this.masked || event.shiftKey || event.ctrlKey || event.altKey) return;
        event.preventDefault();
        const entry = event.key === "ArrowUp" ? this.history.up(this.element.value) : this.history.down();
        if (entry !== null) {
          this.element.value = entry;
          this.element.setSelectionRange(entry.length, entry.length);
        }
        break;
      }
      default:
        break;
    }
  }

  /** A paste of several lines sends each line as its own command line. */
  private onPaste(event: ClipboardEvent): void {
    const pasted = event.clipboardData?.getData("text/plain") ?? "";
    // Not connected: the input line takes the paste as it always does, so nothing is lost.
    if (!/[\r\n]/.test(pasted) || (this.options.canSend && !this.options.canSend())) return;
    event.preventDefault();
    const input = this.element;
    const before = input.value.slice(0, input.selectionStart ?? input.value.length);
    const after = input.value.slice(input.selectionEnd ?? input.value.length);
    const lines = pastedLines(before + pasted + after);
    input.value = "";
    this.emit(lines.flatMap((line) => this.commandsOf(line, true)));
  }
}

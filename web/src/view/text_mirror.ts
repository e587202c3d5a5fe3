// The view's text for screen readers: a polite live region holding the newest lines, updated at
// most a few times a second however fast lines come, and an assertive one for lines read out on
// request (reading the scrollback from the keyboard).

export class TextMirror {
  readonly log: HTMLElement;
  readonly reader: HTMLElement;
  private queued: string[] = [];
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    host: HTMLElement,
    label: string,
    private readonly keep = 200,
    private readonly interval = 300,
  ) {
    this.log = document.createElement("div");
    this.log.className = "sr-only terminal-text";
    this.log.setAttribute("role", "log");
    this.log.setAttribute("aria-live", "polite");
    this.log.setAttribute("aria-label", label);
    this.reader = document.createElement("div");
    this.reader.className = "sr-only";
    this.reader.setAttribute("aria-live", "assertive");
    this.reader.setAttribute("aria-atomic", "true");
    host.append(this.log, this.reader);
  }

  add(text: string): void {
    this.queued.push(text);
    // In a flood only the newest lines are worth reading out.
    if (this.queued.length > this.keep * 2) this.queued.splice(0, this.queued.length - this.keep);
    this.timer ??= setTimeout(() => this.flush(), this.interval);
  }

  /** Reads one line out at once (the line the keyboard moved to). */
  announce(text: string): void {
    this.reader.textContent = text === "" ? " " : text;
  }

  flush(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    const lines = this.queued.slice(-this.keep);
    this.queued = [];
    if (lines.length === 0) return;
    const fragment = document.createDocumentFragment();
    for (const text of lines) {
      const div = document.createElement("div");
      div.textContent = text;
      fragment.append(div);
    }
    this.log.append(fragment);
    while (this.log.childElementCount > this.keep) this.log.firstElementChild?.remove();
  }
}

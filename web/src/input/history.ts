// The input line's history: Up walks back through sent lines, Down forward to the draft.

export class InputHistory {
  private entries: string[] = [];
  private index = 0;
  private draft = "";

  constructor(
    private readonly limit = 500,
    saved: readonly string[] = [],
  ) {
    this.entries = saved.filter((entry) => typeof entry === "string" && entry !== "").slice(-limit);
    this.index = this.entries.length;
  }

  /** Records a sent line (empty lines and repeats of the last one are not kept). */
  record(line: string): void {
    if (line !== "" && this.entries[this.entries.length - 1] !== line) {
      this.entries.push(line);
      if (this.entries.length > this.limit) this.entries.shift();
    }
    this.index = this.entries.length;
    this.draft = "";
  }

  /** The entries, oldest first. */
  list(): string[] {
    return [...this.entries];
  }

  /** The older entry, or null at the oldest; `current` is kept as the draft on the first step. */
  up(current: string): string | null {
    if (this.index === 0) return null;
    if (this.index === this.entries.length) this.draft = current;
    this.index -= 1;
    return this.entries[this.index];
  }

  /** The newer entry, the draft after the newest, or null when already at the draft. */
  down(): string | null {
    if (this.index >= this.entries.length) return null;
    this.index += 1;
    return this.index === this.entries.length ? this.draft : this.entries[this.index];
  }
}

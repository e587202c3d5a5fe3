// A connection's messages as they arrived, waiting as text to be read one at a time. Past a
// limit of unread text the sender is asked to hold the rest back until half of it has been read.

/** The end of the channel, after every message. */
export const END = null;

export class Inbox {
  private readonly items: (string | typeof END)[] = [];
  private read = 0;
  private unreadChars = 0;
  private resume: (() => void)[] = [];

  constructor(private readonly limit: number) {}

  get waiting(): boolean {
    return this.read < this.items.length;
  }

  /** Text not read yet, in UTF-16 code units. */
  get unread(): number {
    return this.unreadChars;
  }

  /** Adds a message; the promise, when there is one, settles once the sender may go on. */
  push(item: string | typeof END): Promise<void> | undefined {
    this.items.push(item);
    this.unreadChars += item?.length ?? 0;
    return this.unreadChars > this.limit ? new Promise<void>((go) => this.resume.push(go)) : undefined;
  }

  /** The oldest unread message; undefined when none waits. */
  take(): string | typeof END | undefined {
    if (!this.waiting) return undefined;
    const item = this.items[this.read];
    this.items[this.read++] = "";
    if (this.read === this.items.length) this.items.length = this.read = 0;
    this.unreadChars -= item?.length ?? 0;
    if (this.resume.length > 0 && this.unreadChars <= this.limit / 2) {
      for (const go of this.resume) go();
      this.resume = [];
    }
    return item;
  }
}

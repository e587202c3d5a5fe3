// The status line: the connection's state, and over it the latest message of the page (a
// problem, or the success of something the player did). A problem stays until something succeeds
// (a later success message, a connection coming up) or the player mends what it was about.

/** "refused": the connect call itself was answered with an error, so no connection began. */
export type ConnectionState = "idle" | "connecting" | "connected" | "disconnected" | "refused";

/**
 * A native error text in plain words: "Connection refused (os error 111)" reads "connection
 * refused". Texts of the page's own stay as they are.
 */
export function plainError(text: string): string {
  const words = text.replace(/\s*\(os error \d+\)\s*$/, "").trim();
  if (words === "") return "unknown error";
  // "Connection refused" but not "DNS ..." or "UTF-8 ...".
  return /^[A-Z][a-z]/.test(words) ? words[0].toLowerCase() + words.slice(1) : words;
}

/** `reached`: the connection came up before it ended. */
export function statusText(state: ConnectionState, target: string, reason: string | null = null, reached = true): string {
  switch (state) {
    case "idle":
      return "not connected";
    case "connecting":
      return `connecting to ${target}…`;
    case "connected":
      return `connected to ${target}`;
    case "disconnected":
      if (!reached) return `could not connect to ${target}: ${reason === null ? "the connection closed" : plainError(reason)}`;
      return reason === null ? `disconnected from ${target}` : `disconnected from ${target}: ${plainError(reason)}`;
    case "refused":
      return `could not connect to ${target}: ${reason === null ? "refused" : plainError(reason)}`;
  }
}

export interface StatusShown {
  text: string;
  problem: boolean;
}

/** What the status line shows; `paint` is told each change. */
export class StatusLine {
  private state: StatusShown = { text: "not connected", problem: false };
  private note: (StatusShown & { topic: string | null }) | null = null;

  constructor(private readonly paint: (shown: StatusShown) => void) {}

  get shown(): StatusShown {
    const { text, problem } = this.note ?? this.state;
    return { text, problem };
  }

  /** The connection's state; one coming up answers every problem before it. */
  connection(text: string, problem: boolean, success = false): void {
    this.state = { text, problem };
    if (success || problem) this.note = null;
    this.paint(this.shown);
  }

  /** A message of the page; `topic` lets the problem be cleared when its cause is mended. */
  message(text: string, problem: boolean, topic: string | null = null): void {
    this.note = { text, problem, topic };
    this.paint(this.shown);
  }

  /** The cause of a problem about `topic` is gone (a field mended, the same action succeeded). */
  clear(topic: string): void {
    if (this.note?.topic !== topic) return;
    this.note = null;
    this.paint(this.shown);
  }
}

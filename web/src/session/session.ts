// One connection's life on the page: the connect call and the channel its messages come by, the
// inbox they wait in until the view reads them, the events handed on, the disconnect and the
// errors. One connection at a time; messages of an earlier one are dropped.

import { errorText, type QuorathBridge } from "../bridge";
import { EventScanner, type MessageCursor } from "../event_scan";
import { END, Inbox } from "../inbox";
import { asConnectionEvent, type ConnectionEvent, type RoutedEvent } from "../events";
import { statusText, type ConnectionState } from "../status";

/**
 * Message text the page takes ahead of what it has shown (about four of a flood's messages): taking
 * in more at once kept a fresh page's frames waiting while it copied them.
 */
export const INBOX_CHARS = 1_000_000;
/** Events read from a message in one step of a slice. */
export const PART_EVENTS = 1024;

/** Where the reader takes the waiting messages from, one piece at a time. */
export interface MessageSource {
  readonly waiting: boolean;
  next(): void;
}

export interface ConnectionStatus {
  state: ConnectionState;
  /** The status line's text for it. */
  text: string;
  problem: boolean;
  /** Connecting or connected. */
  active: boolean;
}

export interface SessionHooks {
  /** Reads the messages when it has shown the ones before: `wake` says that one has arrived. */
  reader: { setSource(source: MessageSource): void; wake(): void };
  /** A connection to this world, as this character, begins. */
  began(worldId: string, username: string | null): void;
  status(status: ConnectionStatus): void;
  /** One "events" message, or a part of one. */
  events(events: RoutedEvent[]): void;
  /** The server or the network ended the connection; the status follows. */
  ended(): void;
  /** The client's own line about the end, after the game text. */
  notice(text: string): void;
}

interface Connection {
  id: number | null;
  target: string;
  state: ConnectionState;
  /** The connection came up at some point. */
  reached: boolean;
}

/** A message's text parsed whole; null for one that is not JSON or of an unknown shape (dropped). */
function parseMessage(text: string): ConnectionEvent | null {
  try {
    return asConnectionEvent(JSON.parse(text));
  } catch {
    return null;
  }
}

export class Session {
  private connection: Connection | null = null;

  constructor(
    private readonly bridge: QuorathBridge,
    private readonly hooks: SessionHooks,
  ) {}

  /** The open connection's id; null before the connect call answers and after the end. */
  get id(): number | null {
    return this.connection?.id ?? null;
  }

  get connected(): boolean {
    return this.connection?.state === "connected" && this.connection.id !== null;
  }

  connect(host: string, port: number, config: object, worldId: string, username: string | null): Promise<number> {
    const earlier = this.connection;
    if (earlier && (earlier.state === "connecting" || earlier.state === "connected")) return Promise.reject("already connected");
    const own: Connection = { id: null, target: `${host}:${port}`, state: "idle", reached: false };
    this.connection = own;
    this.hooks.began(worldId, username);
    this.setState(own, "connecting");
    const { reader } = this.hooks;
    // Messages wait as text and are read one at a time when the view has shown the ones before,
    // so that a flood is parsed a frame's worth at a time, not all in the task that delivered it.
    // A flood's message holds a few thousand events: it is read a part at a time, so that reading
    // one never takes a slice far past its budget.
    const inbox = new Inbox(INBOX_CHARS);
    const scanner = new EventScanner();
    let reading: { cursor: MessageCursor; taken: number } | null = null;
    reader.setSource({
      get waiting() {
        return reading !== null || inbox.waiting;
      },
      next: () => {
        if (!reading) {
          const text = inbox.take();
          if (text === undefined) return;
          if (text === END) {
            if (this.connection === own && own.state !== "disconnected" && own.state !== "refused") this.setState(own, "disconnected");
            return;
          }
          const cursor = scanner.begin(text);
          if (!cursor) {
            const event = parseMessage(text);
            if (event) this.onConnectionEvent(own, event);
            return;
          }
          reading = { cursor, taken: 0 };
        }
        const current = reading;
        let events = scanner.part(current.cursor, PART_EVENTS);
        if (events === null) {
          // The rest is not laid out as expected: the whole text parsed, less the events already read.
          const event = parseMessage(current.cursor.text);
          events = event?.kind === "events" ? event.events.slice(current.taken) : [];
          current.cursor.done = true;
        }
        current.taken += events.length;
        if (current.cursor.done) reading = null;
        this.onConnectionEvent(own, { kind: "events", events });
      },
    });
    const onEvent = this.bridge.channel(
      (message) => {
        if (typeof message !== "string") return;
        reader.wake();
        return inbox.push(message);
      },
      () => {
        reader.wake();
        void inbox.push(END);
      },
      { text: true },
    );
    return this.bridge
      .invoke("connect", { host, port, config, worldId, username, onEvent })
      .then((id) => {
        if (typeof id !== "number") throw "the connection has no id";
        own.id = id;
        return id;
      })
      .catch((error: unknown) => {
        if (this.connection === own) this.setState(own, "refused", errorText(error));
        throw error;
      });
  }

  /** Asks the native side to close the open connection; its end comes by the channel. */
  disconnect(): void {
    const id = this.id;
    if (id !== null) void this.bridge.invoke("disconnect", { id }).catch(() => {});
  }

  private setState(own: Connection, next: ConnectionState, reason: string | null = null): void {
    own.state = next;
    if (next === "connected") own.reached = true;
    const text = statusText(next, own.target, reason, own.reached);
    const problem = next === "refused" || (next === "disconnected" && (reason !== null || !own.reached));
    this.hooks.status({ state: next, text, problem, active: next === "connecting" || next === "connected" });
  }

  private onConnectionEvent(own: Connection, message: ConnectionEvent): void {
    if (this.connection !== own) return;
    switch (message.kind) {
      case "connecting":
      case "connected":
        this.setState(own, message.kind);
        break;
      case "events":
        this.hooks.events(message.events);
        break;
      case "disconnected":
        own.id = null;
        this.hooks.ended();
        this.setState(own, "disconnected", message.reason);
        this.hooks.notice(statusText("disconnected", own.target, message.reason, own.reached));
        break;
    }
  }
}

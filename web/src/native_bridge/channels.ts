// Channels for native messages. Each message carries a per-channel sequence number; messages are
// handed to the page in that order, whatever order they arrive in.

export type MessageListener = (message: unknown) => unknown;

export interface ChannelOptions {
  /** Each message comes as its JSON text, for the page to parse when it suits it. */
  text?: boolean;
}

interface Channel {
  onMessage: MessageListener;
  onEnd: (() => void) | undefined;
  text: boolean;
  next: number;
  pending: Map<number, string | undefined>;
  ended: boolean;
}

/**
 * A batch's head: [channel, sequence, length] for a message, whose JSON text is the next `length`
 * characters of the batch's texts, or [channel] for the channel's end.
 */
export type DeliveryHead = readonly [number] | readonly [number, number, number];

function isThenable(value: unknown): value is PromiseLike<unknown> {
  return (typeof value === "object" || typeof value === "function") && value !== null && typeof (value as { then?: unknown }).then === "function";
}

export class ChannelTable {
  private readonly channels = new Map<number, Channel>();
  private nextChannel = 1;

  /** Registers a channel; the text answered is the command argument that names it. */
  open(onMessage: unknown, onEnd?: unknown, options?: ChannelOptions): string {
    if (typeof onMessage !== "function") throw new TypeError("channel needs a message function");
    const id = this.nextChannel++;
    this.channels.set(id, {
      onMessage: onMessage as MessageListener,
      onEnd: onEnd ? (onEnd as () => void) : undefined,
      text: !!(options && options.text),
      next: 0,
      pending: new Map(),
      ended: false,
    });
    return "channel:" + String(id);
  }

  /** How many channels are open. */
  get size(): number {
    return this.channels.size;
  }

  /**
   * Hands a batch to its channels. A promise that a listener returns holds the next batch back:
   * the answer is then a promise that settles, with null, once all of them have.
   */
  deliver(heads: readonly DeliveryHead[], texts: string): Promise<null> | null {
    let at = 0;
    const waits: PromiseLike<unknown>[] = [];
    for (const head of heads) {
      const text = head.length === 1 ? undefined : texts.slice(at, (at += head[2]));
      const entry = this.channels.get(head[0]);
      if (entry) this.deliverOne(entry, head[0], head, text, waits);
    }
    if (waits.length > 0)
      return Promise.all(waits).then(
        () => null,
        () => null,
      );
    return null;
  }

  private deliverOne(entry: Channel, id: number, head: DeliveryHead, text: string | undefined, waits: PromiseLike<unknown>[]): void {
    if (head.length === 1) entry.ended = true;
    else entry.pending.set(head[1], text);
    while (entry.pending.has(entry.next)) {
      const message = entry.pending.get(entry.next);
      entry.pending.delete(entry.next);
      entry.next += 1;
      try {
        const result = entry.onMessage(entry.text ? message : JSON.parse(message as string));
        if (isThenable(result)) waits.push(result);
      } catch (error) {
        console.error(error);
      }
    }
    if (entry.ended && entry.pending.size === 0) {
      this.channels.delete(id);
      if (entry.onEnd) {
        try {
          entry.onEnd();
        } catch (error) {
          console.error(error);
        }
      }
    }
  }
}

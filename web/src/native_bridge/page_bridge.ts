// `window.quorath`, the page's end of the bridge. Arguments are turned into JSON text here,
// because WebKit drops a message holding anything it cannot copy (a function, say) and its
// promise would never settle. Answers come back as JSON text: {"ok": value}, {"err": "text"} or
// {"bytes": [byte values]}.
import { ChannelTable, type ChannelOptions, type DeliveryHead, type MessageListener } from "./channels";
import { fromByteList, toByteList } from "./raw_bytes";

/** The script message handler the shell registers; its reply is the answer's JSON text. */
export interface MessageHandler {
  postMessage(text: string): Promise<unknown>;
}

/** What the shell's script finds in the page's global object. */
export interface BridgeHost {
  quorath?: unknown;
  webkit?: { messageHandlers?: { quorath?: MessageHandler } };
}

type MessageKind = "invoke" | "shell";

interface Envelope {
  kind: MessageKind;
  cmd: string;
  bytes?: number[];
  args?: string;
}

interface Answer {
  ok?: unknown;
  err?: unknown;
  bytes?: number[];
}

function has(answer: Answer, key: keyof Answer): boolean {
  return Object.prototype.hasOwnProperty.call(answer, key);
}

function reason(error: unknown): string {
  const message = error && (error as { message?: unknown }).message;
  return String(message ? message : error);
}

/** Posts one call; rejects with the error text of an {"err"} answer. */
export function post(handler: MessageHandler, kind: MessageKind, cmd: unknown, args: unknown): Promise<Answer> {
  const message: Envelope = { kind, cmd: String(cmd) };
  try {
    if (args instanceof Uint8Array || args instanceof ArrayBuffer) message.bytes = toByteList(new Uint8Array(args));
    else message.args = JSON.stringify(args === undefined ? {} : args);
  } catch (error) {
    return Promise.reject(reason(error));
  }
  // JSON.stringify gives no text at all for a function or a symbol.
  if (message.args === undefined && message.bytes === undefined) message.args = "null";
  return handler.postMessage(JSON.stringify(message)).then((reply) => {
    const answer = JSON.parse(reply as string) as Answer;
    if (has(answer, "err")) throw answer.err;
    return answer;
  });
}

export interface PageBridge {
  invoke(cmd: unknown, args?: unknown): Promise<unknown>;
  invokeBytes(cmd: unknown, args?: unknown): Promise<Uint8Array>;
  channel(onMessage: MessageListener, onEnd?: () => void, options?: ChannelOptions): string;
  shell(op: unknown, args?: unknown): Promise<unknown>;
  readonly label: string;
  /** Native code delivers channel messages through this. */
  readonly __deliver: (heads: readonly DeliveryHead[], texts: string) => Promise<null> | null;
}

export function makeBridge(handler: MessageHandler, label: string): PageBridge {
  const channels = new ChannelTable();
  const bridge = {
    invoke(cmd: unknown, args?: unknown): Promise<unknown> {
      return post(handler, "invoke", cmd, args).then((answer) => (has(answer, "bytes") ? fromByteList(answer.bytes as number[]) : answer.ok));
    },
    invokeBytes(cmd: unknown, args?: unknown): Promise<Uint8Array> {
      return post(handler, "invoke", cmd, args).then((answer) => {
        if (has(answer, "bytes")) return fromByteList(answer.bytes as number[]);
        throw "the answer of " + (cmd as string) + " is not raw bytes";
      });
    },
    // Page code may pass anything: the channel table checks what it is given.
    channel(onMessage: MessageListener, onEnd?: () => void, options?: ChannelOptions): string {
      return channels.open(onMessage, onEnd, options);
    },
    shell(op: unknown, args?: unknown): Promise<unknown> {
      return post(handler, "shell", op, args).then((answer) => answer.ok);
    },
  };
  Object.defineProperty(bridge, "label", { value: label, enumerable: true });
  Object.defineProperty(bridge, "__deliver", {
    value: (heads: readonly DeliveryHead[], texts: string) => channels.deliver(heads, texts),
  });
  return Object.freeze(bridge) as PageBridge;
}

/**
 * Puts the bridge into `host` as `quorath`, fixed for the page's life. Nothing happens where
 * there is one already or where the shell's message handler is missing.
 */
export function installBridge(host: BridgeHost, label: string): void {
  if (host.quorath) return;
  const handler = host.webkit && host.webkit.messageHandlers && host.webkit.messageHandlers.quorath;
  if (!handler) return;
  Object.defineProperty(host, "quorath", { value: makeBridge(handler, label), enumerable: true });
}

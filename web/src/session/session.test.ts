import { describe, expect, it } from "vitest";
import type { QuorathBridge } from "../bridge";
import type { RoutedEvent } from "../events";
import { INBOX_CHARS, PART_EVENTS, Session, type ConnectionStatus, type MessageSource } from "./session";

interface Channel {
  id: string;
  onMessage: (message: unknown) => void | Promise<void>;
  onEnd?: () => void;
}

/** A bridge whose connect calls wait until the test answers them. */
class FakeBridge implements QuorathBridge {
  readonly calls: { cmd: string; args: Record<string, unknown> }[] = [];
  readonly channels: Channel[] = [];
  private answers: { resolve: (value: unknown) => void; reject: (error: unknown) => void }[] = [];

  invoke(cmd: string, args: object = {}): Promise<unknown> {
    this.calls.push({ cmd, args: args as Record<string, unknown> });
    if (cmd !== "connect") return Promise.resolve(null);
    return new Promise((resolve, reject) => this.answers.push({ resolve, reject }));
  }
  invokeBytes(): Promise<Uint8Array> {
    return Promise.reject("not here");
  }
  channel(onMessage: Channel["onMessage"], onEnd?: () => void): string {
    const id = `channel-${this.channels.length}`;
    this.channels.push({ id, onMessage, onEnd });
    return id;
  }
  shell(): Promise<unknown> {
    return Promise.reject("not here");
  }
  answer(value: unknown): void {
    this.answers.shift()?.resolve(value);
  }
  refuse(error: unknown): void {
    this.answers.shift()?.reject(error);
  }
  get last(): Channel {
    return this.channels[this.channels.length - 1];
  }
}

const brk = '{"sink":"main","t":"break"}';
const events = (...items: string[]) => `{"kind":"events","events":[${items.join(",")}]}`;
const disconnected = (reason: string | null) => JSON.stringify({ kind: "disconnected", reason });

function setUp() {
  const bridge = new FakeBridge();
  const seen: string[] = [];
  const statuses: ConnectionStatus[] = [];
  const handed: RoutedEvent[][] = [];
  // Earlier sources are kept: a reader may still be finishing one when the next connection begins.
  const sources: MessageSource[] = [];
  let wakes = 0;
  const session = new Session(bridge, {
    reader: {
      setSource: (next) => void sources.push(next),
      wake: () => void (wakes += 1),
    },
    began: (worldId, username) => seen.push(`began ${worldId} ${username}`),
    status: (status) => {
      statuses.push(status);
      seen.push(`status ${status.state}`);
    },
    events: (part) => {
      handed.push(part);
      seen.push(`events ${part.length}`);
    },
    ended: () => seen.push("ended"),
    notice: (text) => seen.push(`notice ${text}`),
  });
  /** What the view does: reads every waiting message. */
  const read = () => {
    for (const source of sources) while (source.waiting) source.next();
  };
  const deliver = (...messages: unknown[]) => {
    for (const message of messages) void bridge.last.onMessage(message);
    read();
  };
  return { bridge, session, seen, statuses, handed, read, deliver, wakes: () => wakes };
}

const connect = (session: Session) => session.connect("mud.example", 4000, { charset: "utf8" }, "w1", "ana");

describe("a connection's life", () => {
  it("connects with its channel, comes up, hands on events and ends with a notice", async () => {
    const { bridge, session, seen, statuses, deliver, wakes } = setUp();
    const answered = connect(session);
    expect(bridge.calls).toEqual([
      { cmd: "connect", args: { host: "mud.example", port: 4000, config: { charset: "utf8" }, worldId: "w1", username: "ana", onEvent: "channel-0" } },
    ]);
    bridge.answer(7);
    await expect(answered).resolves.toBe(7);
    expect(session.id).toBe(7);
    expect(session.connected).toBe(false);

    deliver('{"kind":"connected"}');
    expect(session.connected).toBe(true);
    deliver(events(brk, '{"sink":"main","t":"text","text":"oi","style":{}}'));
    deliver(disconnected("Connection reset by peer (os error 104)"));
    expect(wakes()).toBe(3);
    expect(session.id).toBeNull();
    expect(session.connected).toBe(false);
    expect(seen).toEqual([
      "began w1 ana",
      "status connecting",
      "status connected",
      "events 2",
      "ended",
      "status disconnected",
      "notice disconnected from mud.example:4000: connection reset by peer",
    ]);
    expect(statuses.map(({ text, problem, active }) => [text, problem, active])).toEqual([
      ["connecting to mud.example:4000…", false, true],
      ["connected to mud.example:4000", false, true],
      ["disconnected from mud.example:4000: connection reset by peer", true, false],
    ]);
  });

  it.each<{ name: string; messages: unknown[]; last: [string, boolean] }>([
    {
      name: "a channel that ends without a word, after the connection came up",
      messages: ['{"kind":"connected"}', null],
      last: ["disconnected from h:1", false],
    },
    { name: "a channel that ends before the connection came up", messages: [null], last: ["could not connect to h:1: the connection closed", true] },
    { name: "an end the server closed", messages: ['{"kind":"connected"}', disconnected(null), null], last: ["disconnected from h:1", false] },
  ])("$name", async ({ messages, last }) => {
    const { bridge, session, statuses, read } = setUp();
    const answered = session.connect("h", 1, {}, "w", null);
    bridge.answer(1);
    await answered;
    for (const message of messages) {
      if (message === null) bridge.last.onEnd?.();
      else void bridge.last.onMessage(message);
    }
    read();
    const { text, problem } = statuses[statuses.length - 1];
    expect([text, problem]).toEqual(last);
    expect(statuses.filter((status) => status.state === "disconnected")).toHaveLength(1);
  });

  it("a refused connect call shows why and rejects with the error", async () => {
    const { bridge, session, statuses } = setUp();
    const answered = connect(session);
    bridge.refuse("Connection refused (os error 111)");
    await expect(answered).rejects.toBe("Connection refused (os error 111)");
    expect(statuses[statuses.length - 1]).toEqual({
      state: "refused",
      text: "could not connect to mud.example:4000: connection refused",
      problem: true,
      active: false,
    });
    expect(session.id).toBeNull();
  });

  it("the channel's end after a refusal leaves the refusal shown", async () => {
    const { bridge, session, statuses, read } = setUp();
    const answered = connect(session);
    bridge.refuse("no route to host");
    await answered.catch(() => {});
    bridge.last.onEnd?.();
    read();
    expect(statuses.map((status) => status.state)).toEqual(["connecting", "refused"]);
  });

  it("a connect call answered without an id is refused", async () => {
    const { bridge, session, statuses } = setUp();
    const answered = connect(session);
    bridge.answer("seven");
    await expect(answered).rejects.toBe("the connection has no id");
    expect(statuses[statuses.length - 1].state).toBe("refused");
  });

  it("refuses a second connection while one is on, and starts one after it ended", async () => {
    const { bridge, session, deliver } = setUp();
    const first = connect(session);
    await expect(connect(session)).rejects.toBe("already connected");
    expect(bridge.calls).toHaveLength(1);
    bridge.answer(1);
    await first;
    deliver(disconnected(null));
    const second = connect(session);
    bridge.answer(2);
    await expect(second).resolves.toBe(2);
    expect(bridge.calls.map((call) => call.args.onEvent)).toEqual(["channel-0", "channel-1"]);
  });

  it("drops what the earlier connection still sends", async () => {
    const { bridge, session, seen, read } = setUp();
    const first = connect(session);
    bridge.refuse("no route");
    await first.catch(() => {});
    const old = bridge.last;
    const second = connect(session);
    bridge.answer(2);
    await second;
    seen.length = 0;
    void old.onMessage(events(brk));
    void old.onMessage(disconnected("late"));
    read();
    expect(seen).toEqual([]);
    expect(session.id).toBe(2);
  });

  it("a late answer to an earlier connect call leaves the next connection's status", async () => {
    const { bridge, session, statuses, deliver } = setUp();
    const first = connect(session);
    deliver(disconnected("timed out"));
    const second = session.connect("other", 23, {}, "w2", null);
    bridge.refuse("timed out");
    await first.catch(() => {});
    expect(statuses[statuses.length - 1].text).toBe("connecting to other:23…");
    bridge.answer(3);
    await expect(second).resolves.toBe(3);
  });

  it("disconnects the open connection only", async () => {
    const { bridge, session } = setUp();
    session.disconnect();
    const answered = connect(session);
    session.disconnect();
    bridge.answer(5);
    await answered;
    session.disconnect();
    expect(bridge.calls.slice(1)).toEqual([{ cmd: "disconnect", args: { id: 5 } }]);
  });
});

describe("reading the messages", () => {
  it("drops messages that are not JSON, of an unknown kind, or not text", async () => {
    const { bridge, session, seen, deliver } = setUp();
    const answered = connect(session);
    bridge.answer(1);
    await answered;
    seen.length = 0;
    deliver("{not json", '{"kind":"weather"}', '{"kind":"events","events":3}', { kind: "connected" });
    expect(seen).toEqual([]);
    deliver('{"kind": "connected"}');
    expect(seen).toEqual(["status connected"]);
  });

  it("hands a long message on in parts, and one it cannot lay out whole, less what was read", async () => {
    const { bridge, session, handed, deliver } = setUp();
    const answered = connect(session);
    bridge.answer(1);
    await answered;
    const items = Array.from({ length: PART_EVENTS + 3 }, () => brk);
    deliver(events(...items));
    // An item after the first part with white space before it: the rest comes from JSON.parse.
    const odd = events(...items.slice(0, PART_EVENTS), ` ${brk}`, brk);
    deliver(odd);
    expect(handed.map((part) => part.length)).toEqual([PART_EVENTS, 3, PART_EVENTS, 2]);
    expect(handed.slice(2).flat()).toEqual((JSON.parse(odd) as { events: RoutedEvent[] }).events);
  });

  it("holds the channel back past the inbox's limit until the view has read", async () => {
    const { bridge, session, read } = setUp();
    const answered = connect(session);
    bridge.answer(1);
    await answered;
    const big = events(`{"sink":"main","t":"text","text":"${"x".repeat(INBOX_CHARS / 2)}","style":{}}`);
    expect(bridge.last.onMessage(big)).toBeUndefined();
    const held = bridge.last.onMessage(big);
    expect(held).toBeInstanceOf(Promise);
    let resumed = false;
    void held?.then(() => (resumed = true));
    read();
    await held;
    expect(resumed).toBe(true);
  });
});

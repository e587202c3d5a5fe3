import { describe, expect, it, vi } from "vitest";
import { installBridge, makeBridge, type BridgeHost, type MessageHandler, type PageBridge } from "./page_bridge";

// A message handler that records what the page posts and answers each post with `reply`.
function fakeHandler(reply: string = '{"ok":null}'): { handler: MessageHandler; posted: string[] } {
  const posted: string[] = [];
  return {
    posted,
    handler: {
      postMessage(text: string) {
        posted.push(text);
        return Promise.resolve(reply);
      },
    },
  };
}

describe("the messages a call posts", () => {
  const cyclic: Record<string, unknown> = {};
  cyclic.self = cyclic;
  it.each<{ name: string; args: unknown; posted: string }>([
    { name: "no arguments are an empty object", args: undefined, posted: '{"kind":"invoke","cmd":"c","args":"{}"}' },
    { name: "arguments go as their JSON text", args: { worldId: "w", n: 2 }, posted: '{"kind":"invoke","cmd":"c","args":"{\\"worldId\\":\\"w\\",\\"n\\":2}"}' },
    { name: "null stays null", args: null, posted: '{"kind":"invoke","cmd":"c","args":"null"}' },
    { name: "what JSON cannot hold goes as null", args: () => 1, posted: '{"kind":"invoke","cmd":"c","args":"null"}' },
    { name: "a byte array goes as raw bytes", args: new Uint8Array([0, 1, 255]), posted: '{"kind":"invoke","cmd":"c","bytes":[0,1,255]}' },
    { name: "an array buffer goes as raw bytes", args: new Uint8Array([82, 73]).buffer, posted: '{"kind":"invoke","cmd":"c","bytes":[82,73]}' },
  ])("$name", async ({ args, posted }) => {
    const fake = fakeHandler();
    await makeBridge(fake.handler, "main").invoke("c", args);
    expect(fake.posted).toEqual([posted]);
  });

  it("names a shell operation as such, with its name as text", async () => {
    const fake = fakeHandler('{"ok":true}');
    await expect(makeBridge(fake.handler, "main").shell("window.close", { a: 1 })).resolves.toBe(true);
    expect(fake.posted).toEqual(['{"kind":"shell","cmd":"window.close","args":"{\\"a\\":1}"}']);
  });

  it.each<{ name: string; args: unknown; error: string }>([
    { name: "a value that refers to itself", args: cyclic, error: "JSON.stringify cannot serialize cyclic structures." },
    { name: "a big integer", args: { n: 1n }, error: "Do not know how to serialize a BigInt" },
  ])("refuses $name with the reason as text, posting nothing", async ({ args }) => {
    const fake = fakeHandler();
    const rejected = await makeBridge(fake.handler, "main")
      .invoke("c", args)
      .then(
        () => "resolved",
        (error: unknown) => error,
      );
    // The wording is the engine's own; what matters is a text, and nothing sent.
    expect(typeof rejected).toBe("string");
    expect(rejected).not.toBe("resolved");
    expect(fake.posted).toEqual([]);
  });
});

describe("the answers", () => {
  it.each<{ name: string; reply: string; invoke: unknown; invokeBytes: unknown }>([
    { name: "a JSON value", reply: '{"ok":[1,"a"]}', invoke: [1, "a"], invokeBytes: "the answer of c is not raw bytes" },
    { name: "null", reply: '{"ok":null}', invoke: null, invokeBytes: "the answer of c is not raw bytes" },
    { name: "an error text", reply: '{"err":"no such world"}', invoke: "no such world", invokeBytes: "no such world" },
    {
      name: "raw bytes",
      reply: '{"bytes":[82,73,70,70,0,255]}',
      invoke: new Uint8Array([82, 73, 70, 70, 0, 255]),
      invokeBytes: new Uint8Array([82, 73, 70, 70, 0, 255]),
    },
    { name: "no raw bytes", reply: '{"bytes":[]}', invoke: new Uint8Array(), invokeBytes: new Uint8Array() },
  ])("$name", async ({ reply, invoke, invokeBytes }) => {
    const bridge = makeBridge(fakeHandler(reply).handler, "main");
    const settle = (promise: Promise<unknown>) =>
      promise.then(
        (value) => value,
        (error: unknown) => error,
      );
    expect(await settle(bridge.invoke("c"))).toEqual(invoke);
    expect(await settle(bridge.invokeBytes("c"))).toEqual(invokeBytes);
  });

  it("rejects a shell operation's error with its text", async () => {
    const bridge = makeBridge(fakeHandler('{"err":"unknown operation"}').handler, "main");
    await expect(bridge.shell("x")).rejects.toBe("unknown operation");
  });

  it("carries every byte value both ways unchanged", async () => {
    const bytes = new Uint8Array(512).map((_, i) => (i * 7) % 256);
    let echoed: unknown = null;
    const handler: MessageHandler = {
      postMessage(text: string) {
        echoed = (JSON.parse(text) as { bytes: unknown }).bytes;
        return Promise.resolve(JSON.stringify({ bytes: echoed }));
      },
    };
    const answer = await makeBridge(handler, "main").invokeBytes("echo", bytes);
    expect(echoed).toEqual(Array.from(bytes));
    expect(answer).toBeInstanceOf(Uint8Array);
    expect(answer.findIndex((byte, i) => byte !== bytes[i])).toBe(-1);
    expect(answer.length).toBe(bytes.length);
  });
});

describe("channels", () => {
  function deliver(bridge: PageBridge, heads: number[][], texts: string) {
    return bridge.__deliver(heads as never, texts);
  }

  it("hands messages over in sequence order, whatever order they arrive in, then ends", () => {
    const bridge = makeBridge(fakeHandler().handler, "main");
    const got: unknown[] = [];
    const id = bridge.channel(
      (message) => got.push(message),
      () => got.push("end"),
    );
    expect(id).toBe("channel:1");
    expect(deliver(bridge, [[1, 1, 3]], '"b"')).toBeNull();
    expect(got).toEqual([]);
    expect(
      deliver(
        bridge,
        [
          [1, 2, 7],
          [1, 0, 3],
        ],
        '{"c":1}"a"',
      ),
    ).toBeNull();
    expect(got).toEqual(["a", "b", { c: 1 }]);
    expect(deliver(bridge, [[1]], "")).toBeNull();
    expect(got).toEqual(["a", "b", { c: 1 }, "end"]);
    // An ended channel is gone: it takes nothing more.
    void deliver(bridge, [[1, 3, 1]], "4");
    expect(got).toHaveLength(4);
  });

  it("ends once the messages before the end are in, whichever comes last", () => {
    const bridge = makeBridge(fakeHandler().handler, "main");
    const got: unknown[] = [];
    bridge.channel(
      (message) => got.push(message),
      () => got.push("end"),
    );
    void deliver(bridge, [[1, 1, 1], [1]], "2");
    expect(got).toEqual([]);
    void deliver(bridge, [[1, 0, 1]], "1");
    expect(got).toEqual([1, 2, "end"]);
  });

  it("keeps each channel's texts apart in one batch, and skips those of unknown channels", () => {
    const bridge = makeBridge(fakeHandler().handler, "main");
    const first: unknown[] = [];
    const second: unknown[] = [];
    bridge.channel((message) => first.push(message));
    bridge.channel((message) => second.push(message), undefined, { text: true });
    void deliver(
      bridge,
      [
        [2, 0, 4],
        [9, 0, 3],
        [1, 0, 2],
        [2, 1, 2],
      ],
      '"xy"[1][]{}',
    );
    expect(first).toEqual([[]]);
    expect(second).toEqual(['"xy"', "{}"]);
  });

  it("holds the batch's answer until the promises its listeners returned settle, rejected or not", async () => {
    const bridge = makeBridge(fakeHandler().handler, "main");
    let release: () => void = () => {};
    bridge.channel(() => new Promise<void>((resolve) => (release = resolve)));
    bridge.channel(() => Promise.reject(new Error("listener failed")));
    const held = deliver(
      bridge,
      [
        [1, 0, 1],
        [2, 0, 1],
      ],
      "12",
    );
    expect(held).toBeInstanceOf(Promise);
    let settled = false;
    void held?.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    release();
    await expect(held).resolves.toBeNull();
  });

  it("goes on past a listener that throws or a message that is not JSON", () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const bridge = makeBridge(fakeHandler().handler, "main");
    const got: unknown[] = [];
    let ended = 0;
    bridge.channel(
      (message) => {
        if (message === 1) throw new Error("boom");
        got.push(message);
      },
      () => {
        ended += 1;
        throw new Error("end failed");
      },
    );
    void deliver(bridge, [[1, 0, 1], [1, 1, 3], [1, 2, 1], [1]], "1{x}3");
    expect(got).toEqual([3]);
    expect(ended).toBe(1);
    expect(errors).toHaveBeenCalledTimes(3);
    errors.mockRestore();
  });

  it("needs a message function", () => {
    const bridge = makeBridge(fakeHandler().handler, "main");
    expect(() => bridge.channel("nope" as never)).toThrow(new TypeError("channel needs a message function"));
  });
});

describe("installing the bridge", () => {
  it("puts a fixed bridge with the window's label into the page, its delivery hidden", () => {
    const host: BridgeHost = { webkit: { messageHandlers: { quorath: fakeHandler().handler } } };
    installBridge(host, "chat-1");
    const bridge = host.quorath as PageBridge;
    expect(bridge.label).toBe("chat-1");
    expect(Object.keys(bridge).sort()).toEqual(["channel", "invoke", "invokeBytes", "label", "shell"]);
    expect(typeof bridge.__deliver).toBe("function");
    expect(Object.isFrozen(bridge)).toBe(true);
    const property = Object.getOwnPropertyDescriptor(host, "quorath");
    expect(property).toMatchObject({ writable: false, configurable: false, enumerable: true });
  });

  it.each<{ name: string; host: BridgeHost }>([
    { name: "a page that has one already", host: { quorath: "there", webkit: { messageHandlers: { quorath: fakeHandler().handler } } } },
    { name: "a page without the shell's message handler", host: { webkit: { messageHandlers: {} } } },
    { name: "a page outside WebKit", host: {} },
  ])("leaves alone $name", ({ host }) => {
    const before = host.quorath;
    installBridge(host, "main");
    expect(host.quorath).toBe(before);
  });
});

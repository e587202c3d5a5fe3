import { describe, expect, it } from "vitest";
import { END, Inbox } from "./inbox";

describe("messages waiting to be read", () => {
  it("comes out in arrival order, the end last", () => {
    const inbox = new Inbox(100);
    void inbox.push("a");
    void inbox.push("bc");
    void inbox.push(END);
    expect(inbox.unread).toBe(3);
    expect([inbox.take(), inbox.take(), inbox.take(), inbox.take()]).toEqual(["a", "bc", END, undefined]);
    expect(inbox.waiting).toBe(false);
    expect(inbox.unread).toBe(0);
  });

  it.each<{ name: string; limit: number; sizes: number[]; held: boolean[]; readsToResume: number }>([
    { name: "under the limit nothing is held back", limit: 10, sizes: [4, 4], held: [false, false], readsToResume: 0 },
    { name: "past the limit the sender waits", limit: 10, sizes: [6, 6], held: [false, true], readsToResume: 2 },
    { name: "it goes on once half the limit is left", limit: 10, sizes: [3, 3, 3, 3], held: [false, false, false, true], readsToResume: 3 },
  ])("$name", async ({ limit, sizes, held, readsToResume }) => {
    const inbox = new Inbox(limit);
    let resumed = 0;
    const waits = sizes.map((size) => inbox.push("x".repeat(size)));
    expect(waits.map((wait) => wait !== undefined)).toEqual(held);
    for (const wait of waits) void wait?.then(() => (resumed += 1));
    for (let read = 1; read <= sizes.length; read++) {
      inbox.take();
      await Promise.resolve();
      if (readsToResume > 0) expect(resumed > 0).toBe(read >= readsToResume);
    }
    expect(resumed).toBe(held.filter(Boolean).length);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { onNextFrame, onNextTask, whenIdle } from "./frame";

describe("work for the next frame, or after a wait without one", () => {
  let frames: (() => void)[];
  beforeEach(() => {
    vi.useFakeTimers();
    frames = [];
    vi.stubGlobal("requestAnimationFrame", (callback: () => void) => frames.push(callback));
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it.each<{ name: string; frameAt: number | null; wait: number; ranAt: number }>([
    { name: "a frame before the wait is over", frameAt: 10, wait: 50, ranAt: 10 },
    { name: "no frame within the wait", frameAt: null, wait: 50, ranAt: 50 },
    { name: "a frame after the wait ran it", frameAt: 80, wait: 50, ranAt: 50 },
  ])("$name: runs once", ({ frameAt, wait, ranAt }) => {
    const runs: number[] = [];
    let now = 0;
    onNextFrame(() => runs.push(now), wait);
    while (now < 100) {
      now += 1;
      vi.advanceTimersByTime(1);
      if (now === frameAt) for (const frame of frames.splice(0)) frame();
    }
    expect(runs).toEqual([ranAt]);
  });
});

describe("work for a moment the page is idle", () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it.each<{ name: string; idleCallbacks: boolean; ranAt: number }>([
    { name: "with idle callbacks, when the page is idle", idleCallbacks: true, ranAt: 30 },
    { name: "without them, after a short timer", idleCallbacks: false, ranAt: 50 },
  ])("$name", ({ idleCallbacks, ranAt }) => {
    vi.useFakeTimers();
    const asked: number[] = [];
    if (idleCallbacks)
      vi.stubGlobal("requestIdleCallback", (callback: () => void, options: { timeout: number }) => {
        asked.push(options.timeout);
        setTimeout(callback, 30);
      });
    const runs: number[] = [];
    let now = 0;
    whenIdle(() => runs.push(now), 500);
    for (; now < 100; now++) vi.advanceTimersByTime(1);
    expect(runs.length).toBe(1);
    expect(runs[0]).toBeGreaterThanOrEqual(ranAt - 1);
    expect(runs[0]).toBeLessThanOrEqual(ranAt);
    expect(asked).toEqual(idleCallbacks ? [500] : []);
  });
});

describe("work in a task of its own", () => {
  /** A window whose posted messages arrive as tasks; `foreign` sends one from another window. */
  function fakeWindow() {
    const target = new EventTarget();
    const self = Object.assign(target, {
      postMessage(data: unknown) {
        setTimeout(() => target.dispatchEvent(Object.assign(new Event("message"), { data, source: self })), 0);
      },
      foreign(data: unknown) {
        target.dispatchEvent(Object.assign(new Event("message"), { data, source: {} }));
      },
    });
    vi.stubGlobal("window", self);
    return self;
  }
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("runs each piece once, in the order asked for, after the task that asked", async () => {
    fakeWindow();
    const runs: string[] = [];
    onNextTask(() => runs.push("a"));
    onNextTask(() => {
      runs.push("b");
      onNextTask(() => runs.push("d"));
    });
    onNextTask(() => runs.push("c"));
    runs.push("asked");
    await vi.waitFor(() => expect(runs).toHaveLength(5));
    await new Promise((settle) => setTimeout(settle, 10));
    expect(runs).toEqual(["asked", "a", "b", "c", "d"]);
  });

  it.each<{ name: string; data: string }>([
    { name: "the same text from another window", data: "quorath:task" },
    { name: "some other message", data: "hello" },
  ])("$name runs no work", async ({ data }) => {
    const page = fakeWindow();
    const runs: number[] = [];
    onNextTask(() => runs.push(1));
    page.foreign(data);
    expect(runs).toEqual([]);
    await vi.waitFor(() => expect(runs).toEqual([1]));
  });

  it("without a window, from a timer", () => {
    vi.useFakeTimers();
    const runs: number[] = [];
    onNextTask(() => runs.push(1));
    expect(runs).toEqual([]);
    vi.advanceTimersByTime(0);
    expect(runs).toEqual([1]);
  });
});

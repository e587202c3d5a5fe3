import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { onNextFrame } from "./frame";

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

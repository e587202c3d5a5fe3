import { describe, expect, it } from "vitest";
import { BUDGET_MS, MOST_BUDGET_MS, SliceQueue, frameBudget, type WorkSource } from "./slices";

/** A clock that only moves when a slice says how long it took. */
function setup() {
  let time = 0;
  const log: string[] = [];
  const queue = new SliceQueue(() => time);
  /** A job of `slices` slices, each `cost` ms long. */
  const job = (name: string, slices: number, cost: number) => {
    let done = 0;
    return () => {
      time += cost;
      log.push(`${name}${++done}`);
      return done === slices;
    };
  };
  return { queue, log, job, advance: (ms: number) => (time += ms) };
}

describe("slices within a frame's budget", () => {
  it.each<{ name: string; jobs: [string, number, number][]; budget: number; frames: string[][] }>([
    {
      name: "small jobs share one frame",
      jobs: [
        ["a", 1, 1],
        ["b", 2, 1],
      ],
      budget: 6,
      frames: [["a1", "b1", "b2"]],
    },
    {
      name: "a long job goes on in the next frame",
      jobs: [["a", 4, 2]],
      budget: 4,
      frames: [
        ["a1", "a2"],
        ["a3", "a4"],
      ],
    },
    {
      name: "order is kept across frames",
      jobs: [
        ["a", 2, 3],
        ["b", 1, 1],
      ],
      budget: 3,
      frames: [["a1"], ["a2"], ["b1"]],
    },
    { name: "a slice over the budget still runs alone", jobs: [["a", 2, 10]], budget: 6, frames: [["a1"], ["a2"]] },
    { name: "nothing queued runs nothing", jobs: [], budget: 6, frames: [[]] },
  ])("$name", ({ jobs, budget, frames }) => {
    const { queue, log, job } = setup();
    for (const [name, slices, cost] of jobs) queue.add(job(name, slices, cost));
    const seen: string[][] = [];
    let more = true;
    while (more && seen.length < 10) {
      more = queue.run(budget);
      seen.push(log.splice(0));
    }
    expect(seen).toEqual(frames);
    expect(queue.busy).toBe(false);
  });

  it("takes from the source only when the queued jobs are done", () => {
    const { queue, log, job } = setup();
    const messages = ["m", "n"];
    const source: WorkSource = {
      get waiting() {
        return messages.length > 0;
      },
      next() {
        const name = messages.shift()!;
        log.push(`read ${name}`);
        queue.add(job(name, 2, 1));
      },
    };
    queue.setSource(source);
    queue.add(job("a", 1, 1));
    expect(queue.busy).toBe(true);
    expect(queue.run(3)).toBe(true);
    expect(log.splice(0)).toEqual(["a1", "read m", "m1", "m2"]);
    expect(queue.run(100)).toBe(false);
    expect(log.splice(0)).toEqual(["read n", "n1", "n2"]);
    expect(queue.busy).toBe(false);
  });

  it("reading a message that adds no job counts against the budget too", () => {
    const { queue, log, advance } = setup();
    let left = 3;
    queue.setSource({
      get waiting() {
        return left > 0;
      },
      next() {
        left -= 1;
        advance(2);
        log.push("read");
      },
    });
    expect(queue.run(4)).toBe(true);
    expect(log.splice(0)).toEqual(["read", "read"]);
    expect(queue.run(4)).toBe(false);
    expect(log.splice(0)).toEqual(["read"]);
  });
});

describe("a frame's budget from the time since the frame before", () => {
  it.each<{ name: string; since: number; workedBetween?: boolean; budget: number }>([
    { name: "frames on time at 60 Hz", since: 16.7, budget: BUDGET_MS },
    { name: "a frame sooner than that", since: 4, budget: BUDGET_MS },
    { name: "a frame a little late", since: 19, budget: BUDGET_MS },
    { name: "a late frame gets half the time that went by", since: 30, budget: 15 },
    { name: "a very late frame, no more than the most", since: 200, budget: MOST_BUDGET_MS },
    { name: "the first frame of a burst of work", since: Infinity, budget: BUDGET_MS },
    { name: "a frame long after the last burst", since: 5000, budget: BUDGET_MS },
    { name: "a clock that went back", since: -3, budget: BUDGET_MS },
    { name: "a late frame after tasks did work", since: 80, workedBetween: true, budget: BUDGET_MS },
    { name: "a very late frame after tasks did work", since: 400, workedBetween: true, budget: BUDGET_MS },
    { name: "a late frame, the tasks found nothing to do", since: 80, workedBetween: false, budget: 24 },
  ])("$name", ({ since, workedBetween, budget }) => {
    expect(frameBudget(since, workedBetween)).toBe(budget);
  });
});

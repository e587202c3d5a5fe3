// Work done a slice at a time within a budget per animation frame, so that however much is
// waiting, no task of the page keeps it from reading keys for longer than a frame.

/** Work per frame when frames come on time; the rest of a frame is the browser's, for input and painting. */
export const BUDGET_MS = 8;
/** Work per frame at most, however late the frame. */
export const MOST_BUDGET_MS = 24;
/** Frames this close together count as on time (60 Hz, give or take). */
const ON_TIME_MS = 20;

/**
 * The budget of a frame's slice, from the time since the frame before and whether tasks between
 * frames did work since. Frames come late when the compositor is slow (software rendering on a
 * busy machine): when no task got to work meanwhile, a late frame's slice gets half the time that
 * went by, within bounds, so that the page is not idle most of the time while a flood waits. When
 * tasks did the work, the frame's slice is the base, so that it holds the frame back no longer
 * than it must. The first frame of a burst of work (nothing before it) gets the base.
 */
export function frameBudget(sinceLastFrame: number, workedBetweenFrames = false): number {
  if (workedBetweenFrames || !(sinceLastFrame > ON_TIME_MS && sinceLastFrame < 1000)) return BUDGET_MS;
  return Math.min(MOST_BUDGET_MS, Math.max(BUDGET_MS, sinceLastFrame / 2));
}

/** One job: does a slice of its work and says whether it is finished. */
export type Job = () => boolean;

/** Where further work comes from when the queue runs dry (messages still to be read). */
export interface WorkSource {
  readonly waiting: boolean;
  /** Takes one piece; it may add jobs to the queue. */
  next(): void;
}

export class SliceQueue {
  private readonly jobs: Job[] = [];
  private source: WorkSource | null = null;

  constructor(private readonly now: () => number) {}

  /** Work is left: queued jobs, or a source with something waiting. */
  get busy(): boolean {
    return this.jobs.length > 0 || (this.source?.waiting ?? false);
  }

  add(job: Job): void {
    this.jobs.push(job);
  }

  setSource(source: WorkSource): void {
    this.source = source;
  }

  /**
   * Runs slices in order, the queued jobs before anything new from the source, until `budget`
   * milliseconds have passed; at least one slice runs. Says whether work is left.
   */
  run(budget: number): boolean {
    const start = this.now();
    for (;;) {
      const job = this.jobs[0];
      if (job) {
        if (job()) this.jobs.shift();
      } else if (this.source?.waiting) {
        this.source.next();
      } else {
        return false;
      }
      if (this.now() - start >= budget) return this.busy;
    }
  }
}

// The time an affect has left: the game tells how long it lasts when it is added, and the clock
// counts down from the moment this page first saw it.

import type { Affect } from "../gmcp/affects";

export class AffectClock {
  // Unchanged affects keep their object across messages, so a renewal restarts only its own clock.
  private readonly seenAt = new WeakMap<Affect, number>();

  constructor(private readonly now: () => number = Date.now) {}

  /** Seconds left, or null when the game gave no time. */
  secondsLeft(affect: Affect): number | null {
    if (affect.remaining === undefined) return null;
    const now = this.now();
    let seen = this.seenAt.get(affect);
    if (seen === undefined) this.seenAt.set(affect, (seen = now));
    return affect.remaining - (now - seen) / 1000;
  }
}

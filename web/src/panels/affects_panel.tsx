// Affects and defences as icons with their names and the time they have left.

import { useEffect, useState } from "preact/hooks";
import type { Affect } from "../gmcp/affects";
import { iconFor } from "./icons";
import { timeLeft } from "./time_left";

// When each affect object was first shown: the time left counts down from there. Unchanged
// affects keep their object across messages, so a renewal restarts only its own clock.
const shownAt = new WeakMap<Affect, number>();

function secondsLeft(affect: Affect, now: number): number | null {
  if (affect.remaining === undefined) return null;
  if (!shownAt.has(affect)) shownAt.set(affect, now);
  return affect.remaining - (now - shownAt.get(affect)!) / 1000;
}

export function AffectsPanel({ affects, empty }: { affects: readonly Affect[]; empty: string }) {
  const [now, setNow] = useState(() => Date.now());
  const ticking = affects.some((a) => a.remaining !== undefined);
  useEffect(() => {
    if (!ticking) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [ticking]);

  if (affects.length === 0) return <p class="panel-empty">{empty}</p>;
  return (
    <ul class="affects">
      {affects.map((affect) => {
        const icon = iconFor(affect.name);
        const left = secondsLeft(affect, now);
        const caption = left === null ? affect.name : `${affect.name}, ${timeLeft(left)} left`;
        return (
          <li key={affect.name} class="affect" title={affect.description ?? caption} data-affect={affect.name}>
            {icon ? <img class="affect-icon" src={icon} alt="" width={24} height={24} /> : <span class="affect-icon affect-no-icon" aria-hidden="true">{affect.name.slice(0, 2)}</span>}
            <span class="affect-name">{affect.name}</span>
            {left !== null && <span class="affect-left" aria-hidden="true">{timeLeft(left)}</span>}
            <span class="visually-hidden">{left !== null ? `, ${timeLeft(left)} left` : ""}</span>
          </li>
        );
      })}
    </ul>
  );
}

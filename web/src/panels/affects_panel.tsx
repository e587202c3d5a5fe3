// Affects and defences as icons with their names and the time they have left.

import { useEffect, useState } from "preact/hooks";
import type { Affect } from "../gmcp/affects";
import { AffectClock } from "./affect_clock";
import { iconFor } from "./icons";
import { timeLeft } from "./time_left";

const clock = new AffectClock();

export function AffectsPanel({ affects, empty }: { affects: readonly Affect[]; empty: string }) {
  // The state only repaints each second; the clock reads the time itself.
  const [, setNow] = useState(() => Date.now());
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
        const left = clock.secondsLeft(affect);
        const caption = left === null ? affect.name : `${affect.name}, ${timeLeft(left)} left`;
        return (
          <li key={affect.name} class="affect" title={affect.description ?? caption} data-affect={affect.name}>
            {icon ? (
              <img class="affect-icon" src={icon} alt="" width={24} height={24} />
            ) : (
              <span class="affect-icon affect-no-icon" aria-hidden="true">
                {affect.name.slice(0, 2)}
              </span>
            )}
            <span class="affect-name">{affect.name}</span>
            {left !== null && (
              <span class="affect-left" aria-hidden="true">
                {timeLeft(left)}
              </span>
            )}
            <span class="visually-hidden">{left !== null ? `, ${timeLeft(left)} left` : ""}</span>
          </li>
        );
      })}
    </ul>
  );
}

// The character's own panels: who it is and its gauges.

import type { CharacterInfo, Gauge, Vitals } from "../gmcp/character";
import { VITAL_KEYS, type VitalKey } from "../gmcp/character";

const GAUGE_TITLES: Record<VitalKey, string> = { health: "Health", mana: "Mana", moves: "Moves" };

export function CharacterPanel({ character }: { character: CharacterInfo }) {
  const rows: [string, string | number | undefined][] = [
    ["Name", character.name],
    ["Title", character.fullName],
    ["Level", character.level],
    ["Class", character.className],
    ["Race", character.race],
    ["Alignment", character.alignment],
    ["Gold", character.gold],
    ["Experience", character.experience],
  ];
  const known = rows.filter(([, value]) => value !== undefined);
  if (known.length === 0) return <p class="panel-empty">No character yet.</p>;
  return (
    <dl class="facts">
      {known.map(([title, value]) => (
        <div key={title}>
          <dt>{title}</dt>
          <dd>{String(value)}</dd>
        </div>
      ))}
    </dl>
  );
}

function GaugeBar({ id, gauge }: { id: VitalKey; gauge: Gauge }) {
  const share = Math.max(0, Math.min(1, gauge.current / gauge.max));
  const title = GAUGE_TITLES[id];
  return (
    <div class={`gauge gauge-${id}`} data-gauge={id}>
      <span class="gauge-title">{title}</span>
      <div
        class="gauge-track"
        role="meter"
        aria-label={title}
        aria-valuemin={0}
        aria-valuemax={gauge.max}
        aria-valuenow={gauge.current}
        aria-valuetext={`${gauge.current} of ${gauge.max}`}>
        <div class="gauge-fill" style={{ width: `${(share * 100).toFixed(1)}%` }} />
      </div>
      <span class="gauge-value">
        {gauge.current}/{gauge.max}
      </span>
    </div>
  );
}

export function VitalsPanel({ vitals }: { vitals: Vitals }) {
  const shown = VITAL_KEYS.filter((key) => vitals[key] !== undefined);
  if (shown.length === 0) return <p class="panel-empty">No vitals yet.</p>;
  return (
    <div class="gauges">
      {shown.map((key) => (
        <GaugeBar key={key} id={key} gauge={vitals[key]!} />
      ))}
    </div>
  );
}

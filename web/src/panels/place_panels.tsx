// Where the character is and who else is about: the room, the group and the who list.

import type { Group, WhoEntry } from "../gmcp/people";
import type { RoomChar, RoomInfo } from "../gmcp/room";

export function RoomPanel({ room, chars }: { room: RoomInfo | null; chars: readonly RoomChar[] }) {
  if (!room) return <p class="panel-empty">No room yet.</p>;
  const players = chars.filter((c) => c.kind === "player");
  const others = chars.filter((c) => c.kind !== "player");
  return (
    <div class="room">
      <p class="room-name">{room.name}</p>
      {room.area !== undefined && <p class="room-area">{room.area}</p>}
      <p class="room-exits">Exits: {room.exits.length === 0 ? "none" : room.exits.map((e) => e.dir).join(", ")}</p>
      {players.length > 0 && <NameList title="Players" names={players.map((c) => c.name)} />}
      {others.length > 0 && <NameList title="Here" names={others.map((c) => c.name)} />}
    </div>
  );
}

function NameList({ title, names }: { title: string; names: string[] }) {
  return (
    <div class="name-list">
      <span class="name-list-title">{title}:</span>
      <ul>
        {names.map((name, i) => (
          <li key={`${i}:${name}`}>{name}</li>
        ))}
      </ul>
    </div>
  );
}

export function WhoPanel({ who }: { who: readonly WhoEntry[] | null }) {
  if (!who) return <p class="panel-empty">No who list yet.</p>;
  if (who.length === 0) return <p class="panel-empty">Nobody online.</p>;
  return (
    <table class="who">
      <caption class="visually-hidden">{who.length} online</caption>
      <tbody>
        {who.map((entry, i) => (
          <tr key={`${i}:${entry.name}`}>
            <td class="who-level">{entry.level ?? ""}</td>
            <td class="who-name">{entry.name}</td>
            <td class="who-class">{entry.className ?? entry.title ?? ""}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function GroupPanel({ group }: { group: Group | null }) {
  if (!group || group.members.length === 0) return <p class="panel-empty">Not in a group.</p>;
  return (
    <ul class="group">
      {group.members.map((member, i) => {
        const health = member.vitals.health;
        return (
          <li key={`${i}:${member.name}`}>
            <span class="group-name">
              {member.name}
              {member.leader ? " (leader)" : ""}
            </span>
            {health && (
              <span class="group-health" aria-label={`health ${health.current} of ${health.max}`}>
                {Math.round((Math.max(0, health.current) / health.max) * 100)}%
              </span>
            )}
          </li>
        );
      })}
    </ul>
  );
}

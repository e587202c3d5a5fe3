// Quorath.Who.List and Quorath.Group: who is online and who walks with the character.

import { readVitals, type Vitals } from "./character";
import { bool, fields, first, items, label, text } from "./read";

export interface WhoEntry {
  name: string;
  level?: string;
  className?: string;
  title?: string;
}

export interface GroupMember {
  name: string;
  leader: boolean;
  level?: string;
  vitals: Vitals;
}

export interface Group {
  leader?: string;
  members: GroupMember[];
}

export function readWhoList(data: unknown): WhoEntry[] | null {
  const map = fields(data);
  const list = map ? items(map.get("players")) : null;
  if (!list) return null;
  const entries: WhoEntry[] = [];
  for (const item of list) {
    const player = fields(item);
    const name = player ? text(player.get("name"), 64) : text(item, 64);
    if (name === null) continue;
    const entry: WhoEntry = { name };
    if (player) {
      const level = first(player, ["level", "nivel"], label);
      if (level !== null) entry.level = level;
      const className = first(player, ["class", "classe"], (v) => text(v, 64));
      if (className !== null) entry.className = className;
      const title = text(player.get("title"));
      if (title !== null) entry.title = title;
    }
    entries.push(entry);
  }
  return entries;
}

/** A group message: an object with "members" (and maybe "leader"), or the member list itself. */
export function readGroup(data: unknown): Group | null {
  const map = fields(data);
  const list = items(map ? (map.get("members") ?? map.get("group")) : data);
  if (!list) {
    // A group message without members: no group.
    return map ? { members: [] } : null;
  }
  const leader = map ? text(map.get("leader"), 64) : null;
  const members: GroupMember[] = [];
  for (const item of list) {
    const member = fields(item);
    const name = member ? text(member.get("name"), 64) : text(item, 64);
    if (name === null) continue;
    const vitals = readVitals(item) ?? {};
    const isLeader = (member && bool(member.get("leader"))) ?? (leader !== null && leader.toLowerCase() === name.toLowerCase());
    const found: GroupMember = { name, leader: isLeader, vitals };
    const level = member ? first(member, ["level", "nivel"], label) : null;
    if (level !== null) found.level = level;
    members.push(found);
  }
  const group: Group = { members };
  if (leader !== null) group.leader = leader;
  return group;
}

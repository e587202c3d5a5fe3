// Words for what a trigger does, for the editor's list and its test-a-line answer.

import type { Firing, TriggerActions } from "./triggers";

function hex(rgb: number): string {
  return `#${rgb.toString(16).padStart(6, "0")}`;
}

export function describeActions(actions: TriggerActions, commands?: string[]): string {
  const parts: string[] = [];
  const h = actions.highlight;
  if (h && (h.fg !== null || h.bg !== null)) {
    const colours = [h.fg !== null ? `text ${hex(h.fg)}` : "", h.bg !== null ? `background ${hex(h.bg)}` : ""].filter(Boolean).join(", ");
    parts.push(`highlight ${h.wholeLine ? "the line" : "the match"} (${colours})`);
  }
  if (actions.gag) parts.push("hide the line");
  const sends = commands ?? (actions.send.trim() === "" ? [] : [actions.send.trim()]);
  if (sends.length > 0) parts.push(`send ${sends.map((c) => `“${c}”`).join(", ")}`);
  if (actions.sound) parts.push(`play ${actions.sound.split(/[\\/]/).pop()}`);
  if (actions.beep) parts.push("beep");
  return parts.length > 0 ? parts.join("; ") : "nothing";
}

export function describeFiring(firing: Firing): string {
  const name = firing.trigger.name || firing.trigger.pattern;
  return `${name}: ${describeActions(firing.trigger.actions, firing.commands)}`;
}

// The main page hands comm lines to its chat window over a BroadcastChannel named after the
// main window, so that each main window talks only to its own chat window.

import type { CommLine } from "./lines";

/** "hello" asks for the lines so far, "close" asks the main page to close its chat window. */
export type RelayMessage = { type: "lines"; lines: CommLine[] } | { type: "hello" } | { type: "close" };

/** The channel name for the main window `label`; a chat window's label is its owner's + "-chat". */
export function relayName(label: string | undefined): string {
  const owner = label === undefined ? "main" : label.replace(/-chat$/, "");
  return `quorath-comm:${owner}`;
}

export function asRelayMessage(data: unknown): RelayMessage | null {
  if (typeof data !== "object" || data === null) return null;
  const message = data as { type?: unknown; lines?: unknown };
  if (message.type === "hello" || message.type === "close") return { type: message.type };
  if (message.type === "lines" && Array.isArray(message.lines)) return message as RelayMessage;
  return null;
}

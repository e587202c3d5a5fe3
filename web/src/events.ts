// The messages a connection sends on its channel.

export interface TextStyle {
  fg?: number;
  bg?: number;
  bold?: boolean;
  italic?: boolean;
  underline?: boolean;
  strike?: boolean;
}

export type SessionEvent =
  | { t: "text"; text: string; style: TextStyle }
  | { t: "break" }
  | { t: "clearScreen" }
  | { t: "alert" }
  | { t: "remapBlack" }
  | { t: "echo"; text: string }
  | { t: "notice"; text: string }
  | { t: "inputMasked"; masked: boolean }
  | { t: "gmcp"; package: string; data: unknown }
  | { t: "status"; compressed: boolean; gmcp: boolean };

export type RoutedEvent = SessionEvent & { sink: "main" | "comm"; channel?: string };

export type ConnectionEvent =
  | { kind: "connecting" }
  | { kind: "connected" }
  | { kind: "events"; events: RoutedEvent[] }
  | { kind: "disconnected"; reason: string | null };

const KINDS = new Set(["connecting", "connected", "events", "disconnected"]);

/** Checks the outer shape of a channel message; unknown shapes are dropped by the caller. */
export function asConnectionEvent(message: unknown): ConnectionEvent | null {
  if (typeof message !== "object" || message === null) return null;
  const kind = (message as { kind?: unknown }).kind;
  if (typeof kind !== "string" || !KINDS.has(kind)) return null;
  if (kind === "events" && !Array.isArray((message as { events?: unknown }).events)) return null;
  return message as ConnectionEvent;
}

// The messages a connection sends on its channel.

import { isBoolean, isNumber, isRecord, isString, nullable, optional, shape, type Check } from "./checked";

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
  { kind: "connecting" } | { kind: "connected" } | { kind: "events"; events: RoutedEvent[] } | { kind: "disconnected"; reason: string | null };

export const isTextStyle = shape<TextStyle>({
  fg: optional(isNumber),
  bg: optional(isNumber),
  bold: optional(isBoolean),
  italic: optional(isBoolean),
  underline: optional(isBoolean),
  strike: optional(isBoolean),
});

/** The members each kind of event carries besides its kind. */
const EVENT_FIELDS: Record<SessionEvent["t"], Check<Record<string, unknown>>> = {
  text: shape({ text: isString, style: isTextStyle }),
  break: isRecord,
  clearScreen: isRecord,
  alert: isRecord,
  remapBlack: isRecord,
  echo: shape({ text: isString }),
  notice: shape({ text: isString }),
  inputMasked: shape({ masked: isBoolean }),
  gmcp: shape({ package: isString }),
  status: shape({ compressed: isBoolean, gmcp: isBoolean }),
};

const isKind = (value: unknown): value is SessionEvent["t"] => typeof value === "string" && Object.hasOwn(EVENT_FIELDS, value);

const isRouted = shape<{ sink: string; channel?: string; t: SessionEvent["t"] }>({
  sink: (value): value is string => value === "main" || value === "comm",
  channel: optional(isString),
  t: isKind,
});

/** Whether a value is an event of a known kind with the members that kind carries. */
export function isRoutedEvent(value: unknown): value is RoutedEvent {
  return isRouted(value) && EVENT_FIELDS[value.t](value);
}

/**
 * Checks a channel message; null for one of an unknown kind or shape (the caller drops it). Of an
 * "events" message, the events of unknown kinds or shapes are left out.
 */
export function asConnectionEvent(message: unknown): ConnectionEvent | null {
  if (!isRecord(message)) return null;
  switch (message.kind) {
    case "connecting":
    case "connected":
      return { kind: message.kind };
    case "events":
      return Array.isArray(message.events) ? { kind: "events", events: message.events.filter(isRoutedEvent) } : null;
    case "disconnected":
      return nullable(isString)(message.reason) ? { kind: "disconnected", reason: message.reason } : null;
    default:
      return null;
  }
}

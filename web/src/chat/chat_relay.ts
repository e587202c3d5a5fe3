// The main page hands its chat lines to its chat window over a BroadcastChannel named after the
// main window, so that each main window talks only to its own chat window.

import type { ChatLine } from "./chat_log";
import type { ChatFont } from "./chat_view";

/** "reset" replaces all lines (a new connection, or the answer to "hello"); "lines" adds; "font" is the game view's. */
export type ChatRelayMessage =
  { type: "reset"; lines: ChatLine[] } | { type: "font"; font: ChatFont } | { type: "lines"; lines: ChatLine[] } | { type: "hello" } | { type: "dock" };

/** The channel name for the main window `label`; a chat window's label is its owner's + "-chat". */
export function chatRelayName(label: string | undefined): string {
  const owner = label === undefined ? "main" : label.replace(/-chat$/, "");
  return `quorath-chat:${owner}`;
}

function isLine(value: unknown): value is ChatLine {
  if (typeof value !== "object" || value === null) return false;
  const line = value as Partial<ChatLine>;
  return (
    typeof line.seq === "number" &&
    typeof line.time === "number" &&
    Array.isArray(line.runs) &&
    (line.channel === null || typeof line.channel === "string") &&
    line.runs.every((r) => typeof r === "object" && r !== null && typeof (r as { text?: unknown }).text === "string")
  );
}

function isFont(value: unknown): value is ChatFont {
  if (typeof value !== "object" || value === null) return false;
  const font = value as Partial<ChatFont>;
  return (
    typeof font.family === "string" &&
    font.family.length <= 200 &&
    typeof font.palette === "string" &&
    typeof font.sizePx === "number" &&
    font.sizePx >= 6 &&
    font.sizePx <= 200
  );
}

export function readChatRelayMessage(data: unknown): ChatRelayMessage | null {
  if (typeof data !== "object" || data === null) return null;
  const message = data as { type?: unknown; lines?: unknown; font?: unknown };
  if (message.type === "hello" || message.type === "dock") return { type: message.type };
  if (message.type === "font") {
    const font = message.font;
    return isFont(font) ? { type: "font", font: { family: font.family, sizePx: font.sizePx, palette: font.palette } } : null;
  }
  if ((message.type === "reset" || message.type === "lines") && Array.isArray(message.lines) && message.lines.every(isLine))
    return { type: message.type, lines: message.lines };
  return null;
}

// The page-side bridge that the desktop shell injects before any page script runs. Its commands,
// their argument keys and types, are those of page_commands.ts, written from the native table.
import type { ArgumentsOf, BytesCommandName, JsonCommandName } from "./page_commands";

export interface QuorathBridge {
  /**
   * Resolves with the command's JSON answer, rejects with its error text. The answer is what
   * `CommandAnswers` says only if the native side keeps to it: read it with a checked reader.
   */
  invoke<C extends JsonCommandName>(cmd: C, ...args: ArgumentsOf<C>): Promise<unknown>;
  /** For commands that answer raw bytes. */
  invokeBytes<C extends BytesCommandName>(cmd: C, ...args: ArgumentsOf<C>): Promise<Uint8Array>;
  /**
   * Creates a channel for native messages; the text returned is the command argument. With
   * `{ text: true }` each message comes as its JSON text, for the page to parse when it suits it.
   * A promise returned by onMessage holds the channel's next messages back until it settles.
   */
  channel(onMessage: (message: unknown) => void | Promise<void>, onEnd?: () => void, options?: { text?: boolean }): string;
  /** The shell's own page operations. */
  shell(op: string, args?: object): Promise<unknown>;
  /** The label of the window that holds this page, when the shell tells it. */
  readonly label?: string;
}

declare global {
  interface Window {
    quorath?: QuorathBridge;
  }
}

export const MISSING_BRIDGE = "This page runs inside Quorath Client: the native bridge is missing, so it cannot connect.";

export function findBridge(): QuorathBridge | null {
  const bridge = window.quorath;
  return bridge && typeof bridge.invoke === "function" && typeof bridge.channel === "function" ? bridge : null;
}

/** The text of a rejected call: the bridge rejects with the error text itself. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return JSON.stringify(error);
}

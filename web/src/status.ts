// The status line's text for each step of a connection.

/** "refused": the connect call itself was answered with an error, so no connection began. */
export type ConnectionState = "idle" | "connecting" | "connected" | "disconnected" | "refused";

export function statusText(state: ConnectionState, target: string, reason: string | null = null): string {
  switch (state) {
    case "idle":
      return "not connected";
    case "connecting":
      return `connecting to ${target}…`;
    case "connected":
      return `connected to ${target}`;
    case "disconnected":
      return reason === null ? `disconnected from ${target}` : `disconnected from ${target}: ${reason}`;
    case "refused":
      return `cannot connect to ${target}: ${reason ?? "refused"}`;
  }
}

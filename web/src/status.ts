// The status line's text for each step of a connection.

export type ConnectionState = "idle" | "connecting" | "connected" | "disconnected";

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
  }
}

// Brings session-setting changes to the live connection: `reconfigure` for the character set,
// password prompt and local echo, their own commands for GMCP and comm lines.

import type { QuorathBridge } from "../bridge";
import { liveChanges, type SessionConfig } from "../settings/worlds";

export class LiveSession {
  constructor(
    private readonly bridge: QuorathBridge,
    readonly id: number,
    readonly worldId: string,
    private readonly username: string | null,
    private config: SessionConfig,
  ) {}

  /** Sends what changed; rejects with the first command's error text (for example "not connected"). */
  async apply(next: SessionConfig): Promise<void> {
    const changes = liveChanges(this.config, next);
    this.config = next;
    for (const change of changes) {
      if (change === "reconfigure") await this.bridge.invoke("reconfigure", { id: this.id, config: next, worldId: this.worldId, username: this.username });
      else if (change === "set_allow_gmcp") await this.bridge.invoke("set_allow_gmcp", { id: this.id, allowed: next.allowGmcp });
      else await this.bridge.invoke("set_comm_in_main", { id: this.id, enabled: next.commInMain });
    }
  }
}

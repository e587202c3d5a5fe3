// Looking for a newer client: once at start and whenever the player asks. An offer is shown once
// per start: once put away it stays away until the player checks again from the menu. A check at
// start that fails (offline, no update server) says nothing: only a check the player asked for
// reports its error, so a client without a network does not greet the player with a banner.

import { errorText, type QuorathBridge } from "../bridge";
import { fields, text } from "../gmcp/read";

export interface UpdateInfo {
  version: string;
  notes: string | null;
}

export type UpdateState =
  | { kind: "idle" }
  | { kind: "checking"; asked: boolean }
  | { kind: "latest" }
  | { kind: "offer"; info: UpdateInfo }
  | { kind: "installing"; info: UpdateInfo }
  | { kind: "failed"; message: string; info: UpdateInfo | null };

/** The answer of check_update: null for no update, else the offer; anything else is not an offer. */
export function readUpdateInfo(answer: unknown): UpdateInfo | null | undefined {
  if (answer === null) return null;
  const map = fields(answer);
  const version = map ? text(map.get("version"), 64) : null;
  if (!map || version === null) return undefined;
  const notes = map.get("notes");
  return { version, notes: typeof notes === "string" && notes.trim() !== "" ? notes.slice(0, 20_000) : null };
}

export class UpdateChecker {
  private current: UpdateState = { kind: "idle" };
  private readonly listeners = new Set<(state: UpdateState) => void>();
  /** Shown to the player until put away; the automatic check never brings it back. */
  private dismissed = false;

  constructor(private readonly bridge: QuorathBridge) {}

  get state(): UpdateState {
    return this.current;
  }

  get visible(): boolean {
    return !this.dismissed && this.current.kind !== "idle" && !(this.current.kind === "checking" && !this.current.asked);
  }

  subscribe(listener: (state: UpdateState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** `asked`: the player chose it from the menu, so "no update" is worth saying too. */
  async check(asked: boolean): Promise<void> {
    if (this.current.kind === "installing") return;
    if (this.current.kind === "checking") {
      // The player asks while the check at start is under way: its answer is then shown as asked.
      if (asked && !this.current.asked) {
        this.dismissed = false;
        this.set({ kind: "checking", asked: true });
      }
      return;
    }
    if (asked) this.dismissed = false;
    this.set({ kind: "checking", asked });
    try {
      const info = readUpdateInfo(await this.bridge.invoke("check_update"));
      if (info === undefined) this.set({ kind: "failed", message: "the update check gave an answer this page cannot read", info: null });
      else if (info === null) {
        // Read through the getter: a check asked for meanwhile may have changed it.
        const now = this.state;
        const shown = now.kind === "checking" && now.asked;
        if (!shown) this.dismissed = true;
        this.set(shown ? { kind: "latest" } : { kind: "idle" });
      } else this.set({ kind: "offer", info });
    } catch (error) {
      const now = this.state;
      if (now.kind === "checking" && !now.asked) this.set({ kind: "idle" });
      else this.set({ kind: "failed", message: errorText(error), info: null });
    }
  }

  async install(): Promise<void> {
    const state = this.current;
    if (state.kind !== "offer" && !(state.kind === "failed" && state.info)) return;
    const info = state.kind === "offer" ? state.info : state.info!;
    this.set({ kind: "installing", info });
    try {
      // On success the program restarts and the call is never answered.
      await this.bridge.invoke("install_update");
      this.set({ kind: "failed", message: "the update was installed but the client did not restart; restart it to use the new version", info: null });
    } catch (error) {
      this.set({ kind: "failed", message: errorText(error), info: null });
    }
  }

  dismiss(): void {
    this.dismissed = true;
    this.emit();
  }

  private set(state: UpdateState): void {
    this.current = state;
    this.emit();
  }

  private emit(): void {
    for (const listener of this.listeners) listener(this.current);
  }
}

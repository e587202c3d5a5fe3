// The one door through which the page's GMCP messages reach their readers.

import { EMPTY_STATE, applyGmcp, type GameState } from "./game_state";

export type GmcpListener = (pkg: string, data: unknown) => void;

export class GmcpHub {
  private current: GameState = EMPTY_STATE;
  private readonly stateListeners = new Set<(state: GameState) => void>();
  private readonly messageListeners = new Set<GmcpListener>();

  get state(): GameState {
    return this.current;
  }

  /** Hands one message to every reader; a listener that throws does not stop the others. */
  dispatch(pkg: string, data: unknown): void {
    if (typeof pkg !== "string") return;
    const next = applyGmcp(this.current, pkg, data);
    for (const listener of this.messageListeners) guarded(() => listener(pkg, data));
    if (next === this.current) return;
    this.current = next;
    for (const listener of this.stateListeners) guarded(() => listener(next));
  }

  /** A new connection starts from nothing. */
  reset(): void {
    this.current = EMPTY_STATE;
    for (const listener of this.stateListeners) guarded(() => listener(EMPTY_STATE));
  }

  onState(listener: (state: GameState) => void): () => void {
    this.stateListeners.add(listener);
    return () => this.stateListeners.delete(listener);
  }

  onMessage(listener: GmcpListener): () => void {
    this.messageListeners.add(listener);
    return () => this.messageListeners.delete(listener);
  }
}

function guarded(run: () => void): void {
  try {
    run();
  } catch (error) {
    console.error(error);
  }
}

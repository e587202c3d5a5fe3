// World passwords live in the system keychain; the page only stores, forgets and asks.

import type { QuorathBridge } from "../bridge";

export async function hasWorldPassword(bridge: QuorathBridge, worldId: string): Promise<boolean> {
  try {
    return (await bridge.invoke("has_world_password", { worldId })) === true;
  } catch {
    return false;
  }
}

/** Stores the password, or forgets it when `password` is null; rejects with the keychain's text. */
export async function setWorldPassword(bridge: QuorathBridge, worldId: string, password: string | null): Promise<void> {
  await bridge.invoke("set_world_password", { worldId, password });
}

// Work the page must finish before its window goes: the window shell calls
// `window.quorathBeforeClose` when the window is closed and waits (briefly) for it to settle.

type Finisher = () => Promise<void>;

const finishers = new Set<Finisher>();

declare global {
  interface Window {
    quorathBeforeClose?: () => Promise<void>;
  }
}

/** Registers work to finish before the window closes; the returned function unregisters it. */
export function beforeClose(finish: Finisher): () => void {
  finishers.add(finish);
  window.quorathBeforeClose ??= finishAll;
  return () => finishers.delete(finish);
}

/** Runs every registered finisher; one that fails does not keep the others from running. */
export async function finishAll(): Promise<void> {
  await Promise.allSettled([...finishers].map((finish) => finish()));
}

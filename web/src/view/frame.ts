// Runs work with the next animation frame; a hidden window gets no frames, so a timer runs it
// then instead, and whichever comes first runs it once.

export function onNextFrame(run: () => void, fallbackMs = 250): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    run();
  };
  requestAnimationFrame(once);
  setTimeout(once, fallbackMs);
}

/**
 * Runs work when the page has nothing else to do, or after `timeoutMs` at the latest; without
 * idle callbacks (not every engine has them), after a short timer.
 */
export function whenIdle(run: () => void, timeoutMs = 1000): void {
  if (typeof requestIdleCallback === "function") requestIdleCallback(() => run(), { timeout: timeoutMs });
  else setTimeout(run, IDLE_FALLBACK_MS);
}

const IDLE_FALLBACK_MS = 50;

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
 * Runs work in a task of its own, after whatever is already waiting (keys, channel messages, a
 * frame that is due); tasks run in the order asked for. A message the page posts to itself, not a
 * timer (timers set one from another are held back for milliseconds each) nor a message port
 * (WebKit's go through another process and came back a quarter of a second late under load).
 */
export function onNextTask(run: () => void): void {
  tasks.push(run);
  if (typeof window === "undefined" || typeof window.postMessage !== "function") {
    setTimeout(runTask, 0);
    return;
  }
  if (listeningOn !== window) {
    listeningOn = window;
    window.addEventListener("message", onTaskMessage);
  }
  window.postMessage(TASK_MESSAGE, "*");
}

const TASK_MESSAGE = "quorath:task";
const tasks: (() => void)[] = [];
let listeningOn: object | null = null;

function runTask(): void {
  tasks.shift()?.();
}

function onTaskMessage(event: MessageEvent): void {
  if (event.source !== window || event.data !== TASK_MESSAGE) return;
  event.stopImmediatePropagation();
  runTask();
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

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

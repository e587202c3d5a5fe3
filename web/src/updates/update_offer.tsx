// The update banner: the version offered with its notes and an install button, or what the
// last check or installation said.

import { useEffect, useState } from "preact/hooks";
import type { UpdateChecker } from "./update_check";

export function UpdateOffer({ updates }: { updates: UpdateChecker }) {
  const [, setTick] = useState(0);
  useEffect(() => {
    const stop = updates.subscribe(() => setTick((n) => n + 1));
    // A change between the first render and this subscription would otherwise be missed.
    setTick((n) => n + 1);
    return stop;
  }, [updates]);
  if (!updates.visible) return null;
  const state = updates.state;
  return (
    <div class={`update-offer update-${state.kind}`} role={state.kind === "failed" ? "alert" : "status"}>
      {state.kind === "checking" && <p>Looking for a newer version…</p>}
      {state.kind === "latest" && <p>This is the latest version.</p>}
      {(state.kind === "offer" || state.kind === "installing") && (
        <>
          <p class="update-title">Version {state.info.version} is available.</p>
          {state.info.notes !== null && <pre class="update-notes">{state.info.notes}</pre>}
        </>
      )}
      {state.kind === "installing" && <p>Installing… the client restarts when it is done.</p>}
      {state.kind === "failed" && <p class="update-error">Update: {state.message}</p>}
      <div class="update-actions">
        {state.kind === "offer" && (
          <button type="button" onClick={() => void updates.install()}>
            Install and restart
          </button>
        )}
        {state.kind !== "installing" && state.kind !== "checking" && (
          <button type="button" onClick={() => updates.dismiss()}>
            {state.kind === "offer" ? "Later" : "Close"}
          </button>
        )}
      </div>
    </div>
  );
}

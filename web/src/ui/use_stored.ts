// Re-renders a component when a stored document changes.

import { useEffect, useState } from "preact/hooks";

interface Subscribable<T> {
  subscribe(listener: (value: Readonly<T>) => void): () => void;
}

export function useStored<T>(store: Subscribable<T>, current: () => Readonly<T>): Readonly<T> {
  const [value, setValue] = useState(current);
  useEffect(() => store.subscribe(setValue), [store]);
  return value;
}

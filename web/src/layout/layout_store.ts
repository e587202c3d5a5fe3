// The layout as a setting: read from and written to the `layout` section of the settings store.

import { readLayout, type Layout } from "./layout";

/** What the panels need of the page's settings store. */
export interface SettingsSection {
  readonly settings: Readonly<{ layout?: unknown; view?: unknown }>;
  update(change: (draft: { layout: Record<string, unknown> }) => void): void;
  subscribe(listener: (settings: Readonly<{ layout?: unknown; view?: unknown }>) => void): () => void;
}

export class LayoutStore {
  private current: Layout;
  private readonly listeners = new Set<(layout: Layout) => void>();

  constructor(private readonly store: SettingsSection | null) {
    this.current = readLayout(store?.settings.layout);
    // Another window of the page may change the same settings.
    store?.subscribe((settings) => {
      const next = readLayout(settings.layout);
      if (JSON.stringify(next) === JSON.stringify(this.current)) return;
      this.current = next;
      for (const listener of this.listeners) listener(next);
    });
  }

  get layout(): Layout {
    return this.current;
  }

  change(edit: (draft: Layout) => void): void {
    const next = structuredClone(this.current);
    edit(next);
    this.current = next;
    this.store?.update((draft) => {
      draft.layout = structuredClone(next) as unknown as Record<string, unknown>;
    });
    for (const listener of this.listeners) listener(next);
  }

  subscribe(listener: (layout: Layout) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}

// The page's settings, kept in settings.json.

import type { QuorathBridge } from "../bridge";
import { defaultSettings, type PageSettings } from "./defaults";
import { StoredDocument } from "./document_store";
import { readSettings } from "./migrate";

export type { PageSettings } from "./defaults";

export class SettingsStore extends StoredDocument<PageSettings> {
  static async open(bridge: QuorathBridge): Promise<SettingsStore> {
    const store = new SettingsStore(bridge, {
      file: "settings.json",
      load: "load_settings",
      save: "save_settings",
      argument: "settings",
      read: (stored) => {
        const loaded = readSettings(stored);
        return { value: loaded.settings, problem: loaded.problem };
      },
      fallback: defaultSettings,
    });
    await store.load();
    return store;
  }

  get settings(): Readonly<PageSettings> {
    return this.value;
  }
}

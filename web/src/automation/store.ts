// The triggers and aliases, kept in triggers.json.

import type { QuorathBridge } from "../bridge";
import { StoredDocument } from "../settings/document_store";
import { emptyAutomation, readAutomation, type AutomationDocument } from "./document";

export class AutomationStore extends StoredDocument<AutomationDocument> {
  static async open(bridge: QuorathBridge): Promise<AutomationStore> {
    const store = new AutomationStore(bridge, {
      file: "triggers.json",
      load: "load_triggers",
      save: "save_triggers",
      argument: "triggers",
      read: (stored) => {
        const read = readAutomation(stored);
        return { value: read.document, problem: read.problem };
      },
      fallback: emptyAutomation,
    });
    await store.load();
    return store;
  }

  get document(): Readonly<AutomationDocument> {
    return this.value;
  }
}

// The triggers and aliases screen: lists, an editor for the chosen one, groups, list files.

import { useState } from "preact/hooks";
import { errorText, type QuorathBridge } from "../bridge";
import { arrayOf, expectShape, isNumber, isString, pair } from "../checked";
import type { SettingsStore } from "../settings/store";
import { Dialog } from "../ui/Dialog";
import { useStored } from "../ui/use_stored";
import { aliasError, type Alias } from "./aliases";
import { AliasForm } from "./AliasForm";
import { describeActions } from "./describe";
import { newId } from "./document";
import { ItemList } from "./ItemList";
import { mergeList, readList, writeList } from "./list_format";
import type { SoundPlayer } from "./sound";
import type { AutomationStore } from "./store";
import { TriggerForm } from "./TriggerForm";
import { noActions, triggerError, type Trigger } from "./triggers";

type Tab = "triggers" | "aliases" | "groups";

function newTrigger(): Trigger {
  return { id: newId(), name: "", pattern: "", regex: false, ignoreCase: false, enabled: true, group: "", world: null, actions: noActions() };
}

function newAlias(): Alias {
  return { id: newId(), kind: "word", pattern: "", expansion: "", ignoreCase: false, enabled: true, group: "", world: null };
}

export function AutomationScreen(props: {
  store: AutomationStore;
  settings: SettingsStore;
  bridge: QuorathBridge;
  sounds: SoundPlayer;
  initialTab?: Tab;
  onClose: () => void;
}) {
  const { store, bridge } = props;
  const document = useStored(store, () => store.document);
  const settings = useStored(props.settings, () => props.settings.settings);
  const [tab, setTab] = useState<Tab>(props.initialTab ?? "triggers");
  const [trigger, setTrigger] = useState<Trigger | null>(null);
  const [alias, setAlias] = useState<Alias | null>(null);
  const [message, setMessage] = useState<{ text: string; problem: boolean } | null>(null);
  const worlds = settings.worlds.list;
  const separator = settings.input.separator;

  const saveItem = (member: "triggers" | "aliases", item: { id: string }) =>
    store.update((draft) => {
      const list = draft[member] as unknown as { id: string }[];
      const at = list.findIndex((x) => x.id === item.id);
      if (at >= 0) list[at] = item;
      else list.push(item);
    });
  const removeItem = (member: "triggers" | "aliases", id: string) =>
    store.update((draft) => {
      (draft[member] as { id: string }[]).splice(
        (draft[member] as { id: string }[]).findIndex((x) => x.id === id),
        1,
      );
    });
  const toggle = (member: "triggers" | "aliases", id: string, enabled: boolean) =>
    store.update((draft) => {
      const item = (draft[member] as { id: string; enabled: boolean }[]).find((x) => x.id === id);
      if (item) item.enabled = enabled;
    });

  const exportList = async () => {
    try {
      const bytes = writeList({ triggers: document.triggers, aliases: document.aliases });
      const path = await bridge.invoke("list_export", { data: Array.from(bytes), fileName: "quorath.triggers" });
      if (typeof path === "string")
        setMessage({ text: `saved ${document.triggers.length} triggers and ${document.aliases.length} aliases to ${path}`, problem: false });
    } catch (error) {
      setMessage({ text: `the list could not be saved: ${errorText(error)}`, problem: true });
    }
  };
  const importList = async () => {
    try {
      const answer = await bridge.invoke("list_import");
      if (answer === null) return;
      const [name, bytes] = expectShape(answer, pair(isString, arrayOf(isNumber)), "the list file");
      const list = readList(name, Uint8Array.from(bytes));
      if ("error" in list) {
        setMessage({ text: list.error, problem: true });
        return;
      }
      store.replace(mergeList(store.document, list));
      setMessage({ text: `imported ${list.triggers.length} triggers and ${list.aliases.length} aliases from ${name}`, problem: false });
    } catch (error) {
      setMessage({ text: `the list could not be read: ${errorText(error)}`, problem: true });
    }
  };
  const pickSound = async () => {
    if (!trigger) return;
    try {
      const path = await props.sounds.pick();
      if (path !== null) setTrigger({ ...trigger, actions: { ...trigger.actions, sound: path } });
    } catch (error) {
      setMessage({ text: `no sound chosen: ${errorText(error)}`, problem: true });
    }
  };

  const groups = [...new Set([...document.triggers, ...document.aliases].map((x) => x.group).filter((g) => g !== ""))].sort();
  const worldName = (id: string | null) => (id === null ? "" : ` · ${worlds.find((w) => w.id === id)?.name ?? id}`);

  return (
    <Dialog title="Triggers and aliases" onClose={props.onClose} wide>
      <div class="tabs" role="tablist">
        {(["triggers", "aliases", "groups"] as const).map((name) => (
          <button type="button" role="tab" id={`tab-${name}`} aria-selected={tab === name} onClick={() => setTab(name)}>
            {name[0].toUpperCase() + name.slice(1)}
          </button>
        ))}
        <span class="spacer" />
        <button type="button" id="list-import" onClick={() => void importList()}>
          Import list…
        </button>
        <button type="button" id="list-export" onClick={() => void exportList()}>
          Export list…
        </button>
      </div>
      {(message ?? store.problem) && (
        <p id="automation-message" class={message?.problem !== false ? "notice problem" : "notice"} role="status">
          {message?.text ?? store.problem}
        </p>
      )}
      {tab === "triggers" && (
        <div class="editor">
          <div>
            <ItemList
              label="Triggers"
              items={document.triggers}
              disabledGroups={document.disabledGroups}
              selected={trigger?.id ?? null}
              title={(t) => t.name || t.pattern}
              detail={(t) => describeActions(t.actions) + (t.group ? ` · ${t.group}` : "") + worldName(t.world)}
              onSelect={(id) => setTrigger(structuredClone(document.triggers.find((t) => t.id === id) ?? null))}
              onToggle={(id, on) => toggle("triggers", id, on)}
            />
            <button type="button" id="trigger-add" onClick={() => setTrigger(newTrigger())}>
              Add trigger
            </button>
          </div>
          {trigger && (
            <div>
              <TriggerForm
                draft={trigger}
                worlds={worlds}
                others={document.triggers.filter((t) => t.id !== trigger.id)}
                separator={separator}
                onChange={setTrigger}
                onPickSound={() => void pickSound()}
                onPlaySound={(path) => props.sounds.play(path)}
              />
              <FormActions
                noun="trigger"
                canSave={triggerError(trigger) === null}
                onSave={() => saveItem("triggers", trigger)}
                canDelete={document.triggers.some((t) => t.id === trigger.id)}
                onDelete={() => {
                  removeItem("triggers", trigger.id);
                  setTrigger(null);
                }}
              />
            </div>
          )}
        </div>
      )}
      {tab === "aliases" && (
        <div class="editor">
          <div>
            <ItemList
              label="Aliases"
              items={document.aliases}
              disabledGroups={document.disabledGroups}
              selected={alias?.id ?? null}
              title={(a) => a.pattern}
              detail={(a) => a.expansion.replace(/\n/g, separator) + (a.group ? ` · ${a.group}` : "") + worldName(a.world)}
              onSelect={(id) => setAlias(structuredClone(document.aliases.find((a) => a.id === id) ?? null))}
              onToggle={(id, on) => toggle("aliases", id, on)}
            />
            <button type="button" id="alias-add" onClick={() => setAlias(newAlias())}>
              Add alias
            </button>
          </div>
          {alias && (
            <div>
              <AliasForm draft={alias} worlds={worlds} others={document.aliases.filter((a) => a.id !== alias.id)} separator={separator} onChange={setAlias} />
              <FormActions
                noun="alias"
                canSave={aliasError(alias) === null}
                onSave={() => saveItem("aliases", alias)}
                canDelete={document.aliases.some((a) => a.id === alias.id)}
                onDelete={() => {
                  removeItem("aliases", alias.id);
                  setAlias(null);
                }}
              />
            </div>
          )}
        </div>
      )}
      {tab === "groups" && (
        <ul class="item-list" aria-label="Groups">
          {groups.length === 0 && <li class="empty">Give triggers or aliases a group to switch them on and off together.</li>}
          {groups.map((group) => (
            <li key={group}>
              <label class="check">
                <input
                  type="checkbox"
                  checked={!document.disabledGroups.includes(group)}
                  onChange={(e) => {
                    const on = e.currentTarget.checked;
                    store.update((d) => {
                      d.disabledGroups = on ? d.disabledGroups.filter((g) => g !== group) : [...d.disabledGroups, group];
                    });
                  }}
                />{" "}
                {group}
              </label>
            </li>
          ))}
        </ul>
      )}
    </Dialog>
  );
}

/** Save and Delete under an item's form; a broken draft cannot be saved, an unsaved one not deleted. */
function FormActions(props: { noun: "trigger" | "alias"; canSave: boolean; onSave: () => void; canDelete: boolean; onDelete: () => void }) {
  return (
    <div class="form-actions">
      <button type="button" id={`${props.noun}-save`} disabled={!props.canSave} onClick={props.onSave}>
        Save {props.noun}
      </button>
      <button type="button" id={`${props.noun}-delete`} disabled={!props.canDelete} onClick={props.onDelete}>
        Delete
      </button>
    </div>
  );
}

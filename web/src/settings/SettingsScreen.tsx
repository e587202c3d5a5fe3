// The settings screen: display, input, alerts, the chosen world's session, and whole-settings files.

import { useEffect, useState } from "preact/hooks";
import { errorText, type QuorathBridge } from "../bridge";
import { arrayOf, isBoolean, isNumber, isString, optional, shape } from "../checked";
import { plainError } from "../status";
import { Dialog } from "../ui/Dialog";
import { Checkbox, Fieldset, NumberField, Select, TextField } from "../ui/fields";
import { useStored } from "../ui/use_stored";
import { changeWorld, selectedWorld } from "./world_selection";
import { SessionFields } from "./SessionFields";
import { NUMBER_LIMITS } from "./defaults";
import { PALETTES } from "./palettes";
import type { SettingsStore } from "./store";

interface FontFamily {
  name: string;
  monospace: boolean;
  sizes?: number[];
}

const isFontFamily = shape<FontFamily>({ name: isString, monospace: isBoolean, sizes: optional(arrayOf(isNumber)) });

export function SettingsScreen(props: { store: SettingsStore; bridge: QuorathBridge; onClose: () => void; onExport: () => void; onImport: () => void }) {
  const { store, bridge } = props;
  const settings = useStored(store, () => store.settings);
  const [families, setFamilies] = useState<FontFamily[]>([]);
  useEffect(() => {
    bridge.invoke("font_families").then(
      (list) => setFamilies(Array.isArray(list) ? list.filter(isFontFamily) : []),
      () => setFamilies([]),
    );
  }, []);
  const [fontsDir, setFontsDir] = useState<string | null>(null);
  const [fontsProblem, setFontsProblem] = useState<string | null>(null);
  useEffect(() => {
    bridge.invoke("fonts_dir").then(
      (path) => setFontsDir(typeof path === "string" ? path : null),
      (error: unknown) => setFontsProblem(`the fonts folder is not available: ${plainError(errorText(error))}`),
    );
  }, []);
  // The file manager shows the folder that holds the item: the folder's own path with a final
  // slash names the folder itself.
  const openFontsDir = () => {
    if (fontsDir === null) return;
    bridge.shell("opener.reveal_item_in_dir", { path: fontsDir.endsWith("/") ? fontsDir : `${fontsDir}/` }).then(
      () => setFontsProblem(null),
      (error: unknown) => setFontsProblem(`the fonts folder could not be opened: ${plainError(errorText(error))}`),
    );
  };
  const world = selectedWorld(settings);
  const view = settings.view;
  const family = families.find((f) => f.name === view.fontFamily);
  const limit = (path: string) => NUMBER_LIMITS[path];
  return (
    <Dialog title="Settings" onClose={props.onClose} wide>
      {store.problem && (
        <p class="notice problem" role="alert" id="settings-problem">
          {store.problem}{" "}
          {store.holding && (
            <button type="button" id="settings-start-afresh" onClick={() => void store.releaseHeld()}>
              Replace it with these settings
            </button>
          )}
        </p>
      )}
      <Fieldset legend="Game text">
        <Select
          label="Font"
          id="setting-font"
          value={view.fontFamily ?? ""}
          options={[
            { value: "", label: "Built-in (default)" },
            ...families.filter((f) => f.monospace || f.name === view.fontFamily).map((f) => ({ value: f.name, label: f.name })),
          ]}
          onChange={(value) => store.update((d) => void (d.view.fontFamily = value === "" ? null : value))}
        />
        {family?.sizes && family.sizes.length > 0 ? (
          <Select
            label="Size"
            id="setting-font-size"
            value={String(view.fontSize)}
            options={family.sizes.map((s) => ({ value: String(s), label: `${s}` }))}
            onChange={(value) => store.update((d) => void (d.view.fontSize = Number(value)))}
          />
        ) : (
          <NumberField
            label="Size"
            id="setting-font-size"
            value={view.fontSize}
            {...limit("view.fontSize")}
            onChange={(value) => store.update((d) => void (d.view.fontSize = value))}
          />
        )}
        <Select
          label="Colours"
          id="setting-palette"
          value={view.palette}
          options={PALETTES.map((p) => ({ value: p.id, label: p.label }))}
          onChange={(value) => store.update((d) => void (d.view.palette = value))}
        />
        <p class="field-note" id="fonts-folder">
          Fonts you add to {fontsDir === null ? "the fonts folder" : <code>{fontsDir}</code>} are offered here after the next start.{" "}
          <button type="button" id="open-fonts-folder" disabled={fontsDir === null} onClick={openFontsDir}>
            Open the fonts folder
          </button>
        </p>
        {fontsProblem && (
          <p class="notice problem" role="alert">
            {fontsProblem}
          </p>
        )}
        <NumberField
          label="Scrollback lines"
          id="setting-scrollback"
          value={view.scrollbackLines}
          step={1000}
          {...limit("view.scrollbackLines")}
          onChange={(value) => store.update((d) => void (d.view.scrollbackLines = Math.round(value)))}
        />
      </Fieldset>
      <Fieldset legend="Input">
        <TextField
          label="Command separator"
          id="setting-separator"
          size={3}
          value={settings.input.separator}
          warning={settings.input.separator === "" ? "no separator: a line is always sent as one command" : null}
          onInput={(value) => store.update((d) => void (d.input.separator = value))}
        />
        <Checkbox
          label="Show sent commands in the game text (local echo)"
          id="setting-local-echo"
          checked={settings.input.localEcho}
          onChange={(on) => store.update((d) => void (d.input.localEcho = on))}
        />
      </Fieldset>
      <Fieldset legend="Alerts">
        <Checkbox
          label="Beep when the game asks for attention"
          id="setting-beep"
          checked={settings.alerts.beep}
          onChange={(on) => store.update((d) => void (d.alerts.beep = on))}
        />
      </Fieldset>
      {world && <SessionFields world={world} onChange={(change) => store.update((d) => changeWorld(d, world.id, change))} />}
      <Fieldset legend="All settings">
        <button type="button" id="export-all" onClick={props.onExport}>
          Export everything…
        </button>{" "}
        <button type="button" id="import-all" onClick={props.onImport}>
          Import…
        </button>
      </Fieldset>
    </Dialog>
  );
}

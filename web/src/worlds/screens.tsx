// The page's screens: the connection bar, settings, triggers and aliases, over the stored
// documents the main window hands in, with its hooks to connect and to report.

import "../ui/screens.css";
import { render } from "preact";
import { useEffect, useState } from "preact/hooks";
import { errorText, type QuorathBridge } from "../bridge";
import { AutomationScreen } from "../automation/AutomationScreen";
import type { SoundPlayer } from "../automation/sound";
import type { AutomationStore } from "../automation/store";
import { buildExport, importedAutomation, importedSettings, readExport } from "../export/export";
import { SettingsScreen } from "../settings/SettingsScreen";
import type { SettingsStore } from "../settings/store";
import { onShortcut, withShortcut } from "../ui/shortcuts";
import { ConnectBar } from "./ConnectBar";
import type { World } from "../settings/worlds";

export interface ScreenHooks {
  /** The player asked to connect to this world. */
  connect: (world: World) => void;
  disconnect: () => void;
  /** A status-line message; `topic` names what a problem is about, so that mending it can clear it. */
  message: (text: string, problem: boolean, topic?: string) => void;
  /** The problem about `topic` is answered. */
  clear: (topic: string) => void;
}

/** What the screens need: the stored documents they edit and the sounds a trigger form tries. */
export interface ScreenParts {
  bridge: QuorathBridge;
  settings: SettingsStore;
  triggers: AutomationStore;
  sounds: SoundPlayer;
}

export interface ClientScreens {
  /** The main page tells when its connection is under way (connecting or connected) and when not. */
  connectionActive(active: boolean): void;
  /** Opens a screen, as its button does. */
  open(screen: Screen): void;
}

export type Screen = "settings" | "triggers" | "aliases";

/** Draws the connection bar and the screen buttons into `bar`; the screens open over the page. */
export function mountScreens(bar: HTMLElement, parts: ScreenParts, hooks: ScreenHooks): ClientScreens {
  const { bridge, settings, triggers, sounds } = parts;
  let setActive: (active: boolean) => void = () => undefined;
  let openScreen: (screen: Screen) => void = () => undefined;
  for (const screen of ["settings", "triggers", "aliases"] as const) onShortcut(screen, () => openScreen(screen));

  const exportAll = async () => {
    try {
      const path = await bridge.invoke("export_all", { export: buildExport(settings.settings, triggers.document), fileName: "quorath-settings.quorath" });
      if (typeof path === "string") hooks.message(`settings exported to ${path}`, false);
    } catch (error) {
      hooks.message(`the settings could not be exported: ${errorText(error)}`, true);
    }
  };
  const importAll = async () => {
    try {
      const value = await bridge.invoke("import_pick");
      if (value === null) return;
      const read = readExport(value);
      if ("error" in read) {
        hooks.message(read.error, true);
        return;
      }
      if (read.settings) settings.replace(importedSettings(settings.settings, read.settings));
      if (read.automation) triggers.replace(importedAutomation(triggers.document, read.automation));
      let mapsFailed = 0;
      for (const { world, character, map } of read.maps.values()) {
        await bridge.invoke("save_map", { world, character, map }).catch(() => (mapsFailed += 1));
      }
      const maps = read.maps.size - mapsFailed;
      hooks.message(
        `settings imported (${maps} map${maps === 1 ? "" : "s"}${mapsFailed > 0 ? `; ${mapsFailed} could not be stored` : ""}); the settings they replace are kept aside`,
        mapsFailed > 0,
      );
    } catch (error) {
      hooks.message(`the settings could not be imported: ${errorText(error)}`, true);
    }
  };

  function Screens() {
    const [active, setActiveState] = useState(false);
    const [screen, setScreen] = useState<Screen | null>(null);
    useEffect(() => {
      setActive = setActiveState;
      openScreen = setScreen;
    }, []);
    // Back to the command line, so that the next key typed is not lost.
    const closeScreen = () => {
      setScreen(null);
      document.getElementById("input")?.focus();
    };
    useEffect(() => {
      if (settings.problem) hooks.message(settings.problem, true);
      else if (triggers.problem) hooks.message(triggers.problem, true);
    }, []);
    return (
      <>
        <ConnectBar
          store={settings}
          bridge={bridge}
          active={active}
          onConnect={hooks.connect}
          onDisconnect={hooks.disconnect}
          onMessage={hooks.message}
          onClear={hooks.clear}
        />
        <div class="toolbar screens">
          <button type="button" id="open-settings" title={withShortcut("Settings", "settings")} onClick={() => setScreen("settings")}>
            Settings
          </button>
          <button type="button" id="open-triggers" title={withShortcut("Triggers", "triggers")} onClick={() => setScreen("triggers")}>
            Triggers
          </button>
          <button type="button" id="open-aliases" title={withShortcut("Aliases", "aliases")} onClick={() => setScreen("aliases")}>
            Aliases
          </button>
        </div>
        {screen === "settings" && (
          <SettingsScreen store={settings} bridge={bridge} onClose={closeScreen} onExport={() => void exportAll()} onImport={() => void importAll()} />
        )}
        {(screen === "triggers" || screen === "aliases") && (
          <AutomationScreen store={triggers} settings={settings} bridge={bridge} sounds={sounds} initialTab={screen} onClose={closeScreen} />
        )}
      </>
    );
  }

  render(<Screens />, bar);
  return {
    connectionActive: (active) => setActive(active),
    open: (screen) => openScreen(screen),
  };
}

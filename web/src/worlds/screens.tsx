// Starts the page's stored documents and its screens: the connection bar, settings, triggers and
// aliases. The main page hands in how to connect, send and report; it gets back the stores and
// the automation to run on its lines and typed commands.

import "../ui/screens.css";
import { render } from "preact";
import { useEffect, useState } from "preact/hooks";
import { errorText, type QuorathBridge } from "../bridge";
import { AutomationScreen } from "../automation/AutomationScreen";
import { Automation } from "../automation/runtime";
import { whenIdle } from "../view/frame";
import { SoundPlayer } from "../automation/sound";
import { AutomationStore } from "../automation/store";
import { buildExport, importedAutomation, importedSettings, readExport } from "../export/export";
import { SettingsScreen } from "../settings/SettingsScreen";
import { SettingsStore } from "../settings/store";
import { onShortcut, withShortcut } from "../ui/shortcuts";
import { ConnectBar } from "./ConnectBar";
import { LiveSession } from "./live_session";
import { selectedWorld } from "../settings/world_selection";
import { sessionConfig, type World } from "../settings/worlds";

export interface ScreenHooks {
  /** Opens a connection to the world; answers its id, or rejects with the error text. */
  connect(world: World, config: ReturnType<typeof sessionConfig>, username: string | null): Promise<number>;
  disconnect(): void;
  send(commands: string[]): void;
  /** A status-line message; `topic` names what a problem is about, so that mending it can clear it. */
  message(text: string, problem: boolean, topic?: string): void;
  /** The problem about `topic` is answered. */
  clear(topic: string): void;
}

export interface ClientScreens {
  settings: SettingsStore;
  triggers: AutomationStore;
  automation: Automation;
  sounds: SoundPlayer;
  /** The main page tells when its connection is under way (connecting or connected) and when not. */
  connectionActive(active: boolean): void;
  /** Opens a screen, as its button does. */
  open(screen: Screen): void;
}

export type Screen = "settings" | "triggers" | "aliases";

export async function startScreens(bridge: QuorathBridge, bar: HTMLElement, hooks: ScreenHooks): Promise<ClientScreens> {
  const [settings, triggers] = await Promise.all([SettingsStore.open(bridge), AutomationStore.open(bridge)]);
  const sounds = new SoundPlayer(bridge, (text) => hooks.message(text, true));
  const automation = new Automation(triggers, settings, {
    send: (commands) => hooks.send(commands.flatMap((c) => automation.expand(c))),
    playSound: (path) => sounds.play(path),
    beep: () => void bridge.invoke("system_beep").catch(() => undefined),
  }, whenIdle);
  let live: LiveSession | null = null;
  let setActive: (active: boolean) => void = () => undefined;
  let openScreen: (screen: Screen) => void = () => undefined;
  for (const screen of ["settings", "triggers", "aliases"] as const) onShortcut(screen, () => openScreen(screen));

  const connect = async (world: World) => {
    const config = sessionConfig(world, settings.settings.input.localEcho);
    const username = world.character === "" ? null : world.character;
    automation.setWorld(world.id);
    live = null;
    try {
      const id = await hooks.connect(world, config, username);
      live = new LiveSession(bridge, id, world.id, username, config);
    } catch {
      // The main page reports a refused connection itself.
    }
  };

  // Session settings changed in the settings screen reach the live connection.
  settings.subscribe((current) => {
    const world = selectedWorld(current);
    if (!live || !world || world.id !== live.worldId) return;
    live.apply(sessionConfig(world, current.input.localEcho)).catch((error: unknown) =>
      hooks.message(`the connection did not take the new settings: ${errorText(error)}`, true),
    );
  });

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
        <ConnectBar store={settings} bridge={bridge} active={active} onConnect={(world) => void connect(world)}
          onDisconnect={hooks.disconnect} onMessage={hooks.message} onClear={hooks.clear} />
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

  automation.setWorld(selectedWorld(settings.settings)?.id ?? null);
  render(<Screens />, bar);
  return {
    settings,
    triggers,
    automation,
    sounds,
    connectionActive: (active) => {
      if (!active) live = null;
      setActive(active);
    },
    open: (screen) => openScreen(screen),
  };
}

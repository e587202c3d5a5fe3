// Everything the panels add to a main window, behind the few calls the page's main script makes:
// GMCP in, connection start and end, the lines the player sends.

import { beforeClose } from "../before_close";
import { errorText, type QuorathBridge } from "../bridge";
import { ChatController } from "../chat/chat_controller";
import { ChatPanel } from "../chat/chat_panel";
import type { RoutedEvent } from "../events";
import { GmcpHub } from "../gmcp/dispatch";
import { MapController } from "../map/map_controller";
import { MapPanel } from "../map/map_panel";
import type { MenuEntry } from "../ui/menu";
import { SHORTCUTS, onShortcut } from "../ui/shortcuts";
import type { Screen } from "../worlds/screens";
import { UpdateChecker } from "../updates/update_check";
import { LayoutStore, type SettingsSection } from "../layout/layout_store";
import { mountPanels } from "./mount";

export interface PagePanels {
  hub: GmcpHub;
  /** One "events" batch of the current connection: its GMCP messages and channel lines. */
  events(events: readonly RoutedEvent[]): void;
  /** Moves the chat between the side column and its own window. */
  toggleChat(): void;
  connected(world: string, user: string | null): void;
  disconnected(): void;
  /** The lines about to be sent, after separator splitting and alias expansion. */
  sent(lines: readonly string[]): void;
}

export function startPanels(options: {
  bridge: QuorathBridge;
  settings: SettingsSection | null;
  /** Sends commands on the current connection, as typed lines would be. */
  send: (lines: string[]) => void;
  /** Shows a client message (an error) to the player; `topic` names what it is about. */
  report: (text: string, topic?: string) => void;
  /** The problem about `topic` is answered. */
  clear: (topic: string) => void;
  /** Opens one of the page's screens. */
  openScreen: (screen: Screen) => void;
  /** Gives the command line the focus back. */
  focusInput: () => void;
}): PagePanels {
  const { bridge } = options;
  const hub = new GmcpHub();
  const layouts = new LayoutStore(options.settings);
  const maps = new MapController(bridge, options.send);
  const updates = new UpdateChecker(bridge);
  const chat = new ChatController(bridge, layouts, options.report, options.settings, options.clear);
  hub.onMessage((pkg, data) => maps.onGmcp(pkg, data));

  const newWindow = () => {
    bridge.invoke("new_window", { width: window.outerWidth }).catch((error: unknown) => options.report(`cannot open a new window: ${errorText(error)}`));
  };
  const applyTranslucent = (enabled: boolean) => {
    document.documentElement.classList.toggle("translucent", enabled);
    bridge.invoke("set_translucent", { enabled }).catch(() => {});
  };
  applyTranslucent(layouts.layout.translucent);
  layouts.subscribe((layout) => {
    if (document.documentElement.classList.contains("translucent") !== layout.translucent) applyTranslucent(layout.translucent);
  });

  const menu = (): MenuEntry[] => [
    { label: "Settings…", shortcut: SHORTCUTS.settings, onSelect: () => options.openScreen("settings") },
    { label: "Triggers…", shortcut: SHORTCUTS.triggers, onSelect: () => options.openScreen("triggers") },
    { label: "Aliases…", shortcut: SHORTCUTS.aliases, onSelect: () => options.openScreen("aliases") },
    "separator",
    { label: "Chat in its own window", checked: layouts.layout.chat === "window", onSelect: () => void chat.toggleWindow() },
    { label: "New window", shortcut: SHORTCUTS.newWindow, onSelect: newWindow },
    {
      label: "Translucent window",
      checked: layouts.layout.translucent,
      onSelect: () => layouts.change((d) => (d.translucent = !d.translucent)),
    },
    "separator",
    { label: "Check for updates…", onSelect: () => void updates.check(true) },
  ];

  onShortcut("newWindow", newWindow);
  onShortcut("menu", () => document.getElementById("window-menu")?.click());
  onShortcut("panels", () => document.getElementById("window-menu")?.focus());
  // A panel the shortcut asks for is shown first, then given the focus once it is drawn.
  const focusPanel = (id: "map" | "chat", selector: string) => {
    if (id === "chat" && layouts.layout.chat === "window") void chat.dock();
    else if (!layouts.layout.panels[id].shown) layouts.change((d) => (d.panels[id].shown = true));
    requestAnimationFrame(() => document.querySelector<HTMLElement>(`[data-panel=${id}] ${selector}`)?.focus());
  };
  onShortcut("map", () => focusPanel("map", ".map-canvas"));
  onShortcut("chat", () => focusPanel("chat", '[role=tab][tabindex="0"], .chat-move'));
  window.addEventListener("pagehide", () => void maps.flush());
  beforeClose(() => maps.flush());

  mountPanels({
    hub,
    layouts,
    updates,
    extra: {
      map: () => <MapPanel maps={maps} layouts={layouts} onWalk={options.focusInput} />,
      chat: () => <ChatPanel chat={chat} />,
    },
    menu,
    showChat: () => void chat.dock(),
  });
  void updates.check(false);

  return {
    hub,
    events: (events) => {
      for (const event of events) if (event.t === "gmcp" && event.sink === "main") hub.dispatch(event.package, event.data);
      chat.events(events);
    },
    toggleChat: () => void chat.toggleWindow(),
    connected: (world, user) => {
      hub.reset();
      maps.startSession(world, user);
      chat.startSession();
    },
    disconnected: () => void maps.flush(),
    sent: (lines) => maps.noteSent(lines),
  };
}

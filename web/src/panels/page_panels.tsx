// What the panels add to a main window: the side column with the map and the chat, the window
// menu and the panels' shortcuts.

import { beforeClose } from "../before_close";
import { errorText, type QuorathBridge } from "../bridge";
import type { ChatController } from "../chat/chat_controller";
import { ChatPanel } from "../chat/chat_panel";
import type { GmcpHub } from "../gmcp/dispatch";
import type { MapController } from "../map/map_controller";
import { MapPanel } from "../map/map_panel";
import type { MenuEntry } from "../ui/menu";
import { SHORTCUTS, onShortcut } from "../ui/shortcuts";
import type { Screen } from "../worlds/screens";
import type { UpdateChecker } from "../updates/update_check";
import type { LayoutStore } from "../layout/layout_store";
import { mountPanels } from "./mount";

/** The parts the panels show and act on; the main window builds them and feeds them its events. */
export interface PanelParts {
  bridge: QuorathBridge;
  hub: GmcpHub;
  layouts: LayoutStore;
  maps: MapController;
  updates: UpdateChecker;
  chat: ChatController;
}

export interface PanelHooks {
  /** Shows a client message (an error) to the player; `topic` names what it is about. */
  report: (text: string, topic?: string) => void;
  /** Opens one of the page's screens. */
  openScreen: (screen: Screen) => void;
  /** Gives the command line the focus back. */
  focusInput: () => void;
}

/** Puts the side column, its window menu and its shortcuts into the main window. */
export function mountPagePanels(parts: PanelParts, hooks: PanelHooks): void {
  const { bridge, hub, layouts, maps, updates, chat } = parts;
  const newWindow = () => {
    bridge.invoke("new_window", { width: window.outerWidth }).catch((error: unknown) => hooks.report(`cannot open a new window: ${errorText(error)}`));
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
    { label: "Settings…", shortcut: SHORTCUTS.settings, onSelect: () => hooks.openScreen("settings") },
    { label: "Triggers…", shortcut: SHORTCUTS.triggers, onSelect: () => hooks.openScreen("triggers") },
    { label: "Aliases…", shortcut: SHORTCUTS.aliases, onSelect: () => hooks.openScreen("aliases") },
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
      map: () => <MapPanel maps={maps} layouts={layouts} onWalk={hooks.focusInput} />,
      chat: () => <ChatPanel chat={chat} />,
    },
    menu,
    showChat: () => void chat.dock(),
  });
  void updates.check(false);
}

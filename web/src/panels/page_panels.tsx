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
import { UpdateChecker } from "../updates/update_check";
import { LayoutStore, type SettingsSection } from "./layout_store";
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
  /** Shows a client message (an error) to the player. */
  report: (text: string) => void;
}): PagePanels {
  const { bridge } = options;
  const hub = new GmcpHub();
  const layouts = new LayoutStore(options.settings);
  const maps = new MapController(bridge, options.send);
  const updates = new UpdateChecker(bridge);
  const chat = new ChatController(bridge, layouts, options.report, options.settings);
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
    { label: "Chat in its own window", checked: layouts.layout.chat === "window", onSelect: () => void chat.toggleWindow() },
    { label: "New window", shortcut: "Ctrl+Shift+N", onSelect: newWindow },
    {
      label: "Translucent window",
      checked: layouts.layout.translucent,
      onSelect: () => layouts.change((d) => (d.translucent = !d.translucent)),
    },
    "separator",
    { label: "Check for updates…", onSelect: () => void updates.check(true) },
  ];

  document.addEventListener("keydown", (event) => {
    if (event.ctrlKey && event.shiftKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === "n") {
      event.preventDefault();
      newWindow();
    }
  });
  window.addEventListener("pagehide", () => void maps.flush());
  beforeClose(() => maps.flush());

  mountPanels({
    hub,
    layouts,
    updates,
    extra: {
      map: () => <MapPanel maps={maps} layouts={layouts} />,
      chat: () => <ChatPanel chat={chat} />,
    },
    menu,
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

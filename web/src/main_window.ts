// The main window's page, put together: the connection bar and its screens, the game view, the
// input line, the status line and the side panels. Each part is built here and handed the others
// it needs; the session's events, the settings and the keys of the whole page are routed here.

import { MISSING_BRIDGE, errorText, type QuorathBridge } from "./bridge";
import type { RoutedEvent, SessionEvent } from "./events";
import { Automation } from "./automation/runtime";
import { SoundPlayer } from "./automation/sound";
import { AutomationStore } from "./automation/store";
import { ChatController } from "./chat/chat_controller";
import { GmcpHub } from "./gmcp/dispatch";
import { InputHistory } from "./input/history";
import { InputLine } from "./input/input_line";
import { LayoutStore } from "./layout/layout_store";
import { MapController } from "./map/map_controller";
import { mountPagePanels } from "./panels/page_panels";
import { Session, type ConnectionStatus } from "./session/session";
import { HISTORY_LIMIT, type PageSettings } from "./settings/defaults";
import { findPalette, shownColour } from "./settings/palettes";
import { SettingsStore } from "./settings/store";
import { selectedWorld } from "./settings/world_selection";
import { sessionConfig, type World } from "./settings/worlds";
import { StatusLine, plainError } from "./status";
import { UpdateChecker } from "./updates/update_check";
import { whenIdle } from "./view/frame";
import { GameView } from "./view/game_view";
import { DEFAULT_FAMILY, DEFAULT_SIZE_PX, bridgeGlyphs } from "./view/glyphs";
import { openSearchBar } from "./view/search_bar";
import { LiveSession } from "./worlds/live_session";
import { mountScreens, type ClientScreens } from "./worlds/screens";

const DEFAULT_SCROLLBACK = 100_000;

/** The elements of index.html the parts are drawn into. */
export interface MainWindowElements {
  connectBar: HTMLElement;
  chatButton: HTMLButtonElement;
  output: HTMLElement;
  inputForm: HTMLFormElement;
  input: HTMLInputElement;
  status: HTMLElement;
  searchSlot: HTMLElement;
}

/** The link opener says "Operation not supported" when no program is set up to open web links. */
function linkError(text: string): string {
  return /not supported/i.test(text) ? "no program on this computer is set up to open web links" : plainError(text);
}

/**
 * Builds the page into its elements; without a bridge (the page opened outside the program) only
 * the status line, saying so. Resolves once the stored documents are read and every part is up.
 */
export async function startMainWindow(bridge: QuorathBridge | null, elements: MainWindowElements): Promise<void> {
  const statusLine = new StatusLine(({ text, problem }) => {
    elements.status.textContent = text;
    elements.status.classList.toggle("problem", problem);
  });
  const showStatus = (text: string, problem = false, topic: string | null = null) => statusLine.message(text, problem, topic);
  if (!bridge) {
    showStatus(MISSING_BRIDGE, true);
    elements.chatButton.disabled = true;
    return;
  }
  try {
    await compose(bridge, elements, statusLine);
  } catch (error) {
    showStatus(`the page could not start: ${errorText(error)}`, true);
    return;
  }
  document.getElementById("host")?.focus();
}

async function compose(bridge: QuorathBridge, elements: MainWindowElements, statusLine: StatusLine): Promise<void> {
  const { output, searchSlot } = elements;
  const showStatus = (text: string, problem = false, topic: string | null = null) => statusLine.message(text, problem, topic);
  let screens: ClientScreens | null = null;
  let input: InputLine | null = null;
  let live: LiveSession | null = null;
  let panelsUp = false;

  const sendCommands = (lines: string[]) => {
    const id = session.id;
    if (id === null || !session.connected || lines.length === 0) return;
    if (panelsUp) maps.noteSent(lines);
    bridge.invoke("send_lines", { id, lines }).then(
      () => statusLine.clear("send"),
      (error: unknown) => showStatus(`could not send: ${plainError(errorText(error))}`, true, "send"),
    );
  };

  // The view is there before the connection bar can connect; the settings then give its font.
  const view = new GameView(output, {
    glyphs: bridgeGlyphs(bridge),
    family: DEFAULT_FAMILY,
    sizePx: DEFAULT_SIZE_PX,
    scrollbackLines: DEFAULT_SCROLLBACK,
    label: "Game text",
    openLink: (url) => {
      input?.focus();
      bridge.shell("opener.open_url", { url }).then(
        () => statusLine.clear("link"),
        (error: unknown) => showStatus(`could not open the link: ${linkError(errorText(error))}`, true, "link"),
      );
    },
  });

  /** The connection's state on the status line, the connect bar and the input line. */
  const showConnection = ({ state, text, problem, active }: ConnectionStatus) => {
    statusLine.connection(text, problem, active);
    if (!active) live = null;
    screens?.connectionActive(active);
    if (!active) input?.setMasked(false);
    if (state === "connected") input?.focus();
  };

  /** One "events" message: game text to the view, channel talk to the chat, signals to their owners. */
  const onSessionEvents = (events: RoutedEvent[]) => {
    const main: SessionEvent[] = [];
    if (panelsUp) {
      for (const event of events) if (event.t === "gmcp" && event.sink === "main") hub.dispatch(event.package, event.data);
      chat.events(events);
    }
    for (const event of events) {
      // GMCP and channel talk are the panels' and the chat's.
      if (event.t === "gmcp" || event.sink === "comm") continue;
      if (event.t === "inputMasked") input?.setMasked(event.masked);
      else if (event.t === "alert") {
        if (settings.settings.alerts.beep) void bridge.invoke("system_beep").catch(() => {});
      } else main.push(event);
    }
    view.feed(main);
  };

  const session = new Session(bridge, {
    reader: view,
    began: (worldId, username) => {
      if (!panelsUp) return;
      hub.reset();
      maps.startSession(worldId, username);
      chat.startSession();
    },
    status: showConnection,
    events: onSessionEvents,
    ended: () => {
      if (panelsUp) void maps.flush();
    },
    notice: (text) => view.appendLocal(text),
  });

  const [settings, triggers] = await Promise.all([SettingsStore.open(bridge), AutomationStore.open(bridge)]);
  const sounds = new SoundPlayer(bridge, (text) => showStatus(text, true));
  const automation = new Automation(
    triggers,
    settings,
    {
      send: (commands) => sendCommands(commands.flatMap((c) => automation.expand(c))),
      playSound: (path) => sounds.play(path),
      beep: () => void bridge.invoke("system_beep").catch(() => undefined),
    },
    whenIdle,
  );

  const connectTo = async (world: World) => {
    const config = sessionConfig(world, settings.settings.input.localEcho);
    const username = world.character === "" ? null : world.character;
    automation.setWorld(world.id);
    live = null;
    try {
      const id = await session.connect(world.host, world.port, config, world.id, username);
      live = new LiveSession(bridge, id, world.id, username, config);
    } catch {
      // The session reports a refused connection itself.
    }
  };
  // Session settings changed in the settings screen reach the live connection.
  settings.subscribe((current) => {
    const world = selectedWorld(current);
    if (!live || !world || world.id !== live.worldId) return;
    live
      .apply(sessionConfig(world, current.input.localEcho))
      .catch((error: unknown) => showStatus(`the connection did not take the new settings: ${errorText(error)}`, true));
  });
  automation.setWorld(selectedWorld(settings.settings)?.id ?? null);
  screens = mountScreens(
    elements.connectBar,
    { bridge, settings, triggers, sounds },
    {
      connect: (world) => void connectTo(world),
      disconnect: () => session.disconnect(),
      message: (text, problem, topic) => showStatus(text, problem, topic ?? null),
      clear: (topic) => statusLine.clear(topic),
    },
  );
  const current = settings.settings;

  /** The view's font, zoom, scrollback and colours as the settings say. */
  const applyViewSettings = (settings: Readonly<PageSettings>) => {
    const { fontFamily, fontSize, zoom, scrollbackLines, palette } = settings.view;
    const sizePx = Math.max(6, Math.round(fontSize * zoom));
    const colours = findPalette(palette);
    view.terminal.configure({ family: fontFamily ?? DEFAULT_FAMILY, sizePx, scrollbackLines, shownColour: (rgb) => shownColour(colours, rgb) });
    // The input line in the same size (its face is the embedded font's, or the chosen family's).
    document.documentElement.style.setProperty("--game-font-size", `${sizePx / (window.devicePixelRatio || 1)}px`);
  };
  applyViewSettings(current);
  settings.subscribe(applyViewSettings);

  // Each finished game line meets the triggers: a gagged one is dropped, a highlighted one repainted.
  view.onLine((line) => void automation.line(line));

  const line = new InputLine(elements.input, {
    separator: () => settings.settings.input.separator,
    history: new InputHistory(HISTORY_LIMIT, current.input.history),
    onHistoryChange: (entries) => settings.update((draft) => void (draft.input.history = entries), true),
    canSend: () => session.connected,
    onRefused: () => showStatus("not connected", true),
    recentText: (count) => view.terminal.recentTexts(count),
  });
  input = line;
  // Aliases: a typed line is split at the separator and each command expanded.
  line.setExpander((typed) => automation.expand(typed));
  line.onSubmit((lines) => {
    view.scroll("bottom");
    sendCommands(lines);
  });
  line.onViewKey((key) => view.scroll(key));

  const hub = new GmcpHub();
  const layouts = new LayoutStore(settings);
  const maps = new MapController(bridge, sendCommands);
  const updates = new UpdateChecker(bridge);
  const chat = new ChatController(
    bridge,
    layouts,
    (text, topic) => showStatus(text, true, topic ?? null),
    settings,
    (topic) => statusLine.clear(topic),
  );
  hub.onMessage((pkg, data) => maps.onGmcp(pkg, data));
  mountPagePanels(
    { bridge, hub, layouts, maps, updates, chat },
    {
      report: (text, topic) => showStatus(text, true, topic ?? null),
      openScreen: (screen) => screens.open(screen),
      focusInput: () => line.focus(),
    },
  );
  panelsUp = true;
  elements.chatButton.addEventListener("click", () => void chat.toggleWindow());

  elements.inputForm.addEventListener("submit", (event) => event.preventDefault());

  // Typing while the game view has the focus goes to the input line.
  output.addEventListener("keydown", (event) => {
    if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) line.focus();
  });
  document.addEventListener("keydown", (event) => onPageKey(event));
  // Keys before the flood: the next key of a line being typed comes only once this one is taken.
  document.addEventListener("keydown", () => view.yieldToInput(), { capture: true });
  document.addEventListener("keydown", (event) => onEscape(event));

  /**
   * Escape in the command line moves the focus to the game view, from where Tab reaches the rest
   * of the page; Escape in the game view, or anywhere else that nothing else took it, brings the
   * focus back to the command line.
   */
  function onEscape(event: KeyboardEvent): void {
    if (event.key !== "Escape" || event.ctrlKey || event.altKey || event.metaKey) return;
    const target = event.target instanceof Element ? event.target : null;
    // The game view's own Escape ends its line-by-line reading; the focus then goes back as well.
    if (event.defaultPrevented && !output.contains(target)) return;
    if (target === line.element) {
      event.preventDefault();
      output.focus();
    } else if (!target?.closest("dialog, [role=menu], [role=alertdialog], select")) {
      line.focus();
    }
  }

  /** Keys of the whole page: search, zoom, and copying the view's selection from the input line. */
  function onPageKey(event: KeyboardEvent): void {
    if (event.defaultPrevented || !(event.ctrlKey || event.metaKey) || event.altKey) return;
    switch (event.key) {
      case "f":
      case "F":
        event.preventDefault();
        if (searchSlot.hidden) openSearchBar(searchSlot, view.terminal, () => line.focus());
        else searchSlot.querySelector("input")?.focus();
        return;
      case "+":
      case "=":
      case "-":
      case "0":
        event.preventDefault();
        settings.update((draft) => {
          const zoom = event.key === "0" ? 1 : draft.view.zoom + (event.key === "-" ? -0.1 : 0.1);
          draft.view.zoom = Math.round(Math.min(4, Math.max(0.5, zoom)) * 10) / 10;
        });
        return;
      case "c":
      case "C": {
        // The input line's own selection is copied as usual; otherwise the view's.
        const field = line.element;
        const own = document.activeElement === field && field.selectionStart !== field.selectionEnd;
        if (!own && view.terminal.copy()) event.preventDefault();
        return;
      }
    }
  }
}

// The main window's page: connection bar, game view, input line and status line. The parts of
// the page meet here: the view's and the input line's hooks, the stored settings, and the
// session's events.

import "./style.css";
import { MISSING_BRIDGE, errorText, findBridge, type QuorathBridge } from "./bridge";
import type { RoutedEvent, SessionEvent } from "./events";
import { InputHistory } from "./input/history";
import { InputLine } from "./input/input_line";
import { HISTORY_LIMIT, type PageSettings } from "./settings/defaults";
import { findPalette, shownColour } from "./settings/palettes";
import { StatusLine, plainError } from "./status";
import { GameView } from "./view/game_view";
import { DEFAULT_FAMILY, DEFAULT_SIZE_PX, bridgeGlyphs } from "./view/glyphs";
import { openSearchBar } from "./view/search_bar";
import { startScreens, type ClientScreens } from "./worlds/screens";
import { startPanels, type PagePanels } from "./panels/page_panels";
import { Session, type ConnectionStatus } from "./session/session";

const DEFAULT_SCROLLBACK = 100_000;

function byId<T extends HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`page element #${id} is missing`);
  return element as T;
}

const connectBar = byId<HTMLElement>("connect-bar");
const chatButton = byId<HTMLButtonElement>("open-chat");
const output = byId<HTMLElement>("output");
const inputForm = byId<HTMLFormElement>("input-form");
const status = byId<HTMLElement>("status");
const searchSlot = byId<HTMLElement>("search");

let view: GameView;
let screens: ClientScreens;
let input: InputLine;
let panels: PagePanels | null = null;
let session: Session;

const statusLine = new StatusLine(({ text, problem }) => {
  status.textContent = text;
  status.classList.toggle("problem", problem);
});

function showStatus(text: string, problem = false, topic: string | null = null): void {
  statusLine.message(text, problem, topic);
}

/** The connection's state on the status line, the connect bar and the input line. */
function showConnection({ state, text, problem, active }: ConnectionStatus): void {
  statusLine.connection(text, problem, active);
  screens?.connectionActive(active);
  if (!active) input?.setMasked(false);
  if (state === "connected") input?.focus();
}

/** One "events" message: game text to the view, channel talk to the chat, signals to their owners. */
function onSessionEvents(bridge: QuorathBridge, events: RoutedEvent[]): void {
  const main: SessionEvent[] = [];
  panels?.events(events);
  for (const event of events) {
    // GMCP and channel talk are the panels' and the chat's.
    if (event.t === "gmcp" || event.sink === "comm") continue;
    if (event.t === "inputMasked") input?.setMasked(event.masked);
    else if (event.t === "alert") {
      if (screens.settings.settings.alerts.beep) void bridge.invoke("system_beep").catch(() => {});
    } else main.push(event);
  }
  view.feed(main);
}

/** The link opener says "Operation not supported" when no program is set up to open web links. */
function linkError(text: string): string {
  return /not supported/i.test(text) ? "no program on this computer is set up to open web links" : plainError(text);
}

function sendCommands(bridge: QuorathBridge, lines: string[]): void {
  const id = session.id;
  if (id === null || !session.connected || lines.length === 0) return;
  panels?.sent(lines);
  bridge.invoke("send_lines", { id, lines }).then(
    () => statusLine.clear("send"),
    (error: unknown) => showStatus(`could not send: ${plainError(errorText(error))}`, true, "send"),
  );
}

/** The view's font, zoom, scrollback and colours as the settings say. */
function applyViewSettings(settings: Readonly<PageSettings>): void {
  const { fontFamily, fontSize, zoom, scrollbackLines, palette } = settings.view;
  const sizePx = Math.max(6, Math.round(fontSize * zoom));
  const colours = findPalette(palette);
  view.terminal.configure({ family: fontFamily ?? DEFAULT_FAMILY, sizePx, scrollbackLines, shownColour: (rgb) => shownColour(colours, rgb) });
  // The input line in the same size (its face is the embedded font's, or the chosen family's).
  document.documentElement.style.setProperty("--game-font-size", `${sizePx / (window.devicePixelRatio || 1)}px`);
}

async function start(bridge: QuorathBridge): Promise<void> {
  // The view is there before the connection bar can connect; the settings then give its font.
  view = new GameView(output, {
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
  session = new Session(bridge, {
    reader: view,
    began: (worldId, username) => panels?.connected(worldId, username),
    status: showConnection,
    events: (events) => onSessionEvents(bridge, events),
    ended: () => panels?.disconnected(),
    notice: (text) => view.appendLocal(text),
  });
  screens = await startScreens(bridge, connectBar, {
    connect: (world, config, username) => session.connect(world.host, world.port, config, world.id, username),
    disconnect: () => session.disconnect(),
    send: (commands) => sendCommands(bridge, commands),
    message: (text, problem, topic) => showStatus(text, problem, topic ?? null),
    clear: (topic) => statusLine.clear(topic),
  });
  const settings = screens.settings;
  const current = settings.settings;

  applyViewSettings(current);
  settings.subscribe(applyViewSettings);
  // The end-to-end tests and the page benchmark read the view through this.
  Object.defineProperty(window, "quorathView", { value: view.terminal });

  // Each finished game line meets the triggers: a gagged one is dropped, a highlighted one repainted.
  view.onLine((line) => void screens.automation.line(line));

  input = new InputLine(byId<HTMLInputElement>("input"), {
    separator: () => settings.settings.input.separator,
    history: new InputHistory(HISTORY_LIMIT, current.input.history),
    onHistoryChange: (entries) => settings.update((draft) => void (draft.input.history = entries), true),
    canSend: () => session.connected,
    onRefused: () => showStatus("not connected", true),
    recentText: (count) => view.terminal.recentTexts(count),
  });
  // Aliases: a typed line is split at the separator and each command expanded.
  input.setExpander((line) => screens.automation.expand(line));
  input.onSubmit((lines) => {
    view.scroll("bottom");
    sendCommands(bridge, lines);
  });
  input.onViewKey((key) => view.scroll(key));

  panels = startPanels({
    bridge,
    settings,
    send: (lines) => sendCommands(bridge, lines),
    report: (text, topic) => showStatus(text, true, topic ?? null),
    clear: (topic) => statusLine.clear(topic),
    openScreen: (screen) => screens.open(screen),
    focusInput: () => input.focus(),
  });
  chatButton.addEventListener("click", () => panels?.toggleChat());

  inputForm.addEventListener("submit", (event) => event.preventDefault());

  // Typing while the game view has the focus goes to the input line.
  output.addEventListener("keydown", (event) => {
    if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) input.focus();
  });
  document.addEventListener("keydown", onPageKey);
  // Keys before the flood: the next key of a line being typed comes only once this one is taken.
  document.addEventListener("keydown", () => view.yieldToInput(), { capture: true });
  document.addEventListener("keydown", onEscape);
}

/**
 * Escape in the command line moves the focus to the game view, from where Tab reaches the rest of
 * the page; Escape in the game view, or anywhere else that nothing else took it, brings the focus
 * back to the command line.
 */
function onEscape(event: KeyboardEvent): void {
  if (event.key !== "Escape" || event.ctrlKey || event.altKey || event.metaKey) return;
  const target = event.target instanceof Element ? event.target : null;
  // The game view's own Escape ends its line-by-line reading; the focus then goes back as well.
  if (event.defaultPrevented && !output.contains(target)) return;
  if (target === input.element) {
    event.preventDefault();
    output.focus();
  } else if (!target?.closest("dialog, [role=menu], [role=alertdialog], select")) {
    input.focus();
  }
}

/** Keys of the whole page: search, zoom, and copying the view's selection from the input line. */
function onPageKey(event: KeyboardEvent): void {
  if (event.defaultPrevented || !(event.ctrlKey || event.metaKey) || event.altKey) return;
  switch (event.key) {
    case "f":
    case "F":
      event.preventDefault();
      if (searchSlot.hidden) openSearchBar(searchSlot, view.terminal, () => input.focus());
      else searchSlot.querySelector("input")?.focus();
      return;
    case "+":
    case "=":
    case "-":
    case "0":
      event.preventDefault();
      screens.settings.update((draft) => {
        const zoom = event.key === "0" ? 1 : draft.view.zoom + (event.key === "-" ? -0.1 : 0.1);
        draft.view.zoom = Math.round(Math.min(4, Math.max(0.5, zoom)) * 10) / 10;
      });
      return;
    case "c":
    case "C": {
      // The input line's own selection is copied as usual; otherwise the view's.
      const field = input.element;
      const own = document.activeElement === field && field.selectionStart !== field.selectionEnd;
      if (!own && view.terminal.copy()) event.preventDefault();
      return;
    }
  }
}

const bridge = findBridge();
if (bridge) {
  start(bridge).then(
    () => document.getElementById("host")?.focus(),
    (error: unknown) => showStatus(`the page could not start: ${errorText(error)}`, true),
  );
} else {
  showStatus(MISSING_BRIDGE, true);
  chatButton.disabled = true;
}

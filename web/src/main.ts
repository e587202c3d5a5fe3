// The main window's page: connection form, game text, input line and status line.

import "./style.css";
import { MISSING_BRIDGE, errorText, findBridge, type QuorathBridge } from "./bridge";
import { asRelayMessage, relayName, type RelayMessage } from "./comm_relay";
import { asConnectionEvent, type ConnectionEvent } from "./events";
import { InputHistory } from "./history";
import { paintRuns } from "./automation/paint";
import { findPalette, paletteRuns } from "./settings/palettes";
import { CommAssembler, LineAssembler, routeEvents, type CommLine, type Line } from "./lines";
import { LogView } from "./render";
import { statusText, type ConnectionState } from "./status";
import { startScreens, type ClientScreens } from "./worlds/screens";

const COMM_BACKLOG = 500;

function byId<T extends HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`page element #${id} is missing`);
  return element as T;
}

const connectBar = byId<HTMLElement>("connect-bar");
const chatButton = byId<HTMLButtonElement>("open-chat");
const output = byId<HTMLElement>("output");
const inputForm = byId<HTMLFormElement>("input-form");
const input = byId<HTMLInputElement>("input");
const status = byId<HTMLElement>("status");

const view = new LogView(output);
const history = new InputHistory();
const commBacklog: CommLine[] = [];

interface Connection {
  id: number | null;
  target: string;
  state: ConnectionState;
  main: LineAssembler;
  comm: CommAssembler;
}

let connection: Connection | null = null;
let screens: ClientScreens | null = null;

function showStatus(text: string, problem = false): void {
  status.textContent = text;
  status.classList.toggle("problem", problem);
}

function setState(next: ConnectionState, reason: string | null = null): void {
  if (!connection) return;
  connection.state = next;
  showStatus(statusText(next, connection.target, reason), next === "refused" || (next === "disconnected" && reason !== null));
  const active = next === "connecting" || next === "connected";
  screens?.connectionActive(active);
  if (!active) setMasked(false);
}

function setMasked(masked: boolean): void {
  input.type = masked ? "password" : "text";
  input.classList.toggle("masked", masked);
}

function relayComm(channel: BroadcastChannel | null, lines: CommLine[]): void {
  if (lines.length === 0) return;
  commBacklog.push(...lines);
  commBacklog.splice(0, Math.max(0, commBacklog.length - COMM_BACKLOG));
  channel?.postMessage({ type: "lines", lines } satisfies RelayMessage);
}

function onConnectionEvent(own: Connection, message: ConnectionEvent, relay: BroadcastChannel | null): void {
  if (connection !== own) return;
  switch (message.kind) {
    case "connecting":
    case "connected":
      setState(message.kind);
      if (message.kind === "connected") input.focus();
      break;
    case "events": {
      const flags = routeEvents(message.events, own.main, own.comm);
      const update = own.main.take();
      view.show(applyTriggers(update.finished).map(inPalette), inPalette(update.open), update.cleared);
      relayComm(relay, own.comm.take());
      if (flags.masked !== undefined) setMasked(flags.masked);
      if (flags.alert && screens?.settings.settings.alerts.beep) void bridge?.invoke("system_beep").catch(() => {});
      break;
    }
    case "disconnected":
      own.id = null;
      setState("disconnected", message.reason);
      view.note(status.textContent ?? "disconnected");
      break;
  }
}

function inPalette(line: Line): Line {
  const palette = findPalette(screens?.settings.settings.view.palette ?? "");
  return { ...line, segments: paletteRuns(palette, line.segments) };
}

/** Each finished game line meets the triggers: a gagged one is dropped, a highlighted one repainted. */
function applyTriggers(lines: Line[]): Line[] {
  const automation = screens?.automation;
  if (!automation) return lines;
  const shown: Line[] = [];
  for (const line of lines) {
    if (!line.segments.some((s) => s.kind === "game")) {
      shown.push(line);
      continue;
    }
    const outcome = automation.line(line.segments.map((s) => s.text).join(""));
    if (outcome?.gag) continue;
    shown.push(outcome && outcome.highlights.length > 0 ? { segments: paintRuns(line.segments, outcome.highlights) } : line);
  }
  return shown;
}

async function start(bridge: QuorathBridge, relay: BroadcastChannel | null): Promise<void> {
  const connect = (host: string, port: number, config: object, worldId: string, username: string | null): Promise<number> => {
    if (connection && (connection.state === "connecting" || connection.state === "connected")) return Promise.reject("already connected");
    const own: Connection = {
      id: null,
      target: `${host}:${port}`,
      state: "idle",
      main: new LineAssembler(),
      comm: new CommAssembler(),
    };
    connection = own;
    setState("connecting");
    const onEvent = bridge.channel(
      (message) => {
        const event = asConnectionEvent(message);
        if (event) onConnectionEvent(own, event, relay);
      },
      () => {
        if (connection === own && own.state !== "disconnected" && own.state !== "refused") setState("disconnected");
      },
    );
    return bridge
      .invoke("connect", { host, port, config, worldId, username, onEvent })
      .then((id) => {
        if (typeof id !== "number") throw "the connection has no id";
        own.id = id;
        return id;
      })
      .catch((error: unknown) => {
        if (connection === own) setState("refused", errorText(error));
        throw error;
      });
  };

  screens = await startScreens(bridge, connectBar, {
    connect: (world, config, username) => connect(world.host, world.port, config, world.id, username),
    disconnect: () => {
      if (connection?.id != null) void bridge.invoke("disconnect", { id: connection.id }).catch(() => {});
    },
    send: (commands) => sendCommands(bridge, commands),
    message: (text, problem) => showStatus(text, problem),
  });

  chatButton.addEventListener("click", () => {
    // Beside the main window, in physical screen pixels; the native side keeps it on screen.
    const scale = window.devicePixelRatio || 1;
    const bounds = {
      x: (window.screenX + window.outerWidth) * scale,
      y: window.screenY * scale,
      width: 360,
      height: Math.max(240, window.outerHeight),
    };
    bridge.invoke("open_chat_window", { bounds }).catch((error: unknown) => showStatus(errorText(error), true));
  });

  relay?.addEventListener("message", (event: MessageEvent) => {
    const message = asRelayMessage(event.data);
    if (message?.type === "hello") relay.postMessage({ type: "lines", lines: commBacklog } satisfies RelayMessage);
    if (message?.type === "close")
      bridge.invoke("close_chat_window").catch((error: unknown) => showStatus(errorText(error), true));
  });

  inputForm.addEventListener("submit", (event) => event.preventDefault());
  input.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      send(bridge);
    } else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
      if (input.type === "password") return;
      event.preventDefault();
      const entry = event.key === "ArrowUp" ? history.up(input.value) : history.down();
      if (entry !== null) {
        input.value = entry;
        input.setSelectionRange(entry.length, entry.length);
      }
    }
  });

  // Typing while the game text has the focus goes to the input line.
  output.addEventListener("keydown", (event) => {
    if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) input.focus();
  });
}

function send(bridge: QuorathBridge): void {
  const id = connection?.id;
  if (id == null || connection?.state !== "connected") {
    showStatus("not connected", true);
    return;
  }
  const line = input.value;
  const masked = input.type === "password";
  // A masked line is a password: it never goes into the history, nor through the aliases.
  if (!masked) history.record(line);
  input.value = "";
  sendCommands(bridge, masked || !screens ? [line] : screens.automation.expand(line));
}

function sendCommands(bridge: QuorathBridge, lines: string[]): void {
  const id = connection?.id;
  if (id == null || connection?.state !== "connected" || lines.length === 0) return;
  bridge.invoke("send_lines", { id, lines }).catch((error: unknown) => showStatus(errorText(error), true));
}

const bridge = findBridge();
if (bridge) {
  const relay = typeof BroadcastChannel === "function" ? new BroadcastChannel(relayName(bridge.label)) : null;
  start(bridge, relay).then(
    () => document.getElementById("host")?.focus(),
    (error: unknown) => showStatus(`the page could not start: ${errorText(error)}`, true),
  );
} else {
  showStatus(MISSING_BRIDGE, true);
  chatButton.disabled = true;
}

// The main window's page: connection form, game text, input line and status line.

import "./style.css";
import { MISSING_BRIDGE, errorText, findBridge, type QuorathBridge } from "./bridge";
import { asRelayMessage, relayName, type RelayMessage } from "./comm_relay";
import { asConnectionEvent, type ConnectionEvent } from "./events";
import { InputHistory } from "./history";
import { CommAssembler, LineAssembler, routeEvents, type CommLine } from "./lines";
import { LogView } from "./render";
import { statusText, type ConnectionState } from "./status";

const COMM_BACKLOG = 500;

function byId<T extends HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`page element #${id} is missing`);
  return element as T;
}

const form = byId<HTMLFormElement>("connect-form");
const hostField = byId<HTMLInputElement>("host");
const portField = byId<HTMLInputElement>("port");
const worldField = byId<HTMLInputElement>("world");
const userField = byId<HTMLInputElement>("username");
const charsetField = byId<HTMLSelectElement>("charset");
const connectButton = byId<HTMLButtonElement>("connect");
const disconnectButton = byId<HTMLButtonElement>("disconnect");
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

function showStatus(text: string, problem = false): void {
  status.textContent = text;
  status.classList.toggle("problem", problem);
}

function setState(next: ConnectionState, reason: string | null = null): void {
  if (!connection) return;
  connection.state = next;
  showStatus(statusText(next, connection.target, reason), next === "refused" || (next === "disconnected" && reason !== null));
  const active = next === "connecting" || next === "connected";
  connectButton.disabled = active;
  disconnectButton.disabled = !active;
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
      view.show(update.finished, update.open, update.cleared);
      relayComm(relay, own.comm.take());
      if (flags.masked !== undefined) setMasked(flags.masked);
      break;
    }
    case "disconnected":
      own.id = null;
      setState("disconnected", message.reason);
      view.note(status.textContent ?? "disconnected");
      break;
  }
}

function start(bridge: QuorathBridge, relay: BroadcastChannel | null): void {
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    if (connection && (connection.state === "connecting" || connection.state === "connected")) return;
    const host = hostField.value.trim();
    const port = Number(portField.value);
    if (host === "" || !Number.isInteger(port) || port < 1 || port > 65535) {
      showStatus("enter a host and a port from 1 to 65535", true);
      return;
    }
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
    const username = userField.value.trim();
    bridge
      .invoke("connect", {
        host,
        port,
        config: { charset: charsetField.value },
        worldId: worldField.value.trim(),
        username: username === "" ? null : username,
        onEvent,
      })
      .then((id) => {
        if (typeof id === "number") own.id = id;
      })
      .catch((error: unknown) => {
        if (connection === own) setState("refused", errorText(error));
      });
  });

  disconnectButton.addEventListener("click", () => {
    if (connection?.id != null) void bridge.invoke("disconnect", { id: connection.id }).catch(() => {});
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
  // A masked line is a password: it never goes into the history.
  if (input.type !== "password") history.record(line);
  input.value = "";
  bridge.invoke("send_lines", { id, lines: [line] }).catch((error: unknown) => showStatus(errorText(error), true));
}

const bridge = findBridge();
if (bridge) {
  const relay = typeof BroadcastChannel === "function" ? new BroadcastChannel(relayName(bridge.label)) : null;
  start(bridge, relay);
  hostField.focus();
} else {
  showStatus(MISSING_BRIDGE, true);
  connectButton.disabled = true;
  chatButton.disabled = true;
}

// The chat window's page: the channel talk that its main window relays.

import "./style.css";
import { MISSING_BRIDGE, findBridge } from "./bridge";
import { asRelayMessage, relayName, type RelayMessage } from "./comm_relay";
import type { CommLine, Line } from "./lines";
import { LogView } from "./render";

const comm = document.getElementById("comm");
const status = document.getElementById("chat-status");
const bar = document.getElementById("chat-bar");
const closeButton = document.getElementById("close-chat");

function toLine(line: CommLine): Line {
  return {
    segments: line.channel === undefined
      ? [{ text: line.text, kind: "game" }]
      : [{ text: `[${line.channel}] `, kind: "notice" }, { text: line.text, kind: "game" }],
  };
}

function showStatus(text: string): void {
  if (status) status.textContent = text;
}

if (comm) {
  const view = new LogView(comm);
  const bridge = findBridge();
  if (!bridge) showStatus(MISSING_BRIDGE);
  if (typeof BroadcastChannel !== "function") {
    showStatus("This window cannot receive channel talk: BroadcastChannel is missing.");
  } else {
    const relay = new BroadcastChannel(relayName(bridge?.label));
    let seen = false;
    relay.addEventListener("message", (event: MessageEvent) => {
      const message = asRelayMessage(event.data);
      if (message?.type !== "lines") return;
      // The first answer is the main page's backlog; it replaces whatever came before it.
      if (!seen) view.clear();
      seen = true;
      view.show(message.lines.map(toLine), null);
    });
    relay.postMessage({ type: "hello" } satisfies RelayMessage);
    closeButton?.addEventListener("click", () => relay.postMessage({ type: "close" } satisfies RelayMessage));
  }
  // The window has no title bar: dragging its own bar moves it.
  bar?.addEventListener("mousedown", (event) => {
    if (event.button === 0 && event.target === bar) void bridge?.shell("window.start_dragging").catch(() => {});
  });
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape") closeButton?.click();
  });
}

// The chat window: a frameless window beside its main window, moved by its bar and resized by
// its edges, showing the lines its main window relays.

import { render } from "preact";
import { useEffect, useState } from "preact/hooks";
import { MISSING_BRIDGE, findBridge, type QuorathBridge } from "../bridge";
import { DEFAULT_FAMILY, DEFAULT_SIZE_PX, bridgeGlyphs } from "../view/glyphs";
import { HISTORY_LINES, type ChatLine } from "./chat_log";
import { ChatDock } from "./chat_dock";
import type { ChatFont } from "./chat_view";
import { chatRelayName, readChatRelayMessage, type ChatRelayMessage } from "./chat_relay";

const EDGES = ["North", "South", "East", "West", "NorthEast", "NorthWest", "SouthEast", "SouthWest"] as const;

function ChatWindow({ bridge, relay }: { bridge: QuorathBridge | null; relay: BroadcastChannel | null }) {
  const [lines, setLines] = useState<readonly ChatLine[]>([]);
  // Each "reset" starts a new history, drawn afresh.
  const [history, setHistory] = useState(0);
  const [font, setFont] = useState<ChatFont>({ family: DEFAULT_FAMILY, sizePx: DEFAULT_SIZE_PX, palette: "classic" });
  const [glyphs] = useState(() => (bridge ? bridgeGlyphs(bridge) : null));
  const [visible, setVisible] = useState(!document.hidden);
  useEffect(() => {
    if (!relay) return;
    const onMessage = (event: MessageEvent) => {
      const message = readChatRelayMessage(event.data);
      if (message?.type === "reset") {
        setLines(message.lines);
        setHistory((n) => n + 1);
      } else if (message?.type === "lines") setLines((old) => [...old, ...message.lines].slice(-HISTORY_LINES));
      else if (message?.type === "font") setFont(message.font);
    };
    relay.addEventListener("message", onMessage);
    relay.postMessage({ type: "hello" } satisfies ChatRelayMessage);
    return () => relay.removeEventListener("message", onMessage);
  }, [relay]);
  useEffect(() => {
    const onVisibility = () => setVisible(!document.hidden);
    document.addEventListener("visibilitychange", onVisibility);
    return () => document.removeEventListener("visibilitychange", onVisibility);
  }, []);

  const dock = () => relay?.postMessage({ type: "dock" } satisfies ChatRelayMessage);
  const drag = (event: PointerEvent) => {
    if (event.button === 0 && event.target === event.currentTarget) void bridge?.shell("window.start_dragging").catch(() => {});
  };
  const resize = (direction: string) => (event: PointerEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    void bridge?.shell("window.start_resize_dragging", { direction }).catch(() => {});
  };

  return (
    <div class="chat-window" onKeyDown={(e) => e.key === "Escape" && dock()}>
      <header class="chat-bar" onPointerDown={drag}>
        <span onPointerDown={drag}>Chat</span>
        <button type="button" aria-label="Put the chat back into the main window" onClick={dock}>
          ×
        </button>
      </header>
      {!bridge && <p class="status problem">{MISSING_BRIDGE}</p>}
      {!relay && <p class="status problem">This window cannot receive channel talk: BroadcastChannel is missing.</p>}
      {glyphs && <ChatDock key={history} lines={lines} glyphs={glyphs} font={font} visible={visible} onMove={dock} moveLabel="Dock" />}
      {EDGES.map((edge) => (
        <div key={edge} class={`chat-edge chat-edge-${edge}`} aria-hidden="true" onPointerDown={resize(edge)} />
      ))}
    </div>
  );
}

export function mountChatWindow(): void {
  const bridge = findBridge();
  const relay = typeof BroadcastChannel === "function" ? new BroadcastChannel(chatRelayName(bridge?.label)) : null;
  const root = document.getElementById("chat-root") ?? document.body;
  render(<ChatWindow bridge={bridge} relay={relay} />, root);
}

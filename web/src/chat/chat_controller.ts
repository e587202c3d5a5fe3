// The main window's side of the chat: the current connection's channel lines, relayed to the
// chat window when the chat lives there, and the opening and closing of that window.

import { errorText, type QuorathBridge } from "../bridge";
import type { RoutedEvent } from "../events";
import { plainError } from "../status";
import type { LayoutStore, SettingsSection } from "../layout/layout_store";
import { bridgeGlyphs, type GlyphSource } from "../view/glyphs";
import { ChatHistory, CommCollector, type ChatLine } from "./chat_log";
import { chatBounds } from "./chat_placement";
import { chatFontOf, sameFont, type ChatFont } from "./chat_view";
import { chatRelayName, readChatRelayMessage, type ChatRelayMessage } from "./chat_relay";

export class ChatController {
  private history = new ChatHistory();
  private collector = new CommCollector();
  private readonly relay: BroadcastChannel | null;
  private readonly listeners = new Set<(lines: readonly ChatLine[]) => void>();
  readonly glyphs: GlyphSource;
  private fontValue: ChatFont;
  /** Counts the histories: each connection has its own. */
  private sessionValue = 0;

  constructor(
    private readonly bridge: QuorathBridge,
    private readonly layouts: LayoutStore,
    private readonly report: (text: string, topic?: string) => void,
    settings: SettingsSection | null = null,
    private readonly clear: (topic: string) => void = () => undefined,
  ) {
    this.glyphs = bridgeGlyphs(bridge);
    this.fontValue = chatFontOf(settings?.settings.view);
    settings?.subscribe((next) => {
      const font = chatFontOf(next.view);
      if (sameFont(font, this.fontValue)) return;
      this.fontValue = font;
      this.post({ type: "font", font });
      this.emit();
    });
    this.relay = typeof BroadcastChannel === "function" ? new BroadcastChannel(chatRelayName(bridge.label)) : null;
    this.relay?.addEventListener("message", (event: MessageEvent) => {
      const message = readChatRelayMessage(event.data);
      if (message?.type === "hello") {
        this.post({ type: "font", font: this.fontValue });
        this.post({ type: "reset", lines: [...this.history.all] });
      }
      // The chat window's own close button: the chat comes back into the main window.
      if (message?.type === "dock") void this.dock();
    });
    if (layouts.layout.chat === "window") void this.openWindow();
  }

  get lines(): readonly ChatLine[] {
    return this.history.all;
  }

  get font(): ChatFont {
    return this.fontValue;
  }

  get session(): number {
    return this.sessionValue;
  }

  subscribe(listener: (lines: readonly ChatLine[]) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** A new connection: its chat starts empty, the previous world's lines stay with it. */
  startSession(): void {
    this.history = new ChatHistory();
    this.collector = new CommCollector();
    this.sessionValue += 1;
    this.post({ type: "reset", lines: [] });
    this.emit();
  }

  events(events: readonly RoutedEvent[]): void {
    const lines = this.collector.push(events);
    if (lines.length === 0) return;
    this.history.add(lines);
    this.post({ type: "lines", lines });
    this.emit();
  }

  /** Moves the chat between the dock and its own window. */
  async toggleWindow(): Promise<void> {
    if (this.layouts.layout.chat === "window") await this.dock();
    else await this.openWindow();
  }

  async openWindow(): Promise<void> {
    const scale = window.devicePixelRatio || 1;
    const bounds = chatBounds(
      { x: window.screenX, y: window.screenY, width: window.outerWidth, height: window.outerHeight },
      { left: screenValue("availLeft", 0), top: screenValue("availTop", 0), width: window.screen.availWidth, height: window.screen.availHeight },
      scale,
    );
    try {
      await this.bridge.invoke("open_chat_window", { bounds });
      this.layouts.change((d) => (d.chat = "window"));
      this.clear("chat");
    } catch (error) {
      this.report(`could not open the chat window: ${plainError(errorText(error))}`, "chat");
      this.layouts.change((d) => (d.chat = "dock"));
    }
  }

  async dock(): Promise<void> {
    this.layouts.change((d) => {
      d.chat = "dock";
      d.panels.chat.shown = true;
    });
    await this.bridge.invoke("close_chat_window").then(
      () => this.clear("chat"),
      (error: unknown) => this.report(`could not close the chat window: ${plainError(errorText(error))}`, "chat"),
    );
  }

  private post(message: ChatRelayMessage): void {
    this.relay?.postMessage(message);
  }

  private emit(): void {
    for (const listener of this.listeners) listener(this.history.all);
  }
}

function screenValue(key: "availLeft" | "availTop", fallback: number): number {
  const value = (window.screen as unknown as Record<string, unknown>)[key];
  return typeof value === "number" ? value : fallback;
}

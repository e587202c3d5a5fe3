// The chat's lines drawn by the game view's terminal renderer: one terminal view per tab, made
// when the tab is first shown and fed from then on, so that each tab keeps its own scrolling.

import type { TextStyle } from "../events";
import { findPalette, shownColour } from "../settings/palettes";
import { DEFAULT_FAMILY, DEFAULT_SIZE_PX, type GlyphSource } from "../view/glyphs";
import { appendStyled, emptyLine, type StyledLine } from "../view/styled_line";
import { TerminalView } from "../view/terminal_view";
import { ALL_TAB, HISTORY_LINES, clock, inTab, type ChatLine } from "./chat_log";

export const TIME_STYLE: TextStyle = { fg: 0x8a96a3 };
export const CHANNEL_STYLE: TextStyle = { fg: 0x7ab8d6 };

/** The font the chat is drawn in; the palette is a palette's id of the settings. */
export interface ChatFont {
  family: string;
  sizePx: number;
  palette: string;
}

/** One chat line as the view draws it: "12:34 [ooc] text", the channel only in the "all" tab. */
export function chatStyledLine(line: ChatLine, withChannel: boolean): StyledLine {
  const styled = emptyLine("game");
  appendStyled(styled, `${clock(line.time)} `, TIME_STYLE);
  if (withChannel && line.channel !== null) appendStyled(styled, `[${line.channel}] `, CHANNEL_STYLE);
  for (const run of line.runs) appendStyled(styled, run.text.replace(/[\r\n]+/g, " "), run.style ?? {});
  return styled;
}

interface TabView {
  host: HTMLElement;
  view: TerminalView;
  /** The newest line's seq given to the view. */
  seen: number;
}

export class ChatViews {
  private readonly tabs = new Map<string, TabView>();
  private shown: string | null = null;

  constructor(
    private readonly host: HTMLElement,
    private readonly glyphs: GlyphSource,
    private font: ChatFont,
  ) {}

  /** Shows `tab` with every line of `lines` it has not had yet; the other made tabs catch up too. */
  update(lines: readonly ChatLine[], tab: string): void {
    if (!this.tabs.has(tab)) this.tabs.set(tab, this.make(tab));
    for (const [name, entry] of this.tabs) this.feed(name, entry, lines);
    if (this.shown !== tab) {
      for (const [name, entry] of this.tabs) entry.host.hidden = name !== tab;
      this.shown = tab;
    }
  }

  configure(font: ChatFont): void {
    this.font = font;
    for (const entry of this.tabs.values()) this.apply(entry.view);
  }

  /** The shown tab's view (the keyboard's way into its scrollback). */
  get current(): TerminalView | null {
    return this.shown === null ? null : (this.tabs.get(this.shown)?.view ?? null);
  }

  destroy(): void {
    for (const entry of this.tabs.values()) {
      entry.view.destroy();
      entry.host.remove();
    }
    this.tabs.clear();
  }

  private make(tab: string): TabView {
    const host = document.createElement("div");
    host.className = "chat-view";
    host.dataset.tab = tab;
    host.tabIndex = 0;
    host.setAttribute("aria-label", `Channel talk: ${tab}`);
    this.host.append(host);
    const view = new TerminalView(host, {
      glyphs: this.glyphs,
      family: this.font.family,
      sizePx: this.font.sizePx,
      scrollbackLines: HISTORY_LINES,
      label: `Channel talk: ${tab}`,
    });
    this.apply(view);
    return { host, view, seen: 0 };
  }

  private apply(view: TerminalView): void {
    const colours = findPalette(this.font.palette);
    view.configure({ family: this.font.family, sizePx: this.font.sizePx, scrollbackLines: HISTORY_LINES, shownColour: (rgb) => shownColour(colours, rgb) });
  }

  private feed(tab: string, entry: TabView, lines: readonly ChatLine[]): void {
    for (const line of lines) {
      if (line.seq <= entry.seen) continue;
      entry.seen = line.seq;
      if (inTab(line, tab)) entry.view.push(chatStyledLine(line, tab === ALL_TAB));
    }
  }
}

/** The chat's font from the settings' view section, as the game view's; odd values give way to defaults. */
export function chatFontOf(view: unknown): ChatFont {
  const fields = typeof view === "object" && view !== null ? (view as Record<string, unknown>) : {};
  const family = typeof fields.fontFamily === "string" && fields.fontFamily !== "" ? fields.fontFamily : DEFAULT_FAMILY;
  const size = typeof fields.fontSize === "number" && Number.isFinite(fields.fontSize) ? fields.fontSize : DEFAULT_SIZE_PX;
  const zoom = typeof fields.zoom === "number" && Number.isFinite(fields.zoom) && fields.zoom > 0 ? fields.zoom : 1;
  const palette = typeof fields.palette === "string" ? fields.palette : "classic";
  return { family, sizePx: Math.min(200, Math.max(6, Math.round(size * zoom))), palette };
}

export function sameFont(a: ChatFont, b: ChatFont): boolean {
  return a.family === b.family && a.sizePx === b.sizePx && a.palette === b.palette;
}

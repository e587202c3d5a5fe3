// The chat: a tab per channel plus "all", each with its unread count, and the lines of the tab
// drawn with their time, channel and colours by the game view's renderer. Used docked in the
// main window and in the chat window; a new history (a new connection) is a new ChatDock.

import { useEffect, useRef, useState } from "preact/hooks";
import type { GlyphSource } from "../view/glyphs";
import { ALL_TAB, countUnread, tabsOf, type ChatLine } from "./chat_log";
import { ChatViews, type ChatFont } from "./chat_view";
import "./chat.css";

export function ChatDock(props: {
  lines: readonly ChatLine[];
  glyphs: GlyphSource;
  font: ChatFont;
  /** Whether the player can see the chat now; hidden lines count as unread. */
  visible: boolean;
  /** Moves the chat between the main window and its own window. */
  onMove?: () => void;
  moveLabel?: string;
}) {
  const [tab, setTab] = useState(ALL_TAB);
  const [unread, setUnread] = useState<Map<string, number>>(new Map());
  const lastSeq = useRef(props.lines.at(-1)?.seq ?? 0);
  const log = useRef<HTMLDivElement>(null);
  const views = useRef<ChatViews | null>(null);

  // Lines that came since the last render count against every tab that is not in view.
  useEffect(() => {
    const fresh = props.lines.filter((l) => l.seq > lastSeq.current);
    lastSeq.current = props.lines.at(-1)?.seq ?? 0;
    if (fresh.length > 0) setUnread((u) => countUnread(u, fresh, props.visible ? tab : null));
  }, [props.lines]);
  useEffect(() => {
    if (props.visible) setUnread((u) => (u.has(tab) ? new Map([...u].filter(([k]) => k !== tab)) : u));
  }, [tab, props.visible]);

  useEffect(() => {
    const made = new ChatViews(log.current!, props.glyphs, props.font);
    views.current = made;
    return () => {
      made.destroy();
      views.current = null;
    };
  }, [props.glyphs]);
  useEffect(() => views.current?.configure(props.font), [props.font.family, props.font.sizePx, props.font.palette]);
  useEffect(() => views.current?.update(props.lines, tab), [props.lines, tab]);

  const tabs = tabsOf(props.lines);
  const empty = !props.lines.some((l) => tab === ALL_TAB || l.channel === tab);
  const choose = (next: string) => setTab(next);
  const onTabKey = (event: KeyboardEvent) => {
    const at = tabs.indexOf(tab);
    const next = event.key === "ArrowRight" ? at + 1 : event.key === "ArrowLeft" ? at - 1 : null;
    if (next === null) return;
    event.preventDefault();
    const target = tabs[(next + tabs.length) % tabs.length];
    choose(target);
    (event.currentTarget as HTMLElement).querySelector<HTMLElement>(`[data-tab="${CSS.escape(target)}"]`)?.focus();
  };

  return (
    <div class="chat-dock">
      <div class="chat-tabs-row">
        <div class="chat-tabs" role="tablist" aria-label="Channels" onKeyDown={onTabKey}>
          {tabs.map((name) => {
            const count = unread.get(name) ?? 0;
            return (
              <button
                type="button"
                key={name}
                role="tab"
                data-tab={name}
                aria-selected={name === tab}
                tabIndex={name === tab ? 0 : -1}
                onClick={() => choose(name)}>
                {name}
                {count > 0 && (
                  <span class="chat-unread" aria-label={`${count} unread`}>
                    {count > 999 ? "999+" : count}
                  </span>
                )}
              </button>
            );
          })}
        </div>
        {props.onMove && (
          <button type="button" class="chat-move" onClick={props.onMove}>
            {props.moveLabel}
          </button>
        )}
      </div>
      <div class="chat-log">
        <div class="chat-views" ref={log} />
        {empty && <p class="panel-empty chat-empty">No channel talk yet.</p>}
      </div>
    </div>
  );
}

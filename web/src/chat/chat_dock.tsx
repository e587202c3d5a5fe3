// The chat: a tab per channel plus "all", each with its unread count, and the lines of the tab
// shown with their time, channel and colours. Used docked in the main window and in the chat window.

import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { TextStyle } from "../events";
import { ALL_TAB, clock, countUnread, inTab, tabsOf, type ChatLine } from "./chat_log";
import "./chat.css";

function colour(value: number): string {
  return `#${(value & 0xffffff).toString(16).padStart(6, "0")}`;
}

function runStyle(style: TextStyle | undefined): Record<string, string> | undefined {
  if (!style) return undefined;
  const css: Record<string, string> = {};
  // Black on the page's dark background would vanish: it is shown dimmed instead.
  const blackBackground = style.bg === undefined || style.bg === 0;
  if (style.fg !== undefined) css.color = style.fg === 0 && blackBackground ? "var(--dim)" : colour(style.fg);
  if (!blackBackground) css.backgroundColor = colour(style.bg!);
  if (style.bold) css.fontWeight = "bold";
  if (style.italic) css.fontStyle = "italic";
  const lines = [style.underline ? "underline" : "", style.strike ? "line-through" : ""].filter(Boolean);
  if (lines.length > 0) css.textDecoration = lines.join(" ");
  return css;
}

export function ChatDock(props: {
  lines: readonly ChatLine[];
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
  const stick = useRef(true);

  // Lines that came since the last render count against every tab that is not in view.
  useEffect(() => {
    const fresh = props.lines.filter((l) => l.seq > lastSeq.current);
    lastSeq.current = props.lines.at(-1)?.seq ?? 0;
    if (fresh.length > 0) setUnread((u) => countUnread(u, fresh, props.visible ? tab : null));
  }, [props.lines]);
  useEffect(() => {
    if (props.visible) setUnread((u) => (u.has(tab) ? new Map([...u].filter(([k]) => k !== tab)) : u));
  }, [tab, props.visible]);

  useLayoutEffect(() => {
    const element = log.current;
    if (element && stick.current) element.scrollTop = element.scrollHeight;
  });

  const tabs = tabsOf(props.lines);
  const shown = props.lines.filter((l) => inTab(l, tab));
  const choose = (next: string) => {
    stick.current = true;
    setTab(next);
  };
  const onTabKey = (event: KeyboardEvent) => {
    const at = tabs.indexOf(tab);
    const next = event.key === "ArrowRight" ? at + 1 : event.key === "ArrowLeft" ? at - 1 : null;
    if (next === null) return;
    event.preventDefault();
    const target = tabs[(next + tabs.length) % tabs.length]!;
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
                onClick={() => choose(name)}
              >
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
      <div
        class="chat-log"
        role="log"
        aria-live="polite"
        aria-label={`Channel talk: ${tab}`}
        tabIndex={0}
        ref={log}
        onScroll={(event) => {
          const e = event.currentTarget as HTMLElement;
          stick.current = e.scrollHeight - e.scrollTop - e.clientHeight < 4;
        }}
      >
        {shown.length === 0 && <p class="panel-empty">No channel talk yet.</p>}
        {shown.map((line) => (
          <div class="chat-line" key={line.seq} data-channel={line.channel ?? ""}>
            <time class="chat-time" dateTime={new Date(line.time).toISOString()}>
              {clock(line.time)}
            </time>{" "}
            {tab === ALL_TAB && line.channel !== null && <span class="chat-channel">[{line.channel}] </span>}
            {line.runs.map((run, i) => (
              <span key={i} style={runStyle(run.style)}>
                {run.text}
              </span>
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}

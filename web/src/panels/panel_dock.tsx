// The side column of the main window: the game panels, each shown, hidden and resized as the
// layout setting says, and the menu of the window.

import type { ComponentChildren } from "preact";
import { useEffect, useState } from "preact/hooks";
import type { GmcpHub } from "../gmcp/dispatch";
import type { GameState } from "../gmcp/game_state";
import { MenuButton, type MenuEntry } from "../ui/menu";
import { SHORTCUTS, withShortcut } from "../ui/shortcuts";
import { AffectsPanel } from "./affects_panel";
import { MAX_WIDTH, MIN_WIDTH, PANEL_IDS, PANEL_TITLES, clamp, type Layout, type PanelId } from "../layout/layout";
import type { LayoutStore } from "../layout/layout_store";
import { PanelFrame } from "./panel_frame";
import { GroupPanel, RoomPanel, WhoPanel } from "./place_panels";
import { CharacterPanel, VitalsPanel } from "./status_panels";

export interface DockProps {
  hub: GmcpHub;
  layouts: LayoutStore;
  /** Panels drawn by other parts of the page (the map, the chat dock). */
  extra: Partial<Record<PanelId, () => ComponentChildren>>;
  /** The window's other menu entries, after the panel switches. */
  menu: () => MenuEntry[];
  /** Shown above the panels (the update offer). */
  top?: () => ComponentChildren;
  /** Brings the chat back into the side column from its own window. */
  showChat?: () => void;
}

function useSubscribed<T>(get: () => T, subscribe: (listener: (value: T) => void) => () => void): T {
  const [value, setValue] = useState(get);
  useEffect(() => {
    const stop = subscribe(setValue);
    // What changed between the first render and the subscription.
    setValue(get());
    return stop;
  }, []);
  return value;
}

function panelContent(id: PanelId, state: GameState, extra: DockProps["extra"]): ComponentChildren {
  switch (id) {
    case "character":
      return <CharacterPanel character={state.character} />;
    case "vitals":
      return <VitalsPanel vitals={state.vitals} />;
    case "affects":
      return <AffectsPanel affects={state.afflictions} empty="No affects." />;
    case "defences":
      return <AffectsPanel affects={state.defences} empty="No defences." />;
    case "room":
      return <RoomPanel room={state.room} chars={state.roomChars} />;
    case "who":
      return <WhoPanel who={state.who} />;
    case "group":
      return <GroupPanel group={state.group} />;
    default:
      return extra[id]?.() ?? null;
  }
}

const WIDTH_STEP = 16;

/** A small window shows the column narrower than the width set: resizing starts from what is seen. */
function shownWidth(handle: HTMLElement): number {
  return Math.round(handle.closest(".dock")?.getBoundingClientRect().width ?? MIN_WIDTH);
}

const PANEL_SHORTCUTS: Partial<Record<PanelId, string>> = { map: SHORTCUTS.map, chat: SHORTCUTS.chat };

export function PanelDock({ hub, layouts, extra, menu, top, showChat }: DockProps) {
  const state = useSubscribed(
    () => hub.state,
    (listener) => hub.onState(listener),
  );
  const layout = useSubscribed(
    () => layouts.layout,
    (listener) => layouts.subscribe(listener),
  );
  const shown = PANEL_IDS.filter(
    (id) => layout.panels[id].shown && (id !== "chat" || layout.chat === "dock") && (extra[id] !== undefined || !["map", "chat"].includes(id)),
  );

  useEffect(() => {
    document.body.classList.toggle("dock-empty", shown.length === 0);
  }, [shown.length]);

  const setPanel = (id: PanelId, change: Partial<Layout["panels"][PanelId]>) => layouts.change((draft) => Object.assign(draft.panels[id], change));

  const startWidthDrag = (event: PointerEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const handle = event.currentTarget as HTMLElement;
    handle.setPointerCapture(event.pointerId);
    const startX = event.clientX;
    const startWidth = shownWidth(handle);
    const move = (e: PointerEvent) => layouts.change((d) => (d.width = clamp(startWidth - (e.clientX - startX), MIN_WIDTH, MAX_WIDTH)));
    const end = () => {
      handle.removeEventListener("pointermove", move);
      handle.removeEventListener("pointerup", end);
    };
    handle.addEventListener("pointermove", move);
    handle.addEventListener("pointerup", end);
  };
  const widthKey = (event: KeyboardEvent) => {
    const step = event.key === "ArrowLeft" ? WIDTH_STEP : event.key === "ArrowRight" ? -WIDTH_STEP : 0;
    if (step === 0) return;
    event.preventDefault();
    const from = shownWidth(event.currentTarget as HTMLElement);
    layouts.change((d) => (d.width = clamp(from + step, MIN_WIDTH, MAX_WIDTH)));
  };

  // Every panel that its × can hide comes back from here; the chat also from its own window.
  const entries: MenuEntry[] = [
    ...PANEL_IDS.filter((id) => extra[id] !== undefined || !["map", "chat"].includes(id)).map((id) => ({
      label: `${PANEL_TITLES[id]} panel`,
      checked: layout.panels[id].shown && (id !== "chat" || layout.chat === "dock"),
      shortcut: PANEL_SHORTCUTS[id],
      onSelect: () => (id === "chat" && layout.chat === "window" ? showChat?.() : setPanel(id, { shown: !layout.panels[id].shown })),
    })),
    "separator" as const,
    ...menu(),
  ];

  return (
    <div class="dock">
      <div
        class="dock-resize"
        role="separator"
        aria-orientation="vertical"
        aria-label="Width of the side panels"
        aria-valuenow={layout.width}
        aria-valuemin={MIN_WIDTH}
        aria-valuemax={MAX_WIDTH}
        tabIndex={0}
        onPointerDown={startWidthDrag}
        onKeyDown={widthKey}
      />
      <div class="dock-column">
        <div class="dock-bar">
          <MenuButton id="window-menu" label="☰ Menu" title={withShortcut("Menu", "menu")} entries={entries} />
        </div>
        {top?.()}
        <div class="dock-panels">
          {shown.map((id) => (
            <PanelFrame
              key={id}
              id={id}
              title={PANEL_TITLES[id]}
              height={layout.panels[id].height}
              onHide={() => setPanel(id, { shown: false })}
              onResize={(height) => setPanel(id, { height })}>
              {panelContent(id, state, extra)}
            </PanelFrame>
          ))}
        </div>
      </div>
    </div>
  );
}

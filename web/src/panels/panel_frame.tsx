// One panel of the side column: a titled region with a hide button and a handle below it that
// sets its height by dragging or with the arrow keys.

import type { ComponentChildren } from "preact";
import { useRef } from "preact/hooks";
import { MAX_HEIGHT, MIN_HEIGHT, clamp } from "../layout/layout";

const KEY_STEP = 16;

export function PanelFrame(props: {
  id: string;
  title: string;
  height: number | null;
  onHide: () => void;
  onResize: (height: number) => void;
  children: ComponentChildren;
}) {
  const body = useRef<HTMLDivElement>(null);
  const titleId = `panel-title-${props.id}`;
  const current = () => props.height ?? body.current?.getBoundingClientRect().height ?? 120;

  const startDrag = (event: PointerEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const handle = event.currentTarget as HTMLElement;
    handle.setPointerCapture(event.pointerId);
    const startY = event.clientY;
    const startHeight = current();
    const move = (e: PointerEvent) => props.onResize(clamp(startHeight + e.clientY - startY, MIN_HEIGHT, MAX_HEIGHT));
    const end = () => {
      handle.removeEventListener("pointermove", move);
      handle.removeEventListener("pointerup", end);
      handle.removeEventListener("pointercancel", end);
    };
    handle.addEventListener("pointermove", move);
    handle.addEventListener("pointerup", end);
    handle.addEventListener("pointercancel", end);
  };

  const onKey = (event: KeyboardEvent) => {
    const step = event.key === "ArrowUp" ? -KEY_STEP : event.key === "ArrowDown" ? KEY_STEP : 0;
    if (step === 0) return;
    event.preventDefault();
    props.onResize(clamp(current() + step, MIN_HEIGHT, MAX_HEIGHT));
  };

  return (
    <section class="panel" data-panel={props.id} aria-labelledby={titleId}>
      <header class="panel-bar">
        <h2 id={titleId}>{props.title}</h2>
        <button type="button" class="panel-hide" aria-label={`Hide the ${props.title.toLowerCase()} panel`} onClick={props.onHide}>
          ×
        </button>
      </header>
      <div class="panel-body" ref={body} style={props.height !== null ? { height: `${props.height}px` } : undefined}>
        {props.children}
      </div>
      <div
        class="panel-resize"
        role="separator"
        aria-orientation="horizontal"
        aria-label={`Height of the ${props.title.toLowerCase()} panel`}
        aria-valuenow={props.height ?? undefined}
        tabIndex={0}
        onPointerDown={startDrag}
        onKeyDown={onKey}
      />
    </section>
  );
}

// The map panel: the canvas with zoom and pan, the current room's area and the map's troubles;
// a click on a known room walks there, and the map can be cleared after a confirmation.

import { useEffect, useRef, useState } from "preact/hooks";
import { MAX_ZOOM, MIN_ZOOM, clamp } from "../layout/layout";
import type { LayoutStore } from "../layout/layout_store";
import type { MapController, MapView } from "./map_controller";
import { BASE_CELL, drawMap, roomAt, type Camera } from "./map_drawing";

const PAN_STEP = 1;

/** `onWalk`: after a click on the map, so that the focus goes back to where the player types. */
export function MapPanel({ maps, layouts, onWalk }: { maps: MapController; layouts: LayoutStore; onWalk?: () => void }) {
  const [view, setView] = useState<MapView>(() => maps.view);
  const [zoom, setZoom] = useState(() => layouts.layout.mapZoom);
  const [pan, setPan] = useState({ x: 0, y: 0 });
  const [confirming, setConfirming] = useState(false);
  const canvas = useRef<HTMLCanvasElement>(null);
  const drag = useRef<{ x: number; y: number; moved: boolean; pan: { x: number; y: number } } | null>(null);

  useEffect(() => {
    const stop = maps.subscribe(setView);
    setView(maps.view);
    return stop;
  }, [maps]);
  // The view follows the character: a move brings the current room back to the centre.
  useEffect(() => setPan({ x: 0, y: 0 }), [view.current]);

  const here = view.current !== null ? view.map.rooms.get(view.current) : undefined;
  const camera = (): Camera => ({ x: (here?.x ?? 0) + pan.x, y: (here?.y ?? 0) + pan.y, z: here?.z ?? 0, cell: BASE_CELL * zoom });

  useEffect(() => {
    const element = canvas.current;
    if (!element) return;
    const draw = () => {
      const ratio = window.devicePixelRatio || 1;
      const width = element.clientWidth;
      const height = element.clientHeight;
      if (element.width !== Math.round(width * ratio) || element.height !== Math.round(height * ratio)) {
        element.width = Math.round(width * ratio);
        element.height = Math.round(height * ratio);
      }
      const context = element.getContext("2d");
      if (!context) return;
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      drawMap(context, width, height, view.map, view.current, camera());
    };
    const frame = requestAnimationFrame(draw);
    const resize = new ResizeObserver(() => requestAnimationFrame(draw));
    resize.observe(element);
    return () => {
      cancelAnimationFrame(frame);
      resize.disconnect();
    };
  });

  const setZoomKept = (next: number) => {
    const value = clamp(next, MIN_ZOOM, MAX_ZOOM);
    setZoom(value);
    layouts.change((draft) => (draft.mapZoom = value));
  };

  const onPointerDown = (event: PointerEvent) => {
    if (event.button !== 0) return;
    (event.currentTarget as HTMLElement).setPointerCapture(event.pointerId);
    drag.current = { x: event.clientX, y: event.clientY, moved: false, pan };
  };
  const onPointerMove = (event: PointerEvent) => {
    const start = drag.current;
    if (!start) return;
    const dx = event.clientX - start.x;
    const dy = event.clientY - start.y;
    if (Math.abs(dx) + Math.abs(dy) > 4) start.moved = true;
    if (start.moved) setPan({ x: start.pan.x - dx / (BASE_CELL * zoom), y: start.pan.y - dy / (BASE_CELL * zoom) });
  };
  const onPointerUp = (event: PointerEvent) => {
    const start = drag.current;
    drag.current = null;
    if (!start || start.moved || !canvas.current) return;
    const box = canvas.current.getBoundingClientRect();
    const room = roomAt(view.map, camera(), box.width, box.height, event.clientX - box.left, event.clientY - box.top);
    if (room && room.id !== view.current) maps.walkTo(room.id);
    onWalk?.();
  };
  const onWheel = (event: WheelEvent) => {
    event.preventDefault();
    setZoomKept(zoom * (event.deltaY < 0 ? 1.15 : 1 / 1.15));
  };
  const onKey = (event: KeyboardEvent) => {
    const moves: Record<string, [number, number]> = { ArrowLeft: [-PAN_STEP, 0], ArrowRight: [PAN_STEP, 0], ArrowUp: [0, -PAN_STEP], ArrowDown: [0, PAN_STEP] };
    if (event.key in moves) {
      const [dx, dy] = moves[event.key];
      setPan({ x: pan.x + dx, y: pan.y + dy });
    } else if (event.key === "+" || event.key === "=") setZoomKept(zoom * 1.25);
    else if (event.key === "-") setZoomKept(zoom / 1.25);
    else if (event.key === "0") setPan({ x: 0, y: 0 });
    else return;
    event.preventDefault();
  };

  const summary = here
    ? `Map: ${view.map.rooms.size} rooms known; you are in ${here.name}${here.area ? `, ${here.area}` : ""}.`
    : `Map: ${view.map.rooms.size} rooms known.`;

  return (
    <div class="map-panel">
      <div class="map-tools">
        <span class="map-area">{here?.area ?? ""}</span>
        <button type="button" aria-label="Zoom in" onClick={() => setZoomKept(zoom * 1.25)}>
          +
        </button>
        <button type="button" aria-label="Zoom out" onClick={() => setZoomKept(zoom / 1.25)}>
          −
        </button>
        <button type="button" aria-label="Back to the current room" onClick={() => setPan({ x: 0, y: 0 })}>
          ◎
        </button>
        <button type="button" onClick={() => setConfirming(true)} disabled={view.map.rooms.size === 0}>
          Clear…
        </button>
      </div>
      {confirming && (
        <div class="map-confirm" role="alertdialog" aria-labelledby="map-confirm-text">
          <p id="map-confirm-text">
            Forget all {view.map.rooms.size} rooms of this map{view.key ? ` (${view.key})` : ""}? This cannot be undone.
          </p>
          <button
            type="button"
            class="danger"
            onClick={() => {
              setConfirming(false);
              void maps.clear();
            }}>
            Clear the map
          </button>
          <button type="button" ref={(b) => b?.focus()} onClick={() => setConfirming(false)}>
            Keep it
          </button>
        </div>
      )}
      <canvas
        ref={canvas}
        class="map-canvas"
        tabIndex={0}
        role="img"
        aria-label={`${summary} Arrow keys pan, plus and minus zoom; click a room to walk there.`}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onWheel={onWheel}
        onKeyDown={onKey}
      />
      <p class="map-status" role="status">
        {view.problem ?? ""}
      </p>
    </div>
  );
}

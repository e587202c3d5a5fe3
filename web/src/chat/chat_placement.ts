// Where the chat window goes: beside its main window, right of it when the screen has room
// there, else left of it; with room on neither side, over the main window's right edge, inside
// its area, where the player can still move it. Screen pixels are the page's CSS pixels times the
// device pixel ratio, which is what open_chat_window takes for x and y.

export interface WindowBox {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ScreenArea {
  left: number;
  top: number;
  width: number;
  height: number;
}

export const CHAT_WIDTH = 360;
const MIN_HEIGHT = 240;

/** The bounds to ask for: x, y in physical pixels; width, height in logical units. */
export function chatBounds(main: WindowBox, screen: ScreenArea, scale: number, width = CHAT_WIDTH): { x: number; y: number; width: number; height: number } {
  const height = Math.max(MIN_HEIGHT, Math.min(main.height, screen.height));
  const right = main.x + main.width;
  let x: number;
  if (right + width <= screen.left + screen.width) x = right;
  else if (main.x - width >= screen.left) x = main.x - width;
  else x = Math.max(screen.left, Math.min(right, screen.left + screen.width) - width);
  const y = Math.max(screen.top, Math.min(main.y, screen.top + screen.height - height));
  return { x: Math.round(x * scale), y: Math.round(y * scale), width, height };
}

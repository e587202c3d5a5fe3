// Where the chat window goes: beside its main window, right of it when the screen has room
// there, else left of it; never over it. Screen pixels are the page's CSS pixels times the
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

/** The bounds to ask for (x, y in physical pixels; width, height in logical units), or null when neither side has room. */
export function chatBounds(main: WindowBox, screen: ScreenArea, scale: number, width = CHAT_WIDTH): { x: number; y: number; width: number; height: number } | null {
  const height = Math.max(MIN_HEIGHT, Math.min(main.height, screen.height));
  const right = main.x + main.width;
  let x: number;
  if (right + width <= screen.left + screen.width) x = right;
  else if (main.x - width >= screen.left) x = main.x - width;
  else return null;
  const y = Math.max(screen.top, Math.min(main.y, screen.top + screen.height - height));
  return { x: Math.round(x * scale), y: Math.round(y * scale), width, height };
}

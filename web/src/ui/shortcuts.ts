// The page's keyboard shortcuts: one table, read by the key handler, the menu and the tooltips,
// so that what the player is shown is what the keys do.

export const SHORTCUTS = {
  settings: "Ctrl+,",
  triggers: "Ctrl+Shift+T",
  aliases: "Ctrl+Shift+A",
  menu: "F10",
  panels: "F6",
  map: "Ctrl+Shift+M",
  chat: "Ctrl+Shift+H",
  newWindow: "Ctrl+Shift+N",
} as const;

export type ShortcutAction = keyof typeof SHORTCUTS;

type KeyPress = Pick<KeyboardEvent, "key" | "ctrlKey" | "shiftKey" | "altKey" | "metaKey">;

function matches(keys: string, event: KeyPress): boolean {
  const parts = keys.split("+");
  const key = parts.pop()!;
  const ctrl = parts.includes("Ctrl");
  // Shift changes what some keys give ("<" for ","), so letters are compared without case.
  return (
    ctrl === (event.ctrlKey || event.metaKey) &&
    parts.includes("Shift") === event.shiftKey &&
    parts.includes("Alt") === event.altKey &&
    event.key.toLowerCase() === key.toLowerCase()
  );
}

/** The action a key press stands for, if any. */
export function shortcutFor(event: KeyPress): ShortcutAction | null {
  for (const action of Object.keys(SHORTCUTS) as ShortcutAction[]) if (matches(SHORTCUTS[action], event)) return action;
  return null;
}

/** A tooltip that names the shortcut: "Settings (Ctrl+,)". */
export function withShortcut(label: string, action: ShortcutAction): string {
  return `${label} (${SHORTCUTS[action]})`;
}

const handlers = new Map<ShortcutAction, () => void>();

/** Runs `run` when the action's keys are pressed anywhere in the page. */
export function onShortcut(action: ShortcutAction, run: () => void): void {
  if (handlers.size === 0) {
    document.addEventListener("keydown", (event) => {
      if (event.defaultPrevented || event.isComposing) return;
      const found = shortcutFor(event);
      const handler = found && handlers.get(found);
      if (!handler) return;
      event.preventDefault();
      handler();
    });
  }
  handlers.set(action, run);
}

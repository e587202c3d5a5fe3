// A menu button: a list of actions and switches that opens below it, driven by the keyboard
// (arrows, Home, End, Escape) as well as the pointer.

import { useEffect, useRef, useState } from "preact/hooks";

export interface MenuItem {
  label: string;
  /** A switch shows its state; an action has none. */
  checked?: boolean;
  shortcut?: string;
  disabled?: boolean;
  onSelect: () => void;
}

export type MenuEntry = MenuItem | "separator";

export function MenuButton({ label, entries, id, title }: { label: string; entries: MenuEntry[]; id: string; title?: string }) {
  const [open, setOpen] = useState(false);
  const list = useRef<HTMLUListElement>(null);
  const button = useRef<HTMLButtonElement>(null);

  const items = () => [...(list.current?.querySelectorAll<HTMLElement>("[role^=menuitem]:not([aria-disabled=true])") ?? [])];
  useEffect(() => {
    if (open) items()[0]?.focus();
  }, [open]);
  useEffect(() => {
    if (!open) return;
    const away = (event: PointerEvent) => {
      if (!list.current?.contains(event.target as Node) && event.target !== button.current) setOpen(false);
    };
    document.addEventListener("pointerdown", away);
    return () => document.removeEventListener("pointerdown", away);
  }, [open]);

  const close = () => {
    setOpen(false);
    button.current?.focus();
  };
  const onKey = (event: KeyboardEvent) => {
    const all = items();
    const at = all.indexOf(document.activeElement as HTMLElement);
    const go = (index: number) => all[(index + all.length) % all.length]?.focus();
    if (event.key === "ArrowDown") go(at + 1);
    else if (event.key === "ArrowUp") go(at - 1);
    else if (event.key === "Home") go(0);
    else if (event.key === "End") go(all.length - 1);
    else if (event.key === "Escape" || event.key === "Tab") close();
    else return;
    event.preventDefault();
  };

  return (
    <div class="menu">
      <button type="button" ref={button} id={id} title={title} aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        {label}
      </button>
      {open && (
        <ul class="menu-list" role="menu" aria-labelledby={id} ref={list} onKeyDown={onKey}>
          {entries.map((entry, i) =>
            entry === "separator" ? (
              <li key={i} role="separator" class="menu-separator" />
            ) : (
              <li
                key={entry.label}
                role={entry.checked === undefined ? "menuitem" : "menuitemcheckbox"}
                aria-checked={entry.checked}
                aria-disabled={entry.disabled || undefined}
                tabIndex={-1}
                onClick={() => {
                  if (entry.disabled) return;
                  close();
                  entry.onSelect();
                }}
                onKeyDown={(event) => {
                  if ((event.key === "Enter" || event.key === " ") && !entry.disabled) {
                    event.preventDefault();
                    close();
                    entry.onSelect();
                  }
                }}>
                <span class="menu-check" aria-hidden="true">
                  {entry.checked ? "✓" : ""}
                </span>
                <span class="menu-label">{entry.label}</span>
                {entry.shortcut && <kbd class="menu-shortcut">{entry.shortcut}</kbd>}
              </li>
            ),
          )}
        </ul>
      )}
    </div>
  );
}

// The list side of an editor: one row per item with its own on/off switch.

import { runs } from "./document";

export function ItemList<T extends { id: string; enabled: boolean; group: string }>(props: {
  label: string;
  items: readonly T[];
  /** Groups switched off as a whole: their items show as off, whatever their own switch says. */
  disabledGroups: readonly string[];
  selected: string | null;
  title: (item: T) => string;
  detail: (item: T) => string;
  onSelect: (id: string) => void;
  onToggle: (id: string, enabled: boolean) => void;
}) {
  return (
    <ul class="item-list" aria-label={props.label}>
      {props.items.length === 0 && <li class="empty">none yet</li>}
      {props.items.map((item) => {
        const groupOff = props.disabledGroups.includes(item.group);
        return (
          <li key={item.id} class={item.id === props.selected ? "selected" : undefined}>
            <input
              type="checkbox"
              checked={runs(item, props.disabledGroups)}
              disabled={groupOff}
              title={groupOff ? `off with its group ${item.group}` : undefined}
              aria-label={groupOff ? `${props.title(item)}: off with its group ${item.group}` : `${props.title(item)} enabled`}
              onChange={(event) => props.onToggle(item.id, event.currentTarget.checked)}
            />
            <button type="button" class="item" aria-pressed={item.id === props.selected} onClick={() => props.onSelect(item.id)}>
              <span class="item-title">{props.title(item)}</span>
              <span class="item-detail">{props.detail(item)}</span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}

export function WorldChoice(props: {
  id: string;
  value: string | null;
  worlds: readonly { id: string; name: string }[];
  onChange: (world: string | null) => void;
}) {
  return (
    <div class="field">
      <label for={props.id}>Applies to</label>
      <select id={props.id} value={props.value ?? ""} onChange={(e) => props.onChange(e.currentTarget.value || null)}>
        <option value="">every world</option>
        {props.worlds.map((w) => (
          <option key={w.id} value={w.id}>
            {w.name} only
          </option>
        ))}
      </select>
    </div>
  );
}

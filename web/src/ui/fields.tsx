// Labelled form fields whose problems are read out with them.

import type { ComponentChildren } from "preact";
import { useRef } from "preact/hooks";

let fieldCount = 0;

function useFieldId(): string {
  return useRef(`field-${++fieldCount}`).current;
}

function Problem(props: { id: string; text?: string | null; warning?: boolean }) {
  return props.text ? (
    <span id={props.id} class={props.warning ? "field-warning" : "field-problem"} role={props.warning ? undefined : "alert"}>
      {props.text}
    </span>
  ) : null;
}

export function TextField(props: {
  label: string;
  value: string;
  onInput: (value: string) => void;
  problem?: string | null;
  warning?: string | null;
  id?: string;
  placeholder?: string;
  type?: "text" | "password";
  size?: number;
  disabled?: boolean;
  multiline?: boolean;
}) {
  const generated = useFieldId();
  const id = props.id ?? generated;
  const note = props.problem ?? props.warning;
  const shared = {
    id,
    value: props.value,
    placeholder: props.placeholder,
    disabled: props.disabled,
    spellcheck: false,
    "aria-invalid": props.problem ? true : undefined,
    "aria-describedby": note ? `${id}-note` : undefined,
    onInput: (event: Event) => props.onInput((event.currentTarget as HTMLInputElement).value),
  };
  return (
    <div class="field">
      <label for={id}>{props.label}</label>
      {props.multiline ? <textarea rows={3} {...shared} /> : <input type={props.type ?? "text"} size={props.size} autocomplete="off" {...shared} />}
      <Problem id={`${id}-note`} text={note} warning={!props.problem} />
    </div>
  );
}

export function NumberField(props: {
  label: string;
  value: number;
  onChange: (value: number) => void;
  min: number;
  max: number;
  step?: number;
  id?: string;
  problem?: string | null;
}) {
  const generated = useFieldId();
  const id = props.id ?? generated;
  return (
    <div class="field">
      <label for={id}>{props.label}</label>
      <input
        id={id}
        type="number"
        min={props.min}
        max={props.max}
        step={props.step ?? 1}
        value={String(props.value)}
        aria-invalid={props.problem ? true : undefined}
        aria-describedby={props.problem ? `${id}-note` : undefined}
        onInput={(event) => {
          const value = event.currentTarget.valueAsNumber;
          if (Number.isFinite(value)) props.onChange(value);
        }}
      />
      <Problem id={`${id}-note`} text={props.problem} />
    </div>
  );
}

export function Checkbox(props: { label: string; checked: boolean; onChange: (checked: boolean) => void; id?: string; disabled?: boolean }) {
  return (
    <label class="check">
      <input
        type="checkbox"
        id={props.id}
        checked={props.checked}
        disabled={props.disabled}
        onChange={(event) => props.onChange(event.currentTarget.checked)}
      />{" "}
      {props.label}
    </label>
  );
}

export function Select<T extends string>(props: {
  label: string;
  value: T;
  options: readonly { value: T; label: string }[];
  onChange: (value: T) => void;
  id?: string;
}) {
  const generated = useFieldId();
  const id = props.id ?? generated;
  return (
    <div class="field">
      <label for={id}>{props.label}</label>
      <select id={id} value={props.value} onChange={(event) => props.onChange(event.currentTarget.value as T)}>
        {props.options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </div>
  );
}

export function Fieldset(props: { legend: string; children: ComponentChildren }) {
  return (
    <fieldset class="group">
      <legend>{props.legend}</legend>
      {props.children}
    </fieldset>
  );
}

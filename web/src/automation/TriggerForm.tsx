// Editing one trigger: its pattern (checked as it is typed), what it does, and a line to try it on.

import { useState } from "preact/hooks";
import { Checkbox, TextField } from "../ui/fields";
import { describeFiring } from "./describe";
import { WorldChoice } from "./ItemList";
import { TriggerMatcher, triggerError, type Trigger } from "./triggers";

function toHex(rgb: number | null, fallback: string): string {
  return rgb === null ? fallback : `#${rgb.toString(16).padStart(6, "0")}`;
}

export function TriggerForm(props: {
  draft: Trigger;
  worlds: readonly { id: string; name: string }[];
  others: readonly Trigger[];
  separator: string;
  onChange: (draft: Trigger) => void;
  onPickSound: () => void;
  onPlaySound: (path: string) => void;
}) {
  const { draft } = props;
  const [sample, setSample] = useState("");
  const error = triggerError(draft);
  const set = (change: Partial<Trigger>) => props.onChange({ ...draft, ...change });
  const act = (change: Partial<Trigger["actions"]>) => set({ actions: { ...draft.actions, ...change } });
  const highlight = draft.actions.highlight ?? { fg: null, bg: null, wholeLine: false };
  const paint = (change: Partial<typeof highlight>) => act({ highlight: { ...highlight, ...change } });
  // The whole list as it would be with this draft saved, so that the test shows every trigger that fires.
  const trial = sample === "" || error ? null : new TriggerMatcher([...props.others, draft], null).match(sample, props.separator);
  return (
    <div class="item-form">
      <TextField label="Name" id="trigger-name" value={draft.name} placeholder="optional" onInput={(name) => set({ name })} />
      <TextField
        label={draft.regex ? "Regular expression" : "Text to find"}
        id="trigger-pattern"
        value={draft.pattern}
        problem={error}
        onInput={(pattern) => set({ pattern })}
      />
      <Checkbox label="Regular expression" id="trigger-regex" checked={draft.regex} onChange={(regex) => set({ regex })} />
      <Checkbox label="Ignore case" id="trigger-ignore-case" checked={draft.ignoreCase} onChange={(ignoreCase) => set({ ignoreCase })} />
      <TextField label="Group" id="trigger-group" value={draft.group} placeholder="none" onInput={(group) => set({ group: group.trim() })} />
      <WorldChoice id="trigger-world" value={draft.world} worlds={props.worlds} onChange={(world) => set({ world })} />
      <fieldset class="group">
        <legend>When it fires</legend>
        <Checkbox label="Text colour" id="trigger-fg-on" checked={highlight.fg !== null} onChange={(on) => paint({ fg: on ? 0xffff55 : null })} />
        {highlight.fg !== null && (
          <input
            type="color"
            id="trigger-fg"
            aria-label="Text colour"
            value={toHex(highlight.fg, "#ffff55")}
            onInput={(e) => paint({ fg: parseInt(e.currentTarget.value.slice(1), 16) })}
          />
        )}
        <Checkbox label="Background colour" id="trigger-bg-on" checked={highlight.bg !== null} onChange={(on) => paint({ bg: on ? 0x303080 : null })} />
        {highlight.bg !== null && (
          <input
            type="color"
            id="trigger-bg"
            aria-label="Background colour"
            value={toHex(highlight.bg, "#303080")}
            onInput={(e) => paint({ bg: parseInt(e.currentTarget.value.slice(1), 16) })}
          />
        )}
        <Checkbox label="Colour the whole line" id="trigger-whole-line" checked={highlight.wholeLine} onChange={(wholeLine) => paint({ wholeLine })} />
        <Checkbox label="Hide the line (gag)" id="trigger-gag" checked={draft.actions.gag} onChange={(gag) => act({ gag })} />
        <TextField
          label="Send (one command a line; $0 is the match, $1… its groups)"
          id="trigger-send"
          multiline
          value={draft.actions.send}
          onInput={(send) => act({ send })}
        />
        <div class="field">
          <span>Sound</span>
          <span id="trigger-sound">{draft.actions.sound ? draft.actions.sound.split(/[\\/]/).pop() : "none"}</span>{" "}
          <button type="button" id="trigger-pick-sound" onClick={props.onPickSound}>
            Choose…
          </button>
          {draft.actions.sound && (
            <>
              <button type="button" onClick={() => props.onPlaySound(draft.actions.sound!)}>
                Play
              </button>
              <button type="button" onClick={() => act({ sound: null })}>
                No sound
              </button>
            </>
          )}
        </div>
        <Checkbox label="Beep" id="trigger-beep" checked={draft.actions.beep} onChange={(beep) => act({ beep })} />
      </fieldset>
      <TextField label="Test a line" id="trigger-test" value={sample} placeholder="paste a line of game text" onInput={setSample} />
      <output id="trigger-test-result" aria-live="polite">
        {sample === "" ? "" : error ? "fix the pattern first" : trial ? trial.firings.map(describeFiring).join(" · ") : "no trigger fires"}
      </output>
    </div>
  );
}

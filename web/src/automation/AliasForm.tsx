// Editing one alias, with a typed line to try it on.

import { useState } from "preact/hooks";
import { Checkbox, Select, TextField } from "../ui/fields";
import { AliasExpander, aliasError, type Alias } from "./aliases";
import { WorldChoice } from "./ItemList";

export function AliasForm(props: {
  draft: Alias;
  worlds: readonly { id: string; name: string }[];
  others: readonly Alias[];
  separator: string;
  onChange: (draft: Alias) => void;
}) {
  const { draft } = props;
  const [sample, setSample] = useState("");
  const error = aliasError(draft);
  const set = (change: Partial<Alias>) => props.onChange({ ...draft, ...change });
  const trial = sample === "" || error ? null : new AliasExpander([draft, ...props.others], null).expandLine(sample, props.separator);
  return (
    <div class="item-form">
      <Select
        label="Kind"
        id="alias-kind"
        value={draft.kind}
        options={[
          { value: "word", label: "a command word" },
          { value: "regex", label: "a regular expression" },
        ]}
        onChange={(kind) => set({ kind })}
      />
      <TextField
        label={draft.kind === "word" ? "Command word" : "Regular expression"}
        id="alias-pattern"
        value={draft.pattern}
        problem={error}
        onInput={(pattern) => set({ pattern })}
      />
      <Checkbox label="Ignore case" id="alias-ignore-case" checked={draft.ignoreCase} onChange={(ignoreCase) => set({ ignoreCase })} />
      <TextField
        label={`Commands (one a line or split by “${props.separator}”; $1… the arguments, $* all of them)`}
        id="alias-expansion"
        multiline
        value={draft.expansion}
        onInput={(expansion) => set({ expansion })}
      />
      <TextField label="Group" id="alias-group" value={draft.group} placeholder="none" onInput={(group) => set({ group: group.trim() })} />
      <WorldChoice id="alias-world" value={draft.world} worlds={props.worlds} onChange={(world) => set({ world })} />
      <TextField label="Test a line" id="alias-test" value={sample} placeholder="type a command" onInput={setSample} />
      <output id="alias-test-result" aria-live="polite">
        {sample === "" ? "" : error ? "fix the pattern first" : trial!.map((c) => `“${c}”`).join(", ")}
      </output>
    </div>
  );
}

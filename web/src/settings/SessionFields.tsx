// The session settings of one world.

import { Checkbox, Fieldset, Select, TextField } from "../ui/fields";
import { CHARSETS, DEFAULT_PASSWORD_PROMPT, promptWarning, type World } from "./worlds";

export function SessionFields(props: { world: World; onChange: (change: (world: World) => void) => void }) {
  const { world, onChange } = props;
  const session = world.session;
  const detect = session.passwordPrompt !== null;
  return (
    <Fieldset legend={`Session of ${world.name}`}>
      <Select
        label="Character set"
        id="setting-charset"
        value={world.charset}
        options={CHARSETS}
        onChange={(value) => onChange((w) => void (w.charset = value))}
      />
      <Checkbox
        label="Use GMCP (game data for the panels)"
        id="setting-gmcp"
        checked={session.allowGmcp}
        onChange={(on) => onChange((w) => void (w.session.allowGmcp = on))}
      />
      <Checkbox
        label="Show channel lines in the main window too"
        id="setting-comm-in-main"
        checked={session.commInMain}
        onChange={(on) => onChange((w) => void (w.session.commInMain = on))}
      />
      <Checkbox
        label="Accept compression (from the next connection)"
        id="setting-mccp"
        checked={session.allowMccp}
        onChange={(on) => onChange((w) => void (w.session.allowMccp = on))}
      />
      <Checkbox
        label="Detect password prompts"
        id="setting-detect-prompt"
        checked={detect}
        onChange={(on) => onChange((w) => void (w.session.passwordPrompt = on ? DEFAULT_PASSWORD_PROMPT : null))}
      />
      {detect && (
        <TextField
          label="Password prompt pattern"
          id="setting-password-prompt"
          value={session.passwordPrompt ?? ""}
          warning={promptWarning(session.passwordPrompt)}
          onInput={(value) => onChange((w) => void (w.session.passwordPrompt = value))}
        />
      )}
    </Fieldset>
  );
}

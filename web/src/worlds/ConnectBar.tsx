// The connection screen's bar: choose a saved world, edit where it is, store its password, connect.

import { useEffect, useRef, useState } from "preact/hooks";
import { errorText, type QuorathBridge } from "../bridge";
import type { SettingsStore } from "../settings/store";
import { useStored } from "../ui/use_stored";
import { hasWorldPassword, setWorldPassword } from "./password";
import { addWorld, changeWorld, removeWorld, selectedWorld } from "../settings/world_selection";
import { CHARSETS, portOf, worldProblems, type Charset, type World } from "../settings/worlds";

export interface ConnectBarProps {
  store: SettingsStore;
  bridge: QuorathBridge;
  /** Connecting or connected: the fields stay as they are and Disconnect is offered. */
  active: boolean;
  onConnect: (world: World) => void;
  onDisconnect: () => void;
  onMessage: (text: string, problem: boolean, topic?: string) => void;
  /** The problem about `topic` is answered. */
  onClear?: (topic: string) => void;
}

export function ConnectBar(props: ConnectBarProps) {
  const { store, bridge } = props;
  const settings = useStored(store, () => store.settings);
  const world = selectedWorld(settings);
  const [stored, setStored] = useState<boolean | null>(null);
  const [password, setPassword] = useState("");
  const [askPassword, setAskPassword] = useState(false);
  const nameField = useRef<HTMLInputElement>(null);
  const connectButton = useRef<HTMLButtonElement>(null);
  // What the port field holds while it is not a port: it is never stored.
  const [portDraft, setPortDraft] = useState<string | null>(null);
  // A new world's name field takes the focus with its made-up name selected, so typing replaces it.
  const [naming, setNaming] = useState(false);
  useEffect(() => {
    if (!naming) return;
    setNaming(false);
    nameField.current?.focus();
    nameField.current?.select();
  }, [naming, world?.id]);

  useEffect(() => {
    setStored(null);
    setPortDraft(null);
    setPassword("");
    setAskPassword(false);
    if (world) void hasWorldPassword(bridge, world.id).then(setStored);
  }, [world?.id]);

  const edit = (change: (w: World) => void) => {
    if (world) store.update((draft) => changeWorld(draft, world.id, change));
  };
  const problems = world
    ? worldProblems(
        world,
        settings.worlds.list.filter((w) => w.id !== world.id),
      )
    : {};
  if (portDraft !== null) problems.port = "a port is a number from 1 to 65535";
  const firstProblem = problems.host ?? problems.port ?? problems.name;
  // A problem reported at Connect goes from the status line once the fields are mended.
  useEffect(() => {
    if (!firstProblem) props.onClear?.("world");
  }, [firstProblem]);

  const remember = async () => {
    if (!world || password === "") return;
    try {
      await setWorldPassword(bridge, world.id, password);
      setPassword("");
      setAskPassword(false);
      setStored(await hasWorldPassword(bridge, world.id));
      // Not onto "Forget password", which takes the place of the field: one more Enter would forget it.
      connectButton.current?.focus();
      props.onMessage(`password stored for ${world.name}`, false);
    } catch (error) {
      props.onMessage(`the password could not be stored: ${errorText(error)}`, true);
    }
  };
  const forget = async () => {
    if (!world) return;
    try {
      await setWorldPassword(bridge, world.id, null);
      setStored(await hasWorldPassword(bridge, world.id));
      props.onMessage(`password forgotten for ${world.name}`, false);
    } catch (error) {
      props.onMessage(`the password could not be removed: ${errorText(error)}`, true);
    }
  };

  const submit = (event: Event) => {
    event.preventDefault();
    if (!world || props.active) return;
    if (firstProblem) {
      props.onMessage(firstProblem, true, "world");
      return;
    }
    props.onConnect(world);
  };

  return (
    <form id="connect-form" class={props.active ? "toolbar connected" : "toolbar"} autocomplete="off" onSubmit={submit}>
      {/* Once connected the fields cannot change: one short line says where the game is, which
          leaves the rows to the game text in a small window. */}
      {props.active && world && (
        <span class="world-summary" id="world-summary">
          {world.name} · {world.host}:{world.port}
          {world.character !== "" && ` · ${world.character}`}
        </span>
      )}
      <label>
        World{" "}
        <select
          id="world"
          value={world?.id ?? ""}
          disabled={props.active}
          onChange={(event) => {
            const id = event.currentTarget.value;
            store.update((draft) => void (draft.worlds.selected = id));
          }}>
          {settings.worlds.list.map((w) => (
            <option key={w.id} value={w.id}>
              {w.name}
            </option>
          ))}
        </select>
      </label>
      <button
        type="button"
        id="new-world"
        disabled={props.active}
        onClick={() => {
          store.update((draft) => void addWorld(draft, world));
          setNaming(true);
        }}>
        New
      </button>
      <button
        type="button"
        id="delete-world"
        disabled={props.active || !world || settings.worlds.list.length <= 1}
        onClick={() => {
          if (world && window.confirm(`Delete the world ${world.name}? Its stored password is forgotten too.`)) {
            void setWorldPassword(bridge, world.id, null).catch(() => undefined);
            store.update((draft) => removeWorld(draft, world.id));
          }
        }}>
        Delete
      </button>
      {world && (
        <>
          <label>
            Name{" "}
            <input
              id="world-name"
              ref={nameField}
              size={10}
              value={world.name}
              disabled={props.active}
              aria-invalid={problems.name ? true : undefined}
              title={problems.name}
              onInput={(e) => edit((w) => void (w.name = e.currentTarget.value))}
            />
          </label>
          <label>
            Host{" "}
            <input
              id="host"
              size={13}
              required
              value={world.host}
              disabled={props.active}
              aria-invalid={problems.host ? true : undefined}
              title={problems.host}
              onInput={(e) => edit((w) => void (w.host = e.currentTarget.value.trim()))}
            />
          </label>
          <label>
            Port{" "}
            <input
              id="port"
              type="number"
              min={1}
              max={65535}
              required
              value={portDraft ?? String(world.port)}
              disabled={props.active}
              aria-invalid={problems.port ? true : undefined}
              title={problems.port}
              onInput={(e) => {
                const text = e.currentTarget.value;
                const port = portOf(text);
                setPortDraft(port === null ? text : null);
                if (port !== null) edit((w) => void (w.port = port));
              }}
            />
          </label>
          <label>
            Character{" "}
            <input
              id="username"
              size={19}
              placeholder="for automatic login"
              value={world.character}
              disabled={props.active}
              onInput={(e) => edit((w) => void (w.character = e.currentTarget.value.trim()))}
            />
          </label>
          <label>
            Charset{" "}
            <select
              id="charset"
              value={world.charset}
              disabled={props.active}
              onChange={(e) => edit((w) => void (w.charset = e.currentTarget.value as Charset))}>
              {CHARSETS.map((c) => (
                <option key={c.value} value={c.value}>
                  {c.label}
                </option>
              ))}
            </select>
          </label>
          <span class="password" id="password-state" aria-live="polite">
            {stored ? "password stored" : stored === false ? "no password stored" : ""}
          </span>
          {stored ? (
            <button type="button" id="forget-password" onClick={() => void forget()}>
              Forget password
            </button>
          ) : askPassword ? (
            <>
              <input
                id="world-password"
                type="password"
                aria-label={`Password for ${world.name}`}
                value={password}
                autoFocus
                onInput={(e) => setPassword(e.currentTarget.value)}
                onKeyDown={(e) => {
                  if (e.key === "Enter") {
                    e.preventDefault();
                    void remember();
                  } else if (e.key === "Escape") setAskPassword(false);
                }}
              />
              <button type="button" id="store-password" disabled={password === ""} onClick={() => void remember()}>
                Remember
              </button>
            </>
          ) : (
            <button type="button" id="remember-password" onClick={() => setAskPassword(true)}>
              Remember password…
            </button>
          )}
        </>
      )}
      <button id="connect" type="submit" ref={connectButton} disabled={props.active || !world}>
        Connect
      </button>
      <button id="disconnect" type="button" disabled={!props.active} onClick={props.onDisconnect}>
        Disconnect
      </button>
    </form>
  );
}

// Saved worlds: where to connect, as whom, and the session settings sent with the connection.

export type Charset = "cp1252" | "utf8" | "auto";
export const CHARSETS: { value: Charset; label: string }[] = [
  { value: "cp1252", label: "windows-1252" },
  { value: "utf8", label: "UTF-8" },
  { value: "auto", label: "automatic" },
];

export const DEFAULT_PASSWORD_PROMPT = "(?i)(senha|password)\\s*:\\s*$";

/** The per-world part of the connection's session settings (local echo is the input line's). */
export interface WorldSession {
  allowMccp: boolean;
  allowGmcp: boolean;
  /** The native side's pattern; null turns prompt detection off. */
  passwordPrompt: string | null;
  commInMain: boolean;
}

export interface World {
  /** The world's key: names its stored password and its maps. */
  id: string;
  name: string;
  host: string;
  port: number;
  charset: Charset;
  /** The character's name, sent for automatic login; empty for none. */
  character: string;
  session: WorldSession;
}

export interface WorldsSettings {
  list: World[];
  selected: string | null;
}

export function defaultSession(): WorldSession {
  return { allowMccp: true, allowGmcp: true, passwordPrompt: DEFAULT_PASSWORD_PROMPT, commInMain: true };
}

export function defaultWorlds(): WorldsSettings {
  return {
    list: [{ id: "quorath", name: "Quorath", host: "localhost", port: 4000, charset: "cp1252", character: "", session: defaultSession() }],
    selected: "quorath",
  };
}

/** World ids follow the map-name rule: 1 to 64 ASCII letters, digits, '-' or '_'. */
export const WORLD_ID = /^[A-Za-z0-9_-]{1,64}$/;

/** A fresh id made from the name, unlike every id in `taken`. */
export function worldIdFor(name: string, taken: ReadonlySet<string>): string {
  const base =
    name
      .normalize("NFD")
      .replace(/[\u0300-\u036f]/g, "")
      .toLowerCase()
      .replace(/[^a-z0-9_-]+/g, "-")
      .replace(/^-+|-+$/g, "")
      .slice(0, 56) || "world";
  let id = base;
  for (let n = 2; taken.has(id); n += 1) id = `${base}-${n}`;
  return id;
}

export type WorldProblems = Partial<Record<"name" | "host" | "port", string>>;

export function worldProblems(world: Pick<World, "name" | "host" | "port">, others: readonly World[]): WorldProblems {
  const problems: WorldProblems = {};
  const name = world.name.trim();
  if (name === "") problems.name = "give the world a name";
  else if (others.some((w) => w.name.trim().toLowerCase() === name.toLowerCase())) problems.name = "another world has this name";
  const host = world.host.trim();
  if (host === "") problems.host = "enter the game's host name or address";
  else if (/\s/.test(host)) problems.host = "a host name has no blanks";
  if (!Number.isInteger(world.port) || world.port < 1 || world.port > 65535) problems.port = "a port is a number from 1 to 65535";
  return problems;
}

/** The port field's text as a port, or null while it is not one (it is then never stored). */
export function portOf(text: string): number | null {
  if (!/^\s*\d+\s*$/.test(text)) return null;
  const port = Number(text);
  return port >= 1 && port <= 65535 ? port : null;
}

/** The `config` argument of `connect` and `reconfigure`. */
export function sessionConfig(world: World, localEcho: boolean) {
  return {
    charset: world.charset,
    allowMccp: world.session.allowMccp,
    allowGmcp: world.session.allowGmcp,
    passwordPrompt: world.session.passwordPrompt,
    localEcho,
    commInMain: world.session.commInMain,
  };
}

export type SessionConfig = ReturnType<typeof sessionConfig>;

/** The commands that bring a live connection from `before` to `after`. */
export function liveChanges(before: SessionConfig, after: SessionConfig): ("reconfigure" | "set_allow_gmcp" | "set_comm_in_main")[] {
  const changes: ("reconfigure" | "set_allow_gmcp" | "set_comm_in_main")[] = [];
  if (before.charset !== after.charset || before.passwordPrompt !== after.passwordPrompt || before.localEcho !== after.localEcho) changes.push("reconfigure");
  if (before.allowGmcp !== after.allowGmcp) changes.push("set_allow_gmcp");
  if (before.commInMain !== after.commInMain) changes.push("set_comm_in_main");
  return changes;
}

/**
 * A warning for a password-prompt pattern that looks broken. The native engine compiles it, so
 * this only checks it the way JavaScript would, with its leading (?i) taken off.
 */
export function promptWarning(pattern: string | null): string | null {
  if (pattern === null || pattern === "") return null;
  try {
    new RegExp(pattern.replace(/^\(\?i\)/, ""));
    return null;
  } catch (error) {
    return `this pattern may not compile (${error instanceof Error ? error.message : String(error)}); a pattern that does not compile turns prompt detection off`;
  }
}

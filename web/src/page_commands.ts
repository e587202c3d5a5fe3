// The page's command list, written from the native command table (app/dispatch/command_table.cpp)
// by write_page_commands: do not edit it by hand. After changing the table, write it anew with
//   cmake --build --preset release --target page_commands
// A test of the build fails while this file and the table differ.

/** What a command reaches outside the program besides the page. */
export type Touches = "files" | "keychain" | "network";

export interface CommandInfo {
  /** "at once": answered in call order with the other such commands; "task": answered when done. */
  readonly runs: "at once" | "task";
  readonly touches: readonly Touches[];
  readonly doc: string;
}

/** The arguments the page passes to each command, by key. */
export interface CommandArguments {
  /** Opens a connection to a game server and answers its id at once; its progress comes as messages on onEvent. With a username the world's stored password logs in. */
  connect: { host: string; port: number; config: object; worldId: string; username?: string | null; onEvent: string };
  /** Closes the connection; answers null even when it is gone. */
  disconnect: { id: number };
  /** Sends each line to the server, in order, with its echo. */
  send_lines: { id: number; lines: readonly string[] };
  /** Turns GMCP on or off for the connection. */
  set_allow_gmcp: { id: number; allowed: boolean };
  /** Whether channel talk also shows in the main stream. */
  set_comm_in_main: { id: number; enabled: boolean };
  /** Applies the password prompt, local echo and character set of config, and the login, to a live connection. */
  reconfigure: { id: number; config: object; worldId: string; username?: string | null };
  /** Stores the world's password in the keychain; null deletes it. */
  set_world_password: { worldId: string; password?: string | null };
  /** Whether the keychain holds a password for the world. */
  has_world_password: { worldId: string };
  /** The stored settings document; null when none is stored. */
  load_settings: Record<string, never>;
  /** Stores the settings document in place of the last one. */
  save_settings: { settings: unknown };
  /** The stored triggers document; null when none is stored. */
  load_triggers: Record<string, never>;
  /** Stores the triggers document in place of the last one. */
  save_triggers: { triggers: unknown };
  /** The stored map of a world's character; null when none is stored. */
  load_map: { world: string; character: string };
  /** Stores the map of a world's character in place of the last one. */
  save_map: { world: string; character: string; map: unknown };
  /** Removes the stored map of a world's character. */
  delete_map: { world: string; character: string };
  /** The bytes of a sound file, unchanged. */
  read_sound: { path: string };
  /** The path of the user's fonts folder, made when missing. */
  fonts_dir: Record<string, never>;
  /** The name of the operating system. */
  platform: Record<string, never>;
  /** Whether this is a development build: false. */
  is_dev_build: Record<string, never>;
  /** Answers false and plays no sound. */
  system_beep: Record<string, never>;
  /** Leaves the window as it is and answers null. */
  set_translucent: { enabled: boolean };
  /** Closes the calling window's chat window, if it has one. */
  close_chat_window: Record<string, never>;
  /** Opens the calling window's chat window at bounds, or moves it there. */
  open_chat_window: { bounds: object };
  /** Opens a further main window of the given width. */
  new_window: { width: number };
  /** Lets the user choose a sound file; null when cancelled. */
  pick_sound: Record<string, never>;
  /** Lets the user choose a trigger and alias list and answers its file name and bytes; null when cancelled. */
  list_import: Record<string, never>;
  /** Lets the user choose where to save a trigger and alias list and writes data there; answers the path, null when cancelled. */
  list_export: { data: readonly number[]; fileName: string };
  /** Lets the user choose a settings export and answers its JSON; null when cancelled. */
  import_pick: Record<string, never>;
  /** Lets the user choose where to save the settings export, with every stored map; answers the path, null when cancelled. */
  export_all: { export: unknown; fileName: string };
  /** Asks the update server for a newer version: its version and notes, or null. */
  check_update: Record<string, never>;
  /** Downloads, checks and installs the update that check_update found, then restarts; only a failure is answered. */
  install_update: Record<string, never>;
  /** The glyph bitmaps of chars in the font of spec. */
  rasterize: { spec: object; chars: string };
  /** The cell metrics of the font of spec. */
  font_metrics: { spec: object };
  /** The font families the glyph service can draw with. */
  font_families: Record<string, never>;
}

/** What each command answers when it succeeds (an error text rejects the call instead). `unknown`: read
 * it with its own checked reader. */
export interface CommandAnswers {
  connect: number;
  disconnect: null;
  send_lines: null;
  set_allow_gmcp: null;
  set_comm_in_main: null;
  reconfigure: null;
  set_world_password: null;
  has_world_password: boolean;
  load_settings: unknown;
  save_settings: null;
  load_triggers: unknown;
  save_triggers: null;
  load_map: unknown;
  save_map: null;
  delete_map: null;
  read_sound: Uint8Array;
  fonts_dir: string;
  platform: string;
  is_dev_build: boolean;
  system_beep: boolean;
  set_translucent: null;
  close_chat_window: null;
  open_chat_window: null;
  new_window: null;
  pick_sound: string | null;
  list_import: unknown;
  list_export: string | null;
  import_pick: unknown;
  export_all: string | null;
  check_update: unknown;
  install_update: never;
  rasterize: unknown;
  font_metrics: unknown;
  font_families: unknown;
}

export type CommandName = keyof CommandArguments;
/** The commands that answer JSON: call them with `invoke`. */
export type JsonCommandName = Exclude<CommandName, BytesCommandName>;
/** A call's arguments after its name: none for a command without page arguments. */
export type ArgumentsOf<C extends CommandName> = {} extends CommandArguments[C]
  ? [args?: CommandArguments[C]]
  : [args: CommandArguments[C]];
/** The commands that answer raw bytes: call them with `invokeBytes`. */
export type BytesCommandName = "read_sound";

export const COMMANDS: { readonly [C in CommandName]: CommandInfo } = {
  connect: { runs: "at once", touches: ["keychain", "network"], doc: "Opens a connection to a game server and answers its id at once; its progress comes as messages on onEvent. With a username the world's stored password logs in." },
  disconnect: { runs: "at once", touches: ["network"], doc: "Closes the connection; answers null even when it is gone." },
  send_lines: { runs: "at once", touches: ["network"], doc: "Sends each line to the server, in order, with its echo." },
  set_allow_gmcp: { runs: "at once", touches: ["network"], doc: "Turns GMCP on or off for the connection." },
  set_comm_in_main: { runs: "at once", touches: ["network"], doc: "Whether channel talk also shows in the main stream." },
  reconfigure: { runs: "at once", touches: ["keychain", "network"], doc: "Applies the password prompt, local echo and character set of config, and the login, to a live connection." },
  set_world_password: { runs: "at once", touches: ["keychain"], doc: "Stores the world's password in the keychain; null deletes it." },
  has_world_password: { runs: "at once", touches: ["keychain"], doc: "Whether the keychain holds a password for the world." },
  load_settings: { runs: "at once", touches: ["files"], doc: "The stored settings document; null when none is stored." },
  save_settings: { runs: "at once", touches: ["files"], doc: "Stores the settings document in place of the last one." },
  load_triggers: { runs: "at once", touches: ["files"], doc: "The stored triggers document; null when none is stored." },
  save_triggers: { runs: "at once", touches: ["files"], doc: "Stores the triggers document in place of the last one." },
  load_map: { runs: "at once", touches: ["files"], doc: "The stored map of a world's character; null when none is stored." },
  save_map: { runs: "at once", touches: ["files"], doc: "Stores the map of a world's character in place of the last one." },
  delete_map: { runs: "at once", touches: ["files"], doc: "Removes the stored map of a world's character." },
  read_sound: { runs: "at once", touches: ["files"], doc: "The bytes of a sound file, unchanged." },
  fonts_dir: { runs: "at once", touches: ["files"], doc: "The path of the user's fonts folder, made when missing." },
  platform: { runs: "at once", touches: [], doc: "The name of the operating system." },
  is_dev_build: { runs: "at once", touches: [], doc: "Whether this is a development build: false." },
  system_beep: { runs: "at once", touches: [], doc: "Answers false and plays no sound." },
  set_translucent: { runs: "at once", touches: [], doc: "Leaves the window as it is and answers null." },
  close_chat_window: { runs: "at once", touches: [], doc: "Closes the calling window's chat window, if it has one." },
  open_chat_window: { runs: "task", touches: [], doc: "Opens the calling window's chat window at bounds, or moves it there." },
  new_window: { runs: "task", touches: [], doc: "Opens a further main window of the given width." },
  pick_sound: { runs: "task", touches: [], doc: "Lets the user choose a sound file; null when cancelled." },
  list_import: { runs: "task", touches: ["files"], doc: "Lets the user choose a trigger and alias list and answers its file name and bytes; null when cancelled." },
  list_export: { runs: "task", touches: ["files"], doc: "Lets the user choose where to save a trigger and alias list and writes data there; answers the path, null when cancelled." },
  import_pick: { runs: "task", touches: ["files"], doc: "Lets the user choose a settings export and answers its JSON; null when cancelled." },
  export_all: { runs: "task", touches: ["files"], doc: "Lets the user choose where to save the settings export, with every stored map; answers the path, null when cancelled." },
  check_update: { runs: "task", touches: ["network"], doc: "Asks the update server for a newer version: its version and notes, or null." },
  install_update: { runs: "task", touches: ["files", "network"], doc: "Downloads, checks and installs the update that check_update found, then restarts; only a failure is answered." },
  rasterize: { runs: "task", touches: ["files"], doc: "The glyph bitmaps of chars in the font of spec." },
  font_metrics: { runs: "task", touches: ["files"], doc: "The cell metrics of the font of spec." },
  font_families: { runs: "task", touches: ["files"], doc: "The font families the glyph service can draw with." },
};

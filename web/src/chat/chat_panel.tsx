// The chat docked in the main window's side column.

import { useEffect, useState } from "preact/hooks";
import type { ChatController } from "./chat_controller";
import { ChatDock } from "./chat_dock";

export function ChatPanel({ chat }: { chat: ChatController }) {
  const [state, setState] = useState(() => ({ lines: chat.lines, font: chat.font, session: chat.session }));
  useEffect(() => chat.subscribe((lines) => setState({ lines, font: chat.font, session: chat.session })), [chat]);
  return (
    <ChatDock
      key={state.session}
      lines={state.lines}
      glyphs={chat.glyphs}
      font={state.font}
      visible={true}
      onMove={() => void chat.openWindow()}
      moveLabel="Open in a window"
    />
  );
}

// The chat docked in the main window's side column.

import { useEffect, useState } from "preact/hooks";
import type { ChatController } from "./chat_controller";
import { ChatDock } from "./chat_dock";

export function ChatPanel({ chat }: { chat: ChatController }) {
  const [state, setState] = useState(() => ({ lines: chat.lines, font: chat.font, session: chat.session }));
  useEffect(() => {
    const read = () => setState({ lines: chat.lines, font: chat.font, session: chat.session });
    const stop = chat.subscribe(read);
    // Lines that came between the first render and the subscription.
    read();
    return stop;
  }, [chat]);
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

// The chat docked in the main window's side column.

import { useEffect, useState } from "preact/hooks";
import type { ChatController } from "./chat_controller";
import { ChatDock } from "./chat_dock";

export function ChatPanel({ chat }: { chat: ChatController }) {
  const [lines, setLines] = useState(() => chat.lines);
  useEffect(() => chat.subscribe(setLines), [chat]);
  return <ChatDock lines={lines} visible={true} onMove={() => void chat.openWindow()} moveLabel="Open in a window" />;
}

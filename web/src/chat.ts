// The chat window's page: the channel talk that its main window relays, in tabs.

import "./style.css";
import { mountChatWindow } from "./chat/chat_window";

mountChatWindow();

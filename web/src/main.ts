// The main window's page: its style and its parts, put together over the program's bridge.

import "./style.css";
import { findBridge } from "./bridge";
import { startMainWindow } from "./main_window";

function byId<T extends HTMLElement>(id: string, kind: new () => T): T {
  const element = document.getElementById(id);
  if (!(element instanceof kind)) throw new Error(`page element #${id} is missing`);
  return element;
}

void startMainWindow(findBridge(), {
  connectBar: byId("connect-bar", HTMLElement),
  chatButton: byId("open-chat", HTMLButtonElement),
  output: byId("output", HTMLElement),
  inputForm: byId("input-form", HTMLFormElement),
  input: byId("input", HTMLInputElement),
  status: byId("status", HTMLElement),
  searchSlot: byId("search", HTMLElement),
});

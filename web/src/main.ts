// The main window's page: its style and its parts, put together over the program's bridge.

import "./style.css";
import { findBridge } from "./bridge";
import { startMainWindow } from "./main_window";

function byId<T extends HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`page element #${id} is missing`);
  return element as T;
}

void startMainWindow(findBridge(), {
  connectBar: byId("connect-bar"),
  chatButton: byId<HTMLButtonElement>("open-chat"),
  output: byId("output"),
  inputForm: byId<HTMLFormElement>("input-form"),
  input: byId<HTMLInputElement>("input"),
  status: byId("status"),
  searchSlot: byId("search"),
});

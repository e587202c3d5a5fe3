// Puts the side column into the main page: a fixed column at the right edge whose width the page
// keeps free through the --dock-width property, so that it fits whatever the game view's layout is.

import { render } from "preact";
import type { GmcpHub } from "../gmcp/dispatch";
import type { MenuEntry } from "../ui/menu";
import type { PanelId } from "../layout/layout";
import type { LayoutStore } from "../layout/layout_store";
import type { ComponentChildren } from "preact";
import type { UpdateChecker } from "../updates/update_check";
import { UpdateOffer } from "../updates/update_offer";
import { PanelDock } from "./panel_dock";
import "./panels.css";

export function mountPanels(options: {
  hub: GmcpHub;
  layouts: LayoutStore;
  updates: UpdateChecker;
  extra?: Partial<Record<PanelId, () => ComponentChildren>>;
  menu?: () => MenuEntry[];
  showChat?: () => void;
}): void {
  const aside = document.createElement("aside");
  aside.id = "side-panels";
  aside.className = "side-panels";
  aside.setAttribute("aria-label", "Game panels");
  document.body.append(aside);
  document.body.classList.add("has-dock");
  const keepWidth = () => document.body.style.setProperty("--dock-width", `${options.layouts.layout.width}px`);
  keepWidth();
  options.layouts.subscribe(keepWidth);
  render(
    <PanelDock
      hub={options.hub}
      layouts={options.layouts}
      extra={options.extra ?? {}}
      menu={options.menu ?? (() => [])}
      showChat={options.showChat}
      top={() => <UpdateOffer updates={options.updates} />}
    />,
    aside,
  );
}

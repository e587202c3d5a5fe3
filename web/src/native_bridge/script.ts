// The script the shell puts into every page at document start. The shell wraps it in a function
// that defines LABEL, the label of the window that holds the page.
import { installBridge, type BridgeHost } from "./page_bridge";

declare const LABEL: string;

installBridge(window as unknown as BridgeHost, LABEL);

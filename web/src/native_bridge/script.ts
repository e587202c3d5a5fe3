// The script the shell puts into every page at document start. The shell wraps it in a function
// that defines LABEL, the label of the window that holds the page.
import { installBridge } from "./page_bridge";

declare const LABEL: string;

installBridge(window, LABEL);

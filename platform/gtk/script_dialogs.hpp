#pragma once
// The page's alert and confirm as native message dialogs of the window that holds the page.
#include <webkit2/webkit2.h>

namespace quorath {

void connect_native_script_dialogs(WebKitWebView* view);

} // namespace quorath

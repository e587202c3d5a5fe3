#pragma once
// Closing a page window gives its page a moment to save what it holds unsaved (settings written
// a moment after a change) before the window and its page go.
#include "platform/gtk/page_window.hpp"

namespace quorath {

// Asks the page to save, then destroys the window once the page answers, or after two seconds
// for a page that does not answer. A second request while one is pending changes nothing.
void close_after_page_saves(PageWindow& page);

} // namespace quorath

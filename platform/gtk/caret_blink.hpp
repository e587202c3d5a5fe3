#pragma once
// The text caret of a page's fields blinks only for a while after the user last typed or
// clicked, as GTK's own fields do (the desktop's cursor-blink timeout); then it stays on. The web
// view takes the blink from the toolkit's settings but keeps blinking for as long as a field has
// the focus, and every blink is a frame of the whole window: a player's focus sits in the input
// line for hours. A caret that is blinking when the setting turns off may keep the view asking for
// frames, so the focused field's caret is placed again once the view has the new setting.
// Event-loop thread only.

#include <cstddef>

struct _GtkSettings;
struct _GtkWindow;
using GtkSettings = _GtkSettings;
using GtkWindow = _GtkWindow;

namespace quorath {

class CaretBlink {
 public:
  CaretBlink() = default;
  CaretBlink(const CaretBlink&) = delete;
  CaretBlink& operator=(const CaretBlink&) = delete;
  ~CaretBlink();

  // Reads the desktop's settings; nothing blinks when the desktop says the caret does not.
  void start();
  // Blinking starts again on the window's keys and clicks.
  void watch(GtkWindow* window);
  // The user did something: blink again for the desktop's timeout.
  void wake();

 private:
  void set_blinking(bool blinking);
  void schedule_settle();
  void settle_carets();

  GtkSettings* m_settings{nullptr};
  bool m_desktop_blinks{false};
  bool m_blinking{false};
  unsigned m_timeout_s{0};
  unsigned m_timer{0};
  unsigned m_settle_timer{0};
  std::size_t m_settles_done{0};
};

} // namespace quorath

#include "app/config/window_spec.hpp"

namespace quorath {

MainWindowSpec main_window_spec() {
  MainWindowSpec spec;
  spec.label = "main";
  spec.page = "index.html";
  spec.title = "Quorath Client";
  spec.size = {1040, 760};
  spec.min_size = WindowSize{480, 320};
  // Every other member keeps the value written beside it in the declaration.
  return spec;
}

} // namespace quorath

#include "platform/process/memory_arenas.hpp"

#include <malloc.h>

namespace quorath {

void limit_memory_arenas() {
  // Two, so that the first thread and the workers do not contend for a single one.
  (void)mallopt(M_ARENA_MAX, 2);
}

} // namespace quorath

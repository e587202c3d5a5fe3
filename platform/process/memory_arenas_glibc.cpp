#include "platform/process/memory_arenas.hpp"

#include <malloc.h>

namespace quorath {

void limit_memory_arenas() {
  // Two, so that the first thread and the workers do not contend for a single one.
  (void)mallopt(M_ARENA_MAX, 2);
  // Fixed limits instead of glibc's sliding ones: a busy read takes and frees megabytes (its
  // message text, inflated data, event lists), and with the sliding limits that memory went back
  // to the system after one read and was faulted in again for the next.
  constexpr int kept = 32 << 20;
  (void)mallopt(M_MMAP_THRESHOLD, kept);
  (void)mallopt(M_TRIM_THRESHOLD, kept);
}

void give_back_free_memory() {
  (void)malloc_trim(0);
}

} // namespace quorath

#include "platform/process/memory_arenas.hpp"

namespace quorath {

// Other allocators bound their per-thread caches themselves.
void limit_memory_arenas() {}

// Other allocators give freed memory back themselves.
void give_back_free_memory() {}

} // namespace quorath

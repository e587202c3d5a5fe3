#include "platform/process/memory_arenas.hpp"

namespace quorath {

// Other allocators bound their per-thread caches themselves.
void limit_memory_arenas() {}

} // namespace quorath

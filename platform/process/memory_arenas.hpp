#pragma once
// A backstop for the memory of a program whose connection tasks move between worker threads:
// glibc gives every thread that allocates its own arena, and a task that frees a large message on
// one worker and allocates the next on another touches fresh memory in each, so the peak grows
// with the number of workers rather than with what is live.

namespace quorath {

// Keeps the allocator to a few arenas shared by all threads, and keeps up to 32 MiB that a busy
// read freed for the next instead of giving it back at once; call before any thread starts.
void limit_memory_arenas();

// Gives the memory that the allocator keeps free back to the system: once a flood is over, what
// it took and freed would otherwise stay with the process below the thresholds above.
void give_back_free_memory();

} // namespace quorath

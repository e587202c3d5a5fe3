// The program quorath-client-desktop: the windowed client on the desktop shell. quorath-client
// starts it for every run without --headless, so that headless runs never load the toolkit.
#include "app/desktop/run.hpp"
#include "platform/process/memory_arenas.hpp"
#include "platform/process/program_invocation.hpp"

int main(int argc, char** argv) {
  // First, before an update can replace the program file: a restart starts what this path names.
  quorath::remember_program_invocation(argc, argv);
  quorath::limit_memory_arenas();
  return quorath::run(argc, argv);
}

// Writes the page's typed command list from the command table into the file given, whole: beside
// it first, then moved over it, so that a failed write leaves the old file as it was.
//   write_page_commands OUTPUT
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "app/dispatch/command_table.hpp"
#include "app/dispatch/page_command_module.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_page_commands OUTPUT\n");
    return 2;
  }
  const auto module = quorath::page_command_module(quorath::command_table());
  if (!module) {
    std::fprintf(stderr, "write_page_commands: %s\n", module.error().c_str());
    return 1;
  }
  const std::filesystem::path target(argv[1]);
  const std::filesystem::path beside(target.string() + ".tmp");
  std::ofstream out(beside, std::ios::binary | std::ios::trunc);
  out << *module;
  out.close();
  std::error_code error;
  if (out) std::filesystem::rename(beside, target, error);
  if (!out || error) {
    std::filesystem::remove(beside, error);
    std::fprintf(stderr, "write_page_commands: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

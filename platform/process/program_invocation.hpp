#pragma once
// The program as it was started: the path of its file and its arguments. The entry function
// remembers them first thing, before anything can replace the file; a restart then starts
// whatever program that path names with the same arguments, so after an update it is the new
// bundle's program that runs.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace quorath {

struct ProgramInvocation {
  std::filesystem::path program;      // absolute path of the running program's file at start
  std::vector<std::string> arguments; // argv, the program name first
};

// Remembers the running program and its arguments; the first call wins.
void remember_program_invocation(int argc, char** argv);
// What was remembered; the path is empty when it was never remembered or could not be read.
[[nodiscard]] const ProgramInvocation& program_invocation();

// Replaces the process with the program at the remembered path, with the same arguments.
// Returns only on failure, with the error text.
[[nodiscard]] std::expected<void, std::string> exec_remembered_program();

// Replaces the process with `program`, given `arguments` (argv, the program name first; when
// empty, the program's path alone), and no signal blocked. Returns only on failure, with the
// system's error text.
[[nodiscard]] std::expected<void, std::string> exec_program(const std::filesystem::path& program,
                                                            std::vector<std::string> arguments);

} // namespace quorath

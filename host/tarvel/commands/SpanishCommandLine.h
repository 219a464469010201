#pragma once
// The command line in the clerk's language: CLI11's help labels, its own error messages and the
// usage printed when no subcommand or an unknown one is given.
#include <CLI/CLI.hpp>
#include <string>

namespace tarvel {

// Call on the main application before any option or subcommand is added: subcommands inherit
// the formatter, the failure message, the option group and the help flag from it.
void speakSpanish(CLI::App& app);

// CLI11's English message of a parse error, in Spanish; any other (the program's own checks)
// stays as it is.
std::string spanishParseMessage(const CLI::Error& error);

struct ExitCode {
  int code;
  const char* meaning;
};

// A subcommand's exit codes as its help ends: "Códigos de salida:" and one code a line. The
// manual page and the README take them from the help.
void setExitCodes(CLI::App& command, std::initializer_list<ExitCode> codes);

} // namespace tarvel

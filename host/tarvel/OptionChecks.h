#pragma once
// Checks of option values that the parser makes, so that a wrong value is a usage error that
// says what is wrong instead of a value silently cut or changed later.
#include <CLI/CLI.hpp>

namespace tarvel {

// A document type or concept: 1 to 4 characters, each one the interface file's code page holds.
CLI::Validator documentCode();

// A PostgreSQL server: HOST, HOST:PORT, [V6]:PORT or a socket folder, the port 1 to 65535.
CLI::Validator serverAddress();

} // namespace tarvel

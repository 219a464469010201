#pragma once
// Checks of option values that the parser makes, so that a wrong value is a usage error that
// says what is wrong instead of a value silently cut or changed later.
#include <CLI/CLI.hpp>
#include <QString>

namespace tarvel {

// A document type or concept: 1 to 4 characters, each one the interface file's code page holds.
CLI::Validator documentCode();

// The interface file's path: not empty nor blank.
CLI::Validator outputFile();

// The database file (or its -wal, -shm or -journal, which the engine creates and removes) that
// the output is or would become, by whatever spelling or link; empty when it is none of them.
QString databaseFileOwning(const QString& output, const QString& databaseFile);

// A PostgreSQL server: HOST, HOST:PORT, [V6]:PORT or a socket folder, the port 1 to 65535.
CLI::Validator serverAddress();

// Why a range whose last day (--hasta) comes before its first (--desde) cannot run; empty when
// it can. The days are texts in the user's short date format, as the form takes them.
QString dateOrderProblem(const QString& from, const QString& to);

} // namespace tarvel

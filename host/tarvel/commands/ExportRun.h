#pragma once
// One run of the module's export, driven through its form as a person would: company, dates,
// query, criteria, accept, with the dialogs answered from the options and the progress on the
// terminal. "export" keeps the file; "revisar" writes it aside to look at it.
#include <CLI/CLI.hpp>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "host/tarvel/connection/ConnectionOptions.h"
#include "host/tarvel/interface_file/FileSummary.h"
#include "platform/rtl/Exception.h"

namespace tarvel {

// What the run is asked for, except where the file goes and whether movements are marked.
struct ExportOptions {
  ConnectionOptions connection;
  int company = 0;
  std::string from, to, documentType, documentConcept;
  bool withholdingBases = false;

  void addTo(CLI::App& command);
};

// A value of the command line that the run cannot take.
struct UsageError : rtl::Exception {
  using rtl::Exception::Exception;
};

// The module could not tell whether the update took effect: the complete file waits under its
// temporary name and the movements may be marked.
struct OutcomeUnknownError : rtl::Exception {
  using rtl::Exception::Exception;
};

// The user stopped the run while the server was marking: the update was cancelled there.
struct StoppedError : rtl::Exception {
  using rtl::Exception::Exception;
};

struct ExportOutcome {
  bool nothingPending = false; // the range holds no pending movement: no run at all
  bool delivered = false;      // the module wrote the file; a stopped build delivers none
  FileSummary summary;         // of the file, when delivered
  // Movements carrying this run's stamp in the database, when delivered and they could be read.
  std::optional<long long> marked;
  QStringList messages; // the module's, with terminal line breaks
  QStringList warnings; // what failed after the file was delivered
};

// Loads the module and runs the export into the file; fails with the message the module showed.
ExportOutcome runModuleExport(const ExportOptions& o, const LoadValues& values,
                              const QString& output, bool markGenerated);

// Nothing pending is an outcome of its own, not a failure of the module: says so, gives 4.
int reportNothingPending(const ExportOptions& o);

// Runs a command's work inside the host's application with the load values of the options:
// a usage error exits with 2, a stop during the update with 3, an update of unknown outcome with
// 7, any other failure with 1, each with its message on stderr.
int withModuleApplication(const ExportOptions& o,
                          const std::function<int(const LoadValues&)>& work);

// The module's messages break lines with CR, LF CR or CR LF; a terminal wants LF.
QString terminalText(QString text);

} // namespace tarvel

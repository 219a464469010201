/*
 * Lists a company's marking runs, either as aligned text for people or as CSV for programs. The
 * runs become rows of cells under a title row, and the chosen format decides both the form of the
 * cells and which printer gets them.
 */
#include "host/tarvel/commands/HistorialCommand.h"

#include <iostream>

#include "host/appserver/MarkingRuns.h"
#include "host/tarvel/commands/SpanishCommandLine.h"
#include "host/tarvel/connection/CompanyOption.h"
#include "host/tarvel/connection/CompanyServer.h"
#include "host/tarvel/connection/ConnectionOptions.h"
#include "host/tarvel/history/MarkingRunText.h"

namespace tarvel {

namespace {

struct HistorialOptions {
  ConnectionOptions connection;
  int company = 0;
  std::string format = "texto";
  bool withFile = false;
};

// rows must hold at least the title row, whose cell count sets the number of widths; no later row
// may have more cells. A column is as wide as its longest cell: cells of 4 and 7 characters are
// both padded to 7.
void printTable(const QList<QStringList>& rows) {
  QList<qsizetype> widths(rows.front().size(), 0);
  for (const QStringList& row : rows)
    for (qsizetype c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], row[c].size());
  for (const QStringList& row : rows) {
    QStringList cells;
    for (qsizetype c = 0; c < row.size(); ++c)
      cells << (numericRunColumn(c) ? row[c].rightJustified(widths[c])
                                    : row[c].leftJustified(widths[c]));
    std::cout << cells.join(QStringLiteral("  ")).trimmed().toStdString() << '\n';
  }
}

// A field with a comma, a quote or a line break is quoted and its inner quotes are doubled, so
// a,"b" becomes "a,""b""". replace() changes the string in place, hence the copy.
QString csvField(const QString& text) {
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
      !text.contains(u'\r'))
    return text;
  return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

void printCsv(const QList<QStringList>& rows) {
  for (const QStringList& row : rows) {
    QStringList fields;
    for (const QString& cell : row)
      fields << csvField(cell);
    std::cout << fields.join(u',').toStdString() << "\r\n";
  }
}

int runHistorial(const HistorialOptions& o) {
  o.connection.validate();
  const auto server = openCompanyServer(o.connection.databaseValues(), o.company);
  const auto runs = appserver::MarkingRuns(server->database()).list(o.company);
  // With no runs, CSV still goes on and prints the title row alone, so a program reading it gets a
  // table without records instead of a sentence.
  if (runs.empty() && o.format != "csv") {
    std::cout << "La empresa " << o.company << " no tiene movimientos marcados como generados.\n";
    return 0;
  }
  const FileColumns file = !o.withFile         ? FileColumns::None
                           : o.format == "csv" ? FileColumns::Whole
                                               : FileColumns::Short;
  // The titles and the cells must be built with the same file value, or the columns would not line
  // up with their titles.
  QList<QStringList> rows{runColumnTitles(file)};
  for (const appserver::MarkingRun& run : runs)
    rows << runCells(run, file, o.format == "csv" ? Readers::Programs : Readers::People);
  o.format == "csv" ? printCsv(rows) : printTable(rows);
  return 0;
}

} // namespace

void addHistorialCommand(CLI::App& app, CommandAction& action) {
  auto o = std::make_shared<HistorialOptions>();
  CLI::App* c = app.add_subcommand("historial",
                                   "Lista las ejecuciones que marcaron movimientos como generados");
  setExitCodes(*c, {{0, "lista mostrada (también vacía)"},
                    {1, "error de la base de datos"},
                    {2, "uso incorrecto, también una empresa o una base que no existe"}});
  o->connection.addTo(*c);
  addCompanyOption(*c, o->company)->required();
  // Only these two values pass the check, so the code above tests for csv alone and takes the rest
  // as texto.
  c->add_option("--formato", o->format, "texto o csv")
      ->check(CLI::IsMember({"texto", "csv"}))
      ->capture_default_str();
  c->add_flag("--archivo", o->withFile, "Muestra el archivo que escribió cada ejecución");
  c->callback([&action, o] { action = [o] { return runHistorial(*o); }; });
}

} // namespace tarvel

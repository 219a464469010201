/*
 * Checks one interface file, prints its problems, control totals and any leftovers beside it, and
 * condenses the result into one exit code. If a database is named, the run that delivered the file
 * is looked up as well, and a failed lookup outranks the verdict on form and balance. The reports
 * are printed before any verdict, so a malformed file still shows its totals.
 */
#include "host/tarvel/commands/VerificarCommand.h"

#include <QFileInfo>
#include <iostream>

#include "host/tarvel/commands/DeliveryProof.h"
#include "host/tarvel/commands/SpanishCommandLine.h"
#include "host/tarvel/connection/ConnectionOptions.h"
#include "host/tarvel/interface_file/ControlTotalsReport.h"
#include "host/tarvel/interface_file/InterfaceFileCheck.h"
#include "host/tarvel/interface_file/RunLeftovers.h"

namespace tarvel {

namespace {

constexpr int kGood = 0;

struct VerificarOptions {
  std::string file;
  std::string format = "texto";
  ConnectionOptions connection; // optional: the history that says which run delivered the file

  // True as soon as either source is named, even when both are; validate then refuses that
  // combination.
  bool withDatabase() const { return !connection.dbFile.empty() || connection.server.chosen(); }
};

void printProblems(const FileCheck& check, std::ostream& out) {
  for (const FileProblem& p : check.problems)
    out << p.line << ':' << p.column << ' ' << p.field.toStdString() << ": " << p.text.toStdString()
        << '\n';
  // The list may hold fewer problems than were counted: with 120 counted and 100 listed, the line
  // says 20 more. The size is cast to a signed type so that the comparison and the subtraction
  // stay signed.
  if (check.problemCount > static_cast<long long>(check.problems.size()))
    out << "... y " << check.problemCount - static_cast<long long>(check.problems.size())
        << " más\n";
  out << "Problemas: " << check.problemCount << '\n';
}

void printLeftovers(const QString& file, std::ostream& out) {
  const std::vector<RunLeftover> leftovers = leftoversBeside(file);
  if (leftovers.empty())
    return;
  out << "Restos de una ejecución interrumpida junto al archivo:\n";
  for (const RunLeftover& l : leftovers)
    out << "  " << l.path.toStdString() << " (" << l.lines << " líneas, "
        << l.modified.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toStdString() << ")\n";
}

// Tells which recorded run delivered exactly this file; false when none did.
bool printDelivery(const VerificarOptions& o, const QString& file, std::ostream& out) {
  // One fingerprint serves both the lookup and the printed hash, so the hash shown is the one the
  // proof was made with.
  const FileFingerprint fingerprint = fingerprintInterfaceFile(file);
  const auto db = appserver::Database::open(o.connection.databaseValues());
  const DeliveryProof proof = proveDelivery(*db, file, fingerprint);
  out << "Huella (SHA-256): " << fingerprint.sha256.toStdString() << '\n';
  for (const QString& line : deliveryText(proof))
    out << line.toStdString() << '\n';
  return proof.delivered();
}

int verify(const VerificarOptions& o) {
  // Asked only when a database is named, because validate also refuses having none, which is a
  // normal use here. It comes before the file is read, so bad usage is reported first.
  if (o.withDatabase())
    o.connection.validate();
  const QString file = QFileInfo(QString::fromStdString(o.file)).absoluteFilePath();
  const FileCheck check = checkInterfaceFile(file);
  const bool csv = totalsFormat(o.format) == TotalsFormat::Csv;
  // With csv the report goes to stderr, which leaves the account table alone on stdout.
  std::ostream& notes = csv ? std::cerr : std::cout;
  notes << "Archivo: " << file.toStdString() << '\n';
  printProblems(check, notes);
  printControlTotals(check.totals, notes);
  printLeftovers(file, notes);
  if (csv)
    printAccountCsv(check.totals, std::cout);
  // Without a delivering run the command ends here, even if the file is also malformed or
  // unbalanced, and no closing sentence on its form is printed.
  if (o.withDatabase() && !printDelivery(o, file, notes))
    return kNotDelivered;
  // Form is judged before balance, so a file that fails both exits as malformed and kUnbalanced
  // implies a well-formed file.
  if (!check.wellFormed()) {
    notes << "El archivo no tiene la forma del plano de la interfaz.\n";
    return kMalformed;
  }
  if (!check.totals.balances()) {
    notes << "El archivo tiene la forma del plano, pero débitos y créditos no cuadran.\n";
    return kUnbalanced;
  }
  notes << "El archivo tiene la forma del plano y cuadra.\n";
  return kGood;
}

} // namespace

void addVerificarCommand(CLI::App& app, CommandAction& action) {
  auto o = std::make_shared<VerificarOptions>();
  CLI::App* c = app.add_subcommand(
      "verificar",
      "Revisa un plano de la interfaz; con una base de datos, dice qué ejecución lo entregó");
  setExitCodes(*c, {{0, "el plano tiene su forma y cuadra"},
                    {1, "no se pudo leer: no existe, no es un archivo regular o cambió al leerlo"},
                    {2, "uso incorrecto"},
                    {5, "tiene la forma del plano pero débitos y créditos no cuadran"},
                    {6, "no tiene la forma del plano (también un archivo vacío)"},
                    {7, "con una base de datos, ninguna ejecución registrada entregó este "
                        "archivo"}});
  // The file is looked at when it is read, not here: what it is must be told from the opened
  // file itself, and a file that cannot be read is exit 1, not bad usage.
  c->add_option("ARCHIVO", o->file, "Plano a revisar")->required();
  // The parser turns away other values, so totalsFormat in verify meets only these two.
  c->add_option("--formato", o->format, "texto, o csv para la tabla por cuenta")
      ->check(CLI::IsMember({"texto", "csv"}));
  o->connection.addTo(*c);
  // verify runs from main after parsing: a usage error thrown by validate ends there as kBadUsage,
  // another std::exception as 1.
  c->callback([&action, o] { action = [o] { return verify(*o); }; });
}

} // namespace tarvel

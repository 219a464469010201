// Every command of "tarvel" as a clerk meets it in a terminal: what a wrong command line prints
// (in Spanish, the option library's own checks too) and the exit code the README gives, and each
// command's help with its own exit codes, which the README lists the same.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/host/TarvelCommand.h"

using tarvel_test::runTarvel;

namespace {

const char* const kCommands[] = {"demo-db",  "export",  "gui",      "historial",
                                 "deshacer", "revisar", "verificar"};

// What CLI11 says when a message of its own is left untranslated.
const QRegularExpression kEnglish(QStringLiteral(
    "\\b(is required|not expected|Could not|File|Expected|not in|Usage|Options|OPTIONS|TEXT|INT|"
    "Needs|Excludes|requires|excludes|Value|Error|Run with)\\b"));

std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

TEST(CommandLine, WrongCommandLinesAreToldInSpanishWithTheReadmesExitCodes) {
  QTemporaryDir dir;
  const std::string db = dir.filePath(QStringLiteral("demo.db")).toStdString();
  const std::string missing = dir.filePath(QStringLiteral("noexiste.db")).toStdString();
  ASSERT_EQ(runTarvel({"demo-db", db, "--movimientos", "20"}).exitCode, 0);
  const std::vector<std::string> range = {"--desde",        "01/03/2024", "--hasta",
                                          "31/03/2024",     "--tipo-doc", "NOM",
                                          "--concepto-doc", "0001"};
  const auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message; // the first line on standard error
  } cases[] = {
      {{}, 2, "falta el subcomando"},
      {{"nada"}, 2, "'nada' no es un subcomando de tarvel"},
      {{"-x"}, 2, "'-x' no es una opción de tarvel"},
      {{"export"}, 2, "--empresa es obligatorio"},
      {{"export", "--empresa"}, 2, "--empresa: falta el valor"},
      {with({"export", "--db", db, "--empresa", "x", "--salida", "m.txt"}, range), 2,
       "--empresa: no se pudo convertir 'x'"},
      {with({"export", "--db", db, "--empresa", "99", "--salida", "m.txt"}, range), 2,
       "La empresa 99 no existe"},
      {with({"export", "--db", missing, "--empresa", "1", "--salida", "m.txt"}, range), 2,
       "--db: no existe la base de datos " + missing +
           "; revise la ruta, o cree una de prueba con tarvel demo-db"},
      {with({"export", "--db", db, "--empresa", "1", "--salida", "m.txt", "--si"}, range), 2,
       "no se esperaba: --si"},
      {with({"revisar", "--db", db, "--empresa", "1", "--formato", "xml"}, range), 2,
       "--formato: 'xml' no es uno de estos valores: texto,csv"},
      {{"revisar", "--servidor", "h:5432"}, 2, "--servidor necesita --base"},
      {{"verificar"}, 2, "ARCHIVO es obligatorio"},
      {{"verificar", "a", "b"}, 2, "no se esperaba: b"},
      {{"verificar", missing}, 1, "No se pudo leer " + missing + ": el archivo no existe"},
      {{"verificar", dir.path().toStdString()},
       1,
       "No se pudo leer " + dir.path().toStdString() + ": es una carpeta, no un archivo"},
      {{"demo-db", db}, 2, "El archivo " + db + " ya existe; use --reemplazar para reemplazarlo."},
      {{"demo-db", db, "--movimientos", "-1"},
       2,
       "--movimientos: el valor -1 no está entre 0 y 100000000"},
      {{"demo-db", "--servidor", "h:5432", "--base", "b", "--usuario", "u", db},
       2,
       "ARCHIVO no se puede usar con --servidor"},
      {{"historial", "--empresa", "1"},
       2,
       "--db: indique --db ARCHIVO o --servidor HOST:PUERTO con --base"},
      {{"historial", "--db", db, "--empresa", "1", "--archivo=si"},
       2,
       "--archivo: no se pudo convertir 'si'"},
      {{"deshacer", "--db", db, "--empresa", "1", "--marca", "2024-01-01 00:00:00", "--si"},
       1,
       "La marca 2024-01-01 00:00:00 no corresponde a ningún movimiento de la empresa 1; no se "
       "cambió nada."},
      {{"gui", "--servidor", "h:0"},
       2,
       "--servidor: 'h:0' no es HOST:PUERTO (el puerto es un número de 1 a 65535)"},
      {{"gui", "--db", db},
       1,
       "No hay una pantalla donde abrir la ventana (DISPLAY no está definida): ejecute tarvel "
       "gui en una sesión gráfica, o tarvel export para generar el plano en la terminal."},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args)
      name += a + ' ';
    SCOPED_TRACE(name);
    const auto ended = runTarvel(c.args);
    EXPECT_EQ(ended.exitCode, c.exitCode) << ended.err;
    EXPECT_EQ(firstLine(ended.err), c.message);
    EXPECT_FALSE(kEnglish.match(QString::fromStdString(ended.err)).hasMatch()) << ended.err;
  }
}

TEST(CommandLine, TheVersionAndTheHelpEndWell) {
  const auto version = runTarvel({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "tarvel " TARVEL_VERSION "\n");
  const auto help = runTarvel({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_FALSE(kEnglish.match(QString::fromStdString(help.out)).hasMatch()) << help.out;
}

// The exit codes at the end of a command's help: "  N  meaning" lines after "Códigos de salida:".
std::vector<std::string> exitCodes(const std::string& help) {
  std::vector<std::string> codes;
  std::istringstream lines(help.substr(help.find("Códigos de salida:")));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.empty())
    codes.push_back(line.substr(2));
  return codes;
}

// Each command's help lists its exit codes, its options on lines of their own (the description
// level with every other), and the README's table of exit codes has the same, word for word.
TEST(CommandLine, EveryCommandsHelpListsItsExitCodesAsTheReadmeDoes) {
  std::ifstream readmeFile(README_PATH);
  std::stringstream readme;
  readme << readmeFile.rdbuf();
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    const auto help = runTarvel({command, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_FALSE(kEnglish.match(QString::fromStdString(help.out)).hasMatch()) << help.out;
    const std::vector<std::string> codes = exitCodes(help.out);
    ASSERT_GE(codes.size(), 3u) << help.out;
    std::string row = std::string("| `") + command + "` | ";
    for (size_t i = 0; i < codes.size(); ++i)
      row += (i > 0 ? " · " : "") + codes[i];
    row += " |";
    EXPECT_NE(readme.str().find(row), std::string::npos) << "README lacks the row:\n" << row;
    // Every option line starts its description in the same column.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("  -", 0) == 0) {
        EXPECT_GT(line.find_first_not_of(' ', line.find("  ", 2)), 30u) << line;
      }
    }
  }
}

} // namespace

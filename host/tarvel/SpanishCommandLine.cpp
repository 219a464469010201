/*
 * Makes a CLI11 command line answer in Spanish, in its help and in its errors. speakSpanish
 * installs the formatter, the failure message and the help flag on an app. On a parse error, CLI11
 * calls the failure message, which translates the error's text through a table of patterns and
 * adds either a hint or the whole help. CLI11 copies these settings to a subcommand when it is
 * created, so they must be set before the subcommands are added.
 */
#include "host/tarvel/SpanishCommandLine.h"

#include <QRegularExpression>
#include <QString>
#include <memory>

namespace tarvel {

namespace {

struct Translation {
  QRegularExpression english;
  QString spanish; // \1, \2... stand for the pieces the English text carries
};

// CLI11 builds its messages from fixed pieces around the option names and values; these are
// the ones a command line of this program can meet.
const std::vector<Translation>& translations() {
  static const std::vector<Translation> table = [] {
    // The first row that matches wins, so the narrow ones come first: after "(.+) is required", a
    // missing subcommand would read "A subcommand es obligatorio".
    const std::pair<const char*, const char*> rows[] = {
        {"A subcommand is required", "falta el subcomando"},
        {"(.+) is required", "\\1 es obligatorio"},
        {"Could not convert: (\\S+) = (.*)", "\\1: no se pudo convertir '\\2'"},
        {"The value (.+) is not an allowed value for (.+)", "\\2: '\\1' no es un valor permitido"},
        {"(\\S+): (\\d+) required (.+) missing", "\\1: falta el valor"},
        {"Expected exactly (\\d+) arguments? to (\\S+), got (\\d+)",
         "\\2 espera \\1 valor(es) y recibió \\3"},
        {"(\\S+) requires (\\S+)", "\\1 necesita \\2"},
        {"(\\S+) excludes (\\S+)", "\\1 no se puede usar con \\2"},
        {"The following arguments? (?:was|were) not expected: (.+)", "no se esperaba: \\1"},
        {"(\\S+): Value (.+) not in range (.+) to (.+)",
         "\\1: el valor \\2 no está entre \\3 y \\4"},
        {"(\\S+): too many inputs for a flag", "\\1 no lleva valor"},
    };
    std::vector<Translation> out;
    // Anchored patterns must match the whole message, so a replacement leaves no English tail
    // around the translated part.
    for (const auto& [english, spanish] : rows)
      out.push_back(
          {QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(english))),
           QString::fromUtf8(spanish)});
    return out;
  }();
  return table;
}

// The help suggestion, and the usage where the mistake is the subcommand itself.
std::string failureMessage(const CLI::App* app, const CLI::Error& error) {
  std::string text = spanishParseMessage(error) + "\n";
  // A missing option inside a subcommand is a RequiredError too, but by then a subcommand has been
  // parsed and the list is not empty. Just the top-level app with none parsed gets the full help.
  const bool subcommandMistake =
      app->get_parent() == nullptr &&
      (error.get_name() == "RequiredError" || error.get_name() == "ExtrasError") &&
      app->get_subcommands().empty();
  if (subcommandMistake) {
    const std::vector<std::string> unknown = app->remaining();
    // The first word left over is taken as the mistyped subcommand: "exprt" gives "'exprt' no es
    // un subcomando de", followed by the app's name.
    if (!unknown.empty())
      text = "'" + unknown.front() + "' no es un subcomando de " + app->get_name() + "\n";
    return text + app->help();
  }
  if (const CLI::Option* help = app->get_help_ptr())
    text += "Use " + help->get_name() + " para más información.\n";
  return text;
}

class SpanishFormatter : public CLI::Formatter {
public:
  SpanishFormatter() {
    // The keys are the words CLI11 looks up while it writes the help; one without a label here
    // comes out in English.
    label("Usage", "Uso");
    label("OPTIONS", "OPCIONES");
    label("SUBCOMMAND", "SUBCOMANDO");
    label("SUBCOMMANDS", "SUBCOMANDOS");
    label("Positionals", "Argumentos");
    label("REQUIRED", "(obligatorio)");
    label("Needs", "Necesita");
    label("Excludes", "Excluye");
    label("Env", "Variable");
    label("TEXT", "TEXTO");
    label("INT", "ENTERO");
    label("UINT", "NATURAL");
    label("FLOAT", "NÚMERO");
  }

  // CLI11 puts every option in its "Options" group, the help flag of each subcommand too.
  std::string make_group(std::string group, bool isPositional,
                         std::vector<const CLI::Option*> options) const override {
    if (group == "Options")
      group = "Opciones";
    return CLI::Formatter::make_group(std::move(group), isPositional, std::move(options));
  }
};

} // namespace

std::string spanishParseMessage(const CLI::Error& error) {
  const QString english = QString::fromUtf8(error.what());
  // replace changes the string in place, hence the copy. A message that no row matches is returned
  // in English, so nothing is lost.
  for (const Translation& t : translations())
    if (t.english.match(english).hasMatch())
      return QString(english).replace(t.english, t.spanish).toStdString();
  return english.toStdString();
}

void speakSpanish(CLI::App& app) {
  app.formatter(std::make_shared<SpanishFormatter>());
  app.failure_message(failureMessage);
  app.set_help_flag("-h,--help", "Muestra esta ayuda y termina");
  // This is the heading under which a parent's help lists its subcommands, and they inherit it
  // from here.
  app.group("Subcomandos");
}

} // namespace tarvel

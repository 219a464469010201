#include "host/tarvel/commands/SpanishCommandLine.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>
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
    const std::pair<const char*, const char*> rows[] = {
        {"A subcommand is required", "falta el subcomando"},
        {"(.+) is required", "\\1 es obligatorio"},
        {"Could not convert: (\\S+) = (.*)", "\\1: no se pudo convertir '\\2'"},
        {"The value (.+) is not an allowed value for (.+)", "\\2: '\\1' no es un valor permitido"},
        {"(\\S+): (.*) not in \\{(.*)\\}", "\\1: '\\2' no es uno de estos valores: \\3"},
        {"(\\S+): File does not exist: (.*)", "\\1: el archivo \\2 no existe"},
        {"(\\S+): File is actually a directory: (.*)", "\\1: \\2 es una carpeta, no un archivo"},
        {"(\\S+): Should be true/false or a number", "\\1 no lleva valor"},
        {"(\\S+) was given a disallowed flag override", "\\1 no lleva valor"},
        {"Expected at least (\\d+) arguments? to (\\S+), got (\\d+)",
         "\\2 espera al menos \\1 valor(es) y recibió \\3"},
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
  const bool subcommandMistake =
      app->get_parent() == nullptr &&
      (error.get_name() == "RequiredError" || error.get_name() == "ExtrasError") &&
      app->get_subcommands().empty();
  if (subcommandMistake) {
    const std::vector<std::string> unknown = app->remaining();
    if (!unknown.empty())
      text = "'" + unknown.front() + "' no es " +
             (unknown.front().starts_with('-') ? "una opción" : "un subcomando") + " de " +
             app->get_name() + "\n";
    return text + app->help();
  }
  if (const CLI::Option* help = app->get_help_ptr())
    text += "Use " + help->get_name() + " para más información.\n";
  return text;
}

class SpanishFormatter : public CLI::Formatter {
public:
  SpanishFormatter() {
    label("Usage", "Uso");
    label("OPTIONS", "OPCIONES");
    label("SUBCOMMAND", "SUBCOMANDO");
    label("SUBCOMMANDS", "SUBCOMANDOS");
    label("Positionals", "Argumentos");
    label("REQUIRED", "(obligatorio)");
    label("Env", "Variable");
    label("TEXT", "TEXTO");
    label("INT", "ENTERO");
    label("UINT", "NATURAL");
    label("FLOAT", "NÚMERO");
    column_width(38); // the longest option with its type, so that every description starts level
  }

  // The type in the clerk's words ("TEXTO:{texto,csv}"), the default and whether it is
  // required; what it needs or excludes goes into the description, so that the option's own
  // line stays short and its text starts where every other does.
  std::string make_option_opts(const CLI::Option* opt) const override {
    if (!opt->get_option_text().empty())
      return " " + opt->get_option_text();
    std::string out;
    if (opt->get_type_size() != 0) {
      std::string type = opt->get_type_name();
      const size_t colon = type.find(':');
      type = get_label(type.substr(0, colon)) +
             (colon == std::string::npos ? std::string() : type.substr(colon));
      if (!type.empty())
        out += " " + type;
      if (!opt->get_default_str().empty())
        out += "=" + opt->get_default_str();
      if (opt->get_required())
        out += " " + get_label("REQUIRED");
    }
    return out;
  }

  std::string make_option_desc(const CLI::Option* opt) const override {
    std::string desc = opt->get_description();
    const auto names = [](const std::set<CLI::Option*>& options) {
      std::vector<std::string> sorted;
      for (const CLI::Option* o : options)
        sorted.push_back(o->get_name());
      std::ranges::sort(sorted);
      std::string list;
      for (const std::string& name : sorted)
        list += (list.empty() ? "" : " y ") + name;
      return list;
    };
    if (!opt->get_needs().empty())
      desc += ". Necesita " + names(opt->get_needs());
    if (!opt->get_excludes().empty())
      desc += ". No se usa con " + names(opt->get_excludes());
    return desc;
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
  for (const Translation& t : translations())
    if (t.english.match(english).hasMatch())
      return QString(english).replace(t.english, t.spanish).toStdString();
  return english.toStdString(); // the program's own checks speak Spanish already
}

void setExitCodes(CLI::App& command, std::initializer_list<ExitCode> codes) {
  std::string footer = "Códigos de salida:";
  for (const ExitCode& c : codes)
    footer += "\n  " + std::to_string(c.code) + "  " + c.meaning;
  command.footer(footer + "\n");
}

void speakSpanish(CLI::App& app) {
  app.formatter(std::make_shared<SpanishFormatter>());
  app.failure_message(failureMessage);
  app.set_help_flag("-h,--help", "Muestra esta ayuda y termina");
  app.group("Subcomandos");
}

} // namespace tarvel

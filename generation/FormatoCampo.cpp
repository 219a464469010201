#include "generation/DNmDalvo.h"

#include "platform/rtl/Exception.h"

namespace {

// The value with whole fills added on one side until it is at least the width long.
QString filled(const QString& value, bool valueLeft, const QString& fill, int width) {
  if (fill.isEmpty())
    return value; // an empty fill could never reach the width
  const qsizetype steps = (width - value.size() + fill.size() - 1) / fill.size();
  if (fill.size() == 1) { // the usual fill: the text made once, at its length
    QString text;
    text.reserve(value.size() + steps);
    text.resize(valueLeft ? 0 : steps, fill.front());
    text.append(value);
    text.resize(value.size() + steps, fill.front());
    return text;
  }
  const QString padding = fill.repeated(steps);
  return valueLeft ? value + padding : padding + value;
}

} // namespace

QString TDtmNmDalvo::FormatoCampo(const QString& Valor, const QString& Aling,
                                  const QString& Relleno, int Long) {
  try {
    if (Valor.size() >= Long)
      return Valor.left(std::max(Long, 0));
    return filled(Valor, Aling == QLatin1String("I"), Relleno, Long);
  } catch (const std::exception& e) {
    throw rtl::Exception(QStringLiteral("Error en FormatoCampo: ") + rtl::messageOf(e));
  }
}

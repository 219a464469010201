#include "generation/AmountText.h"

#include <charconv>
#include <cmath>

#include "platform/rtl/Exception.h"

namespace {

// The amount's characters, written into a buffer: a record carries up to three amounts.
struct AmountDigits {
  explicit AmountDigits(double value) {
    const long long cents = std::llround(std::fabs(value) * 100.0);
    end = text;
    if (value < 0 && cents != 0)
      *end++ = '-';
    end = std::to_chars(end, text + sizeof text - 2, cents / 100).ptr; // room kept for the cents
    *end++ = static_cast<char>('0' + cents % 100 / 10);
    *end++ = static_cast<char>('0' + cents % 10);
  }
  qsizetype size() const { return end - text; }

  char text[32];
  char* end;
};

bool storable(double value) {
  return std::isfinite(value) && std::fabs(value) <= kLargestAmount;
}

} // namespace

QString amountText(double value) {
  const AmountDigits digits(value);
  return QString::fromLatin1(digits.text, digits.size());
}

std::optional<QString> amountTextWithin(double value, int width) {
  if (!storable(value))
    return std::nullopt;
  QString text = amountText(value);
  if (text.size() > width)
    return std::nullopt;
  return text;
}

// Made at the column's width at once, the blanks first and the digits after them.
std::optional<QString> amountColumnText(double value, int width) {
  if (!storable(value))
    return std::nullopt;
  const AmountDigits digits(value);
  if (digits.size() > width)
    return std::nullopt;
  QString text(width, u' ');
  QChar* out = text.data() + (width - digits.size());
  for (const char* c = digits.text; c != digits.end; ++c)
    *out++ = QLatin1Char(*c);
  return text;
}

AmountValue amountValue(const rtl::Variant& value) {
  if (value.isEmptyOrNull())
    return {};
  try {
    return {AmountValue::Kind::Number, value.toDouble()};
  } catch (const rtl::Exception&) { // told by the caller, with the column and the movement
    return {AmountValue::Kind::Unreadable};
  }
}

QString thirdPartyText(const rtl::Variant& value) {
  return value.isEmptyOrNull() ? QString() : rtl::floatToText(value.toDouble());
}

QString movementText(rtl::TDateTime fecProc, const QString& account,
                     const rtl::Variant& thirdParty) {
  return QStringLiteral("movimiento del %1, cuenta %2, %3")
      .arg(rtl::formatDateTime(QStringLiteral("dd/mm/yyyy"), fecProc), account,
           thirdParty.isEmptyOrNull() ? QStringLiteral("sin tercero")
                                      : QStringLiteral("tercero ") + thirdPartyText(thirdParty));
}

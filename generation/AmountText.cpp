#include "generation/AmountText.h"

#include <charconv>
#include <cmath>

#include "platform/rtl/Exception.h"

// Written into a buffer and made a text once: a record carries up to three amounts.
QString amountText(double value) {
  const long long cents = std::llround(std::fabs(value) * 100.0);
  char text[32];
  char* end = text;
  if (value < 0 && cents != 0)
    *end++ = '-';
  end = std::to_chars(end, text + sizeof text - 2, cents / 100).ptr; // room kept for the cents
  *end++ = static_cast<char>('0' + cents % 100 / 10);
  *end++ = static_cast<char>('0' + cents % 10);
  return QString::fromLatin1(text, end - text);
}

std::optional<QString> amountTextWithin(double value, int width) {
  if (!std::isfinite(value) || std::fabs(value) > kLargestAmount)
    return std::nullopt;
  QString text = amountText(value);
  if (text.size() > width)
    return std::nullopt;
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

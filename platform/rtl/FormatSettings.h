#pragma once
// The host runtime's format settings: how the user writes dates, times and decimals.
// They belong to the runtime, not to the process locale, so the host can set them per user.
#include <QChar>
#include <QString>

namespace rtl {

struct FormatSettings {
  QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
  QChar dateSeparator = QLatin1Char('/');
  QChar timeSeparator = QLatin1Char(':');
  QChar decimalSeparator = QLatin1Char('.');
  QChar thousandSeparator = QLatin1Char(',');
};

// The process-wide settings shared by host and module.
__attribute__((visibility("default"))) FormatSettings& formatSettings();

} // namespace rtl

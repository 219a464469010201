/*
 * Holds one page name for the whole process, replaced only after an encoder has opened for it.
 */
#include "generation/AnsiCodePage.h"

#include "generation/AnsiEncoder.h"

namespace {
QString& currentPage() {
  static QString page = QStringLiteral("WINDOWS-1252");
  return page;
}
} // namespace

QString ansiCodePage() {
  return currentPage();
}

void setAnsiCodePage(const QString& name) {
  AnsiEncoder check(name);
  currentPage() = name;
}

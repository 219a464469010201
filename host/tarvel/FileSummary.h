#pragma once
// What an interface file holds, read back from its bytes: lines and the debit and credit totals.
#include <QString>

namespace tarvel {

struct FileSummary {
  long long lines = 0;
  long long debitCents = 0;
  long long creditCents = 0;
};

// Fails when the file cannot be read.
FileSummary summarizeInterfaceFile(const QString& path);
// Cents as "1234.56" (with a minus sign when negative).
QString centsText(long long cents);

} // namespace tarvel

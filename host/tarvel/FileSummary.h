#pragma once
// What an interface file holds, read back from its bytes: lines, the debit and credit totals and
// the lines that carry no amount (a zero on their side, or no nature and so no side at all).
#include <QString>

namespace tarvel {

struct FileSummary {
  long long lines = 0;
  long long debitCents = 0;
  long long creditCents = 0;
  long long zeroDebits = 0;
  long long zeroCredits = 0;
  long long withoutNature = 0;
};

// Fails when the file cannot be read.
FileSummary summarizeInterfaceFile(const QString& path);
// Cents as "1234.56" (with a minus sign when negative).
QString centsText(long long cents);

} // namespace tarvel

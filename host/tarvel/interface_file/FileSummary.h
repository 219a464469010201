#pragma once
// The control totals of an interface file, read back from its bytes: lines, the debit and
// credit totals, the same per account, and the lines that carry no amount (a zero on their
// side, or no nature and so no side at all).
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <map>

namespace tarvel {

struct AccountTotals {
  long long debitCents = 0;
  long long creditCents = 0;
};

struct FileSummary {
  // A real chart of accounts has a few hundred; a file of garbage would have one per line.
  static constexpr qsizetype kKeptAccounts = 10000;

  long long lines = 0;
  long long debitCents = 0;
  long long creditCents = 0;
  long long zeroDebits = 0;
  long long zeroCredits = 0;
  long long withoutNature = 0;               // neither a debit nor a credit
  std::map<QString, AccountTotals> accounts; // by COD_CUEN without its blanks
  AccountTotals otherAccounts;               // the lines of accounts past kKeptAccounts
  long long otherAccountLines = 0;
  bool overflowed = false; // a sum passed what 64 bits hold (a file of garbage): not exact

  // Counts one line of the file (without its line end); an amount that is not a number counts
  // as none.
  void add(QByteArrayView line);
  // A line of another length than the layout's: its fields are not where they belong, so it
  // counts as a line that carries no amount.
  void addMisplaced() {
    ++lines;
    ++withoutNature;
  }
  bool balances() const { return debitCents == creditCents; }

private:
  const QString* accountName(QByteArrayView bytes);
  QHash<QByteArray, QString> accountNames_; // the accounts' texts by their bytes
};

// Fails when the file cannot be read.
FileSummary summarizeInterfaceFile(const QString& path);

// What proves a file's content: the summary, and the SHA-256 and size of its bytes, from one
// reading.
struct FileFingerprint {
  FileSummary summary;
  QString sha256; // hexadecimal, lower case
  long long bytes = 0;
};
FileFingerprint fingerprintInterfaceFile(const QString& path);
// Cents as a program reads them: "1234.56" (with a minus sign when negative), for CSV.
QString centsText(long long cents);
// Cents as a person reads them, the same in the terminal and in the window, and as the grid
// shows amounts: thousands grouped and the user's separators ("37,182,438,655.96").
QString readableAmount(long long cents);

} // namespace tarvel

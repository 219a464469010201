#pragma once
// How "revisar" and "verificar" show an interface file's control totals: a block of text for a
// person, or the table per account as CSV for a spreadsheet.
#include <QStringList>
#include <optional>
#include <ostream>
#include <string>

#include "host/tarvel/interface_file/FileSummary.h"

namespace tarvel {

enum class TotalsFormat { Text, Csv };

// The --formato option's values, "texto" and "csv".
TotalsFormat totalsFormat(const std::string& option);

// Lines, totals, difference and movements without an amount, one "what: value" a line.
QStringList totalsLines(const FileSummary& s);
// What a delivered run leaves, read back from the file and the database: the file, its totals
// and the movements marked. The terminal prints a line each; the window's status bar joins them.
QStringList runSummaryLines(const QString& file, const FileSummary& s,
                            std::optional<long long> marked);

// The totals' lines and the table per account.
void printControlTotals(const FileSummary& s, std::ostream& out);
// One row per account, by account: COD_CUEN, debits, credits.
void printAccountCsv(const FileSummary& s, std::ostream& out);

} // namespace tarvel

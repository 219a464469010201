// The host's checker of interface files, on files made byte by byte in the test: a good file
// passes with its totals, and each kind of fault is reported at its line and column.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/tarvel/interface_file/InterfaceFileCheck.h"
#include "host/tarvel/interface_file/RunLeftovers.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"

using namespace tarvel;

void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

// A line of blanks with the texts at their columns (from 1), and CR LF.
QByteArray line(std::initializer_list<std::pair<int, QByteArray>> texts) {
  QByteArray bytes(365, ' ');
  for (const auto& [column, text] : texts)
    bytes.replace(column - 1, text.size(), text);
  return bytes + "\r\n";
}

// A debit, a credit with a support document and a withholding mark, and a line of no amount.
// Columns: 1 type, 5 concept, 17 date, 27 account, 43 profit centre, 59 third party, 75 to 118
// support document, 170 base, 265 debit, 282 credit, 299 description, 363 "1".
QByteArray goodFile() {
  return line({{1, "NM"},
               {5, "12"},
               {17, "05/03/2024"},
               {27, "51050601"},
               {56, "ABC"},
               {59, "0000000000001001"},
               {276, "123456"},
               {299, "NOMINA 2024-03"},
               {363, "1"}}) +
         line({{1, "NM"},
               {5, "12"},
               {17, "29/02/2024"},
               {27, "25050501"},
               {59, "0000000000001001"},
               {75, "CC"},
               {79, "29-02-2024"},
               {95, "1"},
               {99, "29/02/2024"},
               {109, "07/03/2024"},
               {186, "1"},
               {292, "-100000"},
               {299, "SEGURIDAD SOCIAL 2024-02"},
               {363, "1"}}) +
         line({{1, "NM"},
               {5, "12"},
               {17, "31/03/2024"},
               {27, "51050601"},
               {59, "0000000000000000"},
               {299, "AJUSTE 2024-03"},
               {363, "1"}});
}

// Where line n (from 1) of the good file starts.
qsizetype lineStart(int n) {
  return (n - 1) * 367;
}

// Bytes of the good file overwritten from line n and column c (from 1).
QByteArray overwritten(int n, int c, const QByteArray& bytes) {
  QByteArray file = goodFile();
  return file.replace(lineStart(n) + c - 1, bytes.size(), bytes);
}

TEST(InterfaceFileCheck, AGoodFilePassesWithItsTotals) {
  const FileCheck check = checkInterfaceFile(QByteArrayView(goodFile()));
  EXPECT_TRUE(check.wellFormed());
  EXPECT_TRUE(check.problems.empty());
  EXPECT_EQ(check.totals.lines, 3);
  EXPECT_EQ(check.totals.debitCents, 123456);
  EXPECT_EQ(check.totals.creditCents, -100000);
  EXPECT_EQ(check.totals.withoutNature, 1);
  ASSERT_EQ(check.totals.accounts.size(), 2u);
  EXPECT_EQ(check.totals.accounts.at(QStringLiteral("51050601")).debitCents, 123456);
  EXPECT_EQ(check.totals.accounts.at(QStringLiteral("25050501")).creditCents, -100000);
  EXPECT_FALSE(check.totals.balances());
}

// A line cut short has its fields elsewhere: it counts as a line, with no amount and no account.
TEST(InterfaceFileCheck, ALineOfAnotherLengthCarriesNoAmount) {
  QByteArray file = goodFile();
  file.remove(lineStart(2) + 300, 10); // the credit's line, ten bytes short
  const FileCheck check = checkInterfaceFile(QByteArrayView(file));
  EXPECT_FALSE(check.wellFormed());
  EXPECT_EQ(check.totals.lines, 3);
  EXPECT_EQ(check.totals.debitCents, 123456);
  EXPECT_EQ(check.totals.creditCents, 0);
  EXPECT_EQ(check.totals.withoutNature, 2);
  EXPECT_EQ(check.totals.accounts.size(), 1u);
}

// The host never delivers a file without movements, so an empty one is no plan.
TEST(InterfaceFileCheck, AnEmptyFileIsNotAPlan) {
  const FileCheck check = checkInterfaceFile(QByteArrayView());
  ASSERT_EQ(check.problems.size(), 1u);
  EXPECT_EQ(check.problems.front().text, QStringLiteral("el archivo está vacío"));
  EXPECT_EQ(check.problems.front().field, QStringLiteral("inicio del archivo"));
}

// The file is read in blocks: a line, a UTF-8 sequence, a CR LF or a byte-order mark split over
// two of them, and a line far longer than a block, give what the whole file gives.
TEST(InterfaceFileCheck, TheFindingsDoNotDependOnWhereTheBlocksSplit) {
  QByteArray longLine(200 * 1024, 'A');
  for (qsizetype at = 1000; at + 4 < longLine.size(); at += 7919)
    longLine.replace(at, 4, at % 2 ? "\xF0\x9F\x98\x80" : "\xC3\xA9\r\x81");
  const QByteArray files[] = {
      "\xEF\xBB\xBF" + goodFile(),
      overwritten(2, 300, "\xE2\x82\xAC\xC3\xA9\x00\x81"),
      goodFile() + longLine + "\r\n" + goodFile() + "\r",
      longLine,
  };
  const auto same = [](const FileProblem& a, const FileProblem& b) {
    return a.line == b.line && a.column == b.column && a.field == b.field && a.text == b.text;
  };
  for (const QByteArray& file : files) {
    const FileCheck whole = checkInterfaceFile(QByteArrayView(file));
    for (qsizetype block : {1, 2, 3, 5, 366, 367, 65536, 65539}) {
      SCOPED_TRACE(block);
      InterfaceFileChecker checker;
      for (qsizetype at = 0; at < file.size(); at += block)
        checker.feed(QByteArrayView(file).sliced(at, std::min(block, file.size() - at)));
      const FileCheck split = checker.finish();
      EXPECT_EQ(split.problemCount, whole.problemCount);
      EXPECT_TRUE(std::ranges::equal(split.problems, whole.problems, same));
      EXPECT_EQ(split.totals.lines, whole.totals.lines);
      EXPECT_EQ(split.totals.debitCents, whole.totals.debitCents);
    }
  }
}

// A line past 2^31 bytes: its columns and its length are counted in 64 bits.
TEST(InterfaceFileCheck, ColumnsOfAVeryLongLineAreCountedIn64Bits) {
  const QByteArray block(1 << 20, 'A');
  InterfaceFileChecker checker;
  for (int i = 0; i < 2048; ++i)
    checker.feed(block);
  checker.feed("\xC3\xA9\r\n");
  const FileCheck check = checker.finish();
  ASSERT_EQ(check.problems.size(), 2u);
  EXPECT_EQ(check.problems[0].column, (1LL << 31) + 1);
  EXPECT_EQ(check.problems[0].text,
            QStringLiteral("texto en UTF-8 ('é') en lugar de Windows-1252"));
  EXPECT_EQ(check.problems[1].text,
            QStringLiteral("la línea tiene 2147483650 bytes y debe tener 365"));
}

// Lines of as many accounts as lines, as a file of garbage has: the accounts past those kept
// still count in the totals, in one row of their own.
TEST(InterfaceFileCheck, AccountsPastThoseKeptCountTogether) {
  QByteArray file;
  const long long accounts = FileSummary::kKeptAccounts + 5;
  for (long long i = 0; i < accounts; ++i)
    file += line({{17, "05/03/2024"}, {27, QByteArray::number(i)}, {281, "1"}, {363, "1"}});
  const FileCheck check = checkInterfaceFile(QByteArrayView(file));
  EXPECT_EQ(check.totals.accounts.size(), size_t(FileSummary::kKeptAccounts));
  EXPECT_EQ(check.totals.otherAccountLines, 5);
  EXPECT_EQ(check.totals.otherAccounts.debitCents, 5);
  EXPECT_EQ(check.totals.debitCents, accounts);
}

TEST(InterfaceFileCheck, EachFaultIsReportedAtItsLineAndColumnWithItsField) {
  QByteArray noCr = goodFile();
  noCr.remove(lineStart(2) - 2, 1);
  QByteArray shortLine = goodFile();
  shortLine.remove(lineStart(2) + 360, 5);
  QByteArray longLine = goodFile();
  longLine.insert(365, "ABCD\x01");
  QByteArray noEnd = goodFile();
  noEnd.chop(2);
  struct Case {
    const char* name;
    QByteArray file;
    long long line;
    int column;
    const char* field;
  } cases[] = {
      {"a short line", shortLine, 2, 361, "fin de línea"},
      {"LF only", noCr, 1, 366, "fin de línea"},
      {"the last line without its end", noEnd, 3, 366, "fin de línea"},
      {"a control character beyond the fields", longLine, 1, 370, "fuera de los campos"},
      {"a byte-order mark", "\xEF\xBB\xBF" + goodFile(), 1, 1, "inicio del archivo"},
      {"a UTF-8 é", overwritten(1, 300, "\xC3\xA9"), 1, 300, "OBS_ERVA"},
      {"a byte Windows-1252 leaves undefined", overwritten(3, 305, "\x81"), 3, 305, "OBS_ERVA"},
      {"a control character", overwritten(1, 30, "\t"), 1, 30, "COD_CUEN"},
      {"31/02/2024", overwritten(2, 17, "31/02/2024"), 2, 17, "FEC_PROC"},
      {"a due date not dd/mm/yyyy", overwritten(2, 109, "2024-03-07"), 2, 109, "FEC_VENC"},
      {"a blank process date", overwritten(1, 17, "          "), 1, 17, "FEC_PROC"},
      {"an amount with a letter", overwritten(1, 278, "a"), 1, 278, "VAL_DEBL"},
      {"an amount not right-aligned", overwritten(1, 265, "123456           "), 1, 271, "VAL_DEBL"},
      {"a sign after the digits", overwritten(2, 170, "               1-"), 2, 186, "VAL_BASE"},
      {"both amounts set", overwritten(1, 298, "5"), 1, 282, "VAL_CREL"},
      {"a blank field that is not", overwritten(3, 195, "0"), 3, 195, "VAL_IVAA"},
      {"CON_TABI other than 1", overwritten(3, 363, "2"), 3, 363, "CON_TABI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileCheck check = checkInterfaceFile(QByteArrayView(c.file));
    EXPECT_FALSE(check.wellFormed());
    ASSERT_FALSE(check.problems.empty());
    const FileProblem& first = check.problems.front();
    EXPECT_EQ(first.line, c.line);
    EXPECT_EQ(first.column, c.column);
    EXPECT_EQ(first.field, QString::fromUtf8(c.field)) << first.text.toStdString();
  }
}

TEST(InterfaceFileCheck, KeepsTheFirstTwentyProblemsAndCountsThemAll) {
  QByteArray file;
  for (int i = 0; i < 25; ++i)
    file += goodFile().first(364) + "\n"; // LF only, and one byte short
  const FileCheck check = checkInterfaceFile(QByteArrayView(file));
  EXPECT_EQ(check.problemCount, 50);
  ASSERT_EQ(check.problems.size(), FileCheck::kKeptProblems);
  EXPECT_EQ(check.problems.back().line, 10);
  EXPECT_EQ(check.totals.lines, 25);
}

TEST(RunLeftovers, OnlyTheTargetsTemporaryNamesCountWithTheirLines) {
  QTemporaryDir dir;
  const auto write = [&dir](const char* name, const QByteArray& bytes) {
    QFile f(dir.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  write("marzo.txt", goodFile());
  write("marzo.txt.tmp-a8Zk3Q", goodFile().first(2 * 367 + 100)); // cut off in its third line
  write("marzo.txt.tmp-a8Zk3", "");
  write("marzo.txt.tmp-a8Zk3Q7", "");
  write("abril.txt.tmp-a8Zk3Q", "");
  write("marzo(txt.tmp-a8Zk3Q", "");
  const std::vector<RunLeftover> found = leftoversBeside(dir.filePath(QStringLiteral("marzo.txt")));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, dir.filePath(QStringLiteral("marzo.txt.tmp-a8Zk3Q")));
  EXPECT_EQ(found[0].lines, 2);
  EXPECT_TRUE(found[0].modified.isValid());
}

} // namespace

namespace {

// Amounts for people come out as the grid shows them (its display format "#,##0.00"), with
// the user's separators, and exact past what a double holds; CSV keeps plain digits and ".".
TEST(AmountText, PeopleReadTheGridsFormatAndProgramsPlainDigits) {
  const struct {
    long long cents;
    const char* people;
    const char* programs;
  } cases[] = {
      {0, "0.00", "0.00"},
      {5, "0.05", "0.05"},
      {-5, "-0.05", "-0.05"},
      {99999, "999.99", "999.99"},
      {100000, "1,000.00", "1000.00"},
      {-123456789, "-1,234,567.89", "-1234567.89"},
      {3718243865596, "37,182,438,655.96", "37182438655.96"},
      {std::numeric_limits<long long>::min(), "-92,233,720,368,547,758.08",
       "-92233720368547758.08"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.people);
    EXPECT_EQ(readableAmount(c.cents), QString::fromLatin1(c.people));
    EXPECT_EQ(centsText(c.cents), QString::fromLatin1(c.programs));
    if (std::abs(static_cast<double>(c.cents)) < 1e15) {
      EXPECT_EQ(readableAmount(c.cents),
                rtl::formatFloat(QStringLiteral("#,##0.00"), c.cents / 100.0));
    }
  }
  rtl::FormatSettings& settings = rtl::formatSettings();
  const rtl::FormatSettings before = settings;
  settings.decimalSeparator = u',';
  settings.thousandSeparator = u'.';
  EXPECT_EQ(readableAmount(-123456789), QStringLiteral("-1.234.567,89"));
  EXPECT_EQ(readableAmount(-123456789), rtl::formatFloat(QStringLiteral("#,##0.00"), -1234567.89));
  EXPECT_EQ(centsText(-123456789), QStringLiteral("-1234567.89"));
  settings = before;
}

} // namespace

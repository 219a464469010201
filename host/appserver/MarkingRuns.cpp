#include "host/appserver/MarkingRuns.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/rtl/Exception.h"

namespace appserver {

namespace {

// One row per run; the amounts in cents, as the file carries them. %1 reads the run's file from
// the files' table that %2 joins, where the database has it.
const QString kRunSummary =
    QStringLiteral("SELECT M.ACT_HORA, M.ACT_USUA, MIN(M.FEC_PROC), MAX(M.FEC_PROC), COUNT(*), "
                   "SUM(CASE WHEN M.NAT_TRAN = 'D' THEN ROUND(M.VAL_TRAN * 100) ELSE 0 END), "
                   "SUM(CASE WHEN M.NAT_TRAN = 'C' THEN ROUND(M.VAL_TRAN * 100) ELSE 0 END), "
                   "SUM(CASE WHEN M.EST_MOVI = 'G' THEN 0 ELSE 1 END), %1 FROM NM_NCMOV M %2 "
                   "WHERE M.COD_EMPR = :CODEMPR AND M.ACT_ESTA = 'M' AND M.ACT_HORA IS NOT NULL %3 "
                   "GROUP BY M.ACT_HORA, M.ACT_USUA ORDER BY M.ACT_HORA DESC, M.ACT_USUA");

const QString kFileJoin =
    QStringLiteral("LEFT JOIN TV_PLANO F ON F.COD_EMPR = M.COD_EMPR AND F.ACT_HORA = M.ACT_HORA "
                   "AND F.ACT_USUA = M.ACT_USUA");

// The files' table's columns that describe the file, in the order runOf reads them.
const char* const kFileColumns[] = {"NOM_ARCH", "HUE_ARCH", "TAM_ARCH",
                                    "LIN_ARCH", "DEB_ARCH", "CRE_ARCH"};

// The file's fingerprint came after the table: a database gets these the first time a file is
// recorded.
struct AddedColumn {
  const char* name;
  const char* definition;
};
const AddedColumn kFingerprintColumns[] = {{"HUE_ARCH", "CHAR(64) NOT NULL DEFAULT ''"},
                                           {"TAM_ARCH", "BIGINT NOT NULL DEFAULT 0"},
                                           {"LIN_ARCH", "BIGINT NOT NULL DEFAULT 0"},
                                           {"DEB_ARCH", "BIGINT NOT NULL DEFAULT 0"},
                                           {"CRE_ARCH", "BIGINT NOT NULL DEFAULT 0"}};

// The columns of the files' table, from the engine's catalogue: reading it needs no write access
// and no table.
const QString kSqliteFileColumns =
    QStringLiteral("SELECT UPPER(name) FROM pragma_table_info('TV_PLANO')");
const QString kPostgresFileColumns =
    QStringLiteral("SELECT UPPER(attname) FROM pg_attribute WHERE attrelid = "
                   "to_regclass('tv_plano') AND attnum > 0 AND NOT attisdropped");

const QString kUndo = QStringLiteral(
    "UPDATE NM_NCMOV SET EST_MOVI = 'P', ACT_HORA = :P_ACT_HORA, ACT_USUA = :P_ACT_USUA, "
    "ACT_ESTA = 'M' WHERE COD_EMPR = :CODEMPR AND ACT_HORA = :MARCA AND ACT_USUA = :USUARIO "
    "AND ACT_ESTA = 'M' AND EST_MOVI = 'G'");

// The file of the run with exactly this stamp and user, once for each company that %1 finds it
// marked; its key is the run's. The numbers are cast so that the server engine types them as
// its columns.
const QString kRecordFile = QStringLiteral(
    "INSERT INTO TV_PLANO (COD_EMPR, ACT_HORA, ACT_USUA, NOM_ARCH, HUE_ARCH, TAM_ARCH, LIN_ARCH, "
    "DEB_ARCH, CRE_ARCH) SELECT M.COD_EMPR, M.ACT_HORA, M.ACT_USUA, :NOM_ARCH, :HUE_ARCH, "
    "CAST(:TAM_ARCH AS BIGINT), CAST(:LIN_ARCH AS BIGINT), CAST(:DEB_ARCH AS BIGINT), "
    "CAST(:CRE_ARCH AS BIGINT) FROM %1 M WHERE NOT EXISTS (SELECT 1 FROM TV_PLANO F "
    "WHERE F.COD_EMPR = M.COD_EMPR AND F.ACT_HORA = M.ACT_HORA AND F.ACT_USUA = M.ACT_USUA)");

// Every company with a generated movement that carries the stamp: a read of all movements.
const QString kStampedCompanies = QStringLiteral(
    "(SELECT DISTINCT COD_EMPR, ACT_HORA, ACT_USUA FROM NM_NCMOV WHERE ACT_HORA = :MARCA "
    "AND ACT_USUA = :USUARIO AND ACT_ESTA = 'M' AND EST_MOVI = 'G')");

// One generated movement of the company in the range that carries the stamp, through the index
// of state and date.
const QString kStampedInRange =
    QStringLiteral("(SELECT COD_EMPR, ACT_HORA, ACT_USUA FROM NM_NCMOV WHERE EST_MOVI = 'G' "
                   "AND FEC_PROC >= :DESDE AND FEC_PROC < :HASTA AND COD_EMPR = :CODEMPR "
                   "AND ACT_HORA = :MARCA AND ACT_USUA = :USUARIO AND ACT_ESTA = 'M' LIMIT 1)");

// %1: the file's columns that the database has, as the summary reads them.
const QString kRecordedFiles =
    QStringLiteral("SELECT F.COD_EMPR, F.ACT_HORA, F.ACT_USUA, %1 FROM TV_PLANO F "
                   "ORDER BY F.ACT_HORA DESC, F.COD_EMPR, F.ACT_USUA");

// The file's columns of a query over the files' table as F: those the database lacks read as
// NULL; `aggregate` wraps each one that it has.
// The size, lines and totals come as doubles: the data layer's whole numbers have 32 bits, which
// a month's totals in cents pass, and a double holds them exactly up to 2^53.
QString fileSelection(const QStringList& present, const QString& aggregate) {
  QStringList file;
  for (const char* column : kFileColumns) {
    const QLatin1String name(column);
    const QString value = aggregate.arg(QStringLiteral("F.") + name);
    if (!present.contains(name))
      file << QStringLiteral("NULL");
    else if (name == QLatin1String("NOM_ARCH") || name == QLatin1String("HUE_ARCH"))
      file << value;
    else
      file << QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(value);
  }
  return file.join(QStringLiteral(", "));
}

// Binds values to the marks in order of appearance.
ScopedStatement prepared(Database& db, const QString& sql, const rtl::VariantArray& values) {
  ScopedStatement stmt = db.prepare(sql);
  if (static_cast<size_t>(stmt->parameterNames().size()) != values.size())
    throw rtl::Exception(
        QStringLiteral("La sentencia tiene %1 parámetros y se recibieron %2 valores")
            .arg(stmt->parameterNames().size())
            .arg(values.size()));
  for (size_t i = 0; i < values.size(); ++i)
    stmt->bind(static_cast<int>(i), values[i]);
  return stmt;
}

// An aggregate of date-times has no declared type on the embedded engine: it comes as text.
rtl::TDateTime dateTimeOf(const rtl::Variant& v) {
  if (v.kind() == rtl::VarKind::Date)
    return v.toDouble();
  if (auto d = rtl::fromIsoText(v.toString()))
    return *d;
  throw rtl::Exception(QStringLiteral("Fecha no válida en el historial: %1").arg(v.toString()));
}

long long wholeOf(const rtl::Variant& v) {
  if (v.isEmptyOrNull())
    return 0;
  return v.isInteger() ? v.toInt64() : std::llround(v.toDouble());
}

QString textOf(const rtl::Variant& v) {
  return v.isEmptyOrNull() ? QString() : v.toString();
}

// The file's columns from `first` on, as kFileColumns lists them.
DeliveredFile fileOf(const Statement& s, int first) {
  DeliveredFile file;
  file.name = textOf(s.value(first));
  file.sha256 = textOf(s.value(first + 1));
  file.bytes = wholeOf(s.value(first + 2));
  file.lines = wholeOf(s.value(first + 3));
  file.debitCents = wholeOf(s.value(first + 4));
  file.creditCents = wholeOf(s.value(first + 5));
  return file;
}

// Calls `row` for each row of the statement and gives how many rows it changed; the handle
// leaves the statement ready to run again.
template <typename F> long long eachRow(const ScopedStatement& stmt, F row) {
  while (stmt->next())
    row(*stmt);
  return stmt->rowsAffected();
}

MarkingRun runOf(const Statement& s, int company) {
  MarkingRun run;
  run.company = company;
  run.stamp = dateTimeOf(s.value(0));
  run.user = s.value(1).toString();
  run.firstDate = dateTimeOf(s.value(2));
  run.lastDate = dateTimeOf(s.value(3));
  run.movements = wholeOf(s.value(4));
  run.debitCents = wholeOf(s.value(5));
  run.creditCents = wholeOf(s.value(6));
  run.notGenerated = wholeOf(s.value(7));
  run.file = fileOf(s, 8);
  return run;
}

rtl::Exception refusal(const QString& stamp, const QString& reason) {
  return rtl::Exception(QStringLiteral("No se deshizo la marca %1: %2; no se devolvió ningún "
                                       "movimiento a pendiente.")
                            .arg(stamp, reason));
}

} // namespace

MarkingRuns::MarkingRuns(Database& db) : db_(db) {}

bool MarkingRun::sameMovements(const MarkingRun& o) const {
  return stamp == o.stamp && user == o.user && movements == o.movements &&
         debitCents == o.debitCents && creditCents == o.creditCents && firstDate == o.firstDate &&
         lastDate == o.lastDate && notGenerated == o.notGenerated;
}

QString markStampText(rtl::TDateTime stamp) {
  return rtl::toIsoText(stamp);
}

std::optional<rtl::TDateTime> parseMarkStamp(const QString& text) {
  static const QRegularExpression iso(
      QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?$"));
  static const QRegularExpression local(
      QStringLiteral("^(\\S+ \\d{1,2}:\\d{2}:\\d{2})(\\.\\d{1,3})?$"));
  const QString t = text.trimmed();
  if (iso.match(t).hasMatch()) {
    const auto value = rtl::fromIsoText(t);
    // fromIsoText takes the numbers as they come: a time out of range is refused here
    if (value && markStampText(*value).left(19) != t.left(19))
      return std::nullopt;
    return value;
  }
  const QRegularExpressionMatch m = local.match(t);
  if (!m.hasMatch())
    return std::nullopt;
  auto value = rtl::tryParseDateTime(m.captured(1));
  if (!value)
    return std::nullopt;
  const QString ms = m.captured(2).mid(1);
  if (!ms.isEmpty())
    *value += rtl::encodeTime(0, 0, 0, ms.leftJustified(3, u'0').toInt());
  return value;
}

QStringList MarkingRuns::fileColumns() {
  const ScopedStatement stmt = db_.prepare(
      db_.engine() == QLatin1String("postgresql") ? kPostgresFileColumns : kSqliteFileColumns);
  QStringList columns;
  eachRow(stmt, [&](const Statement& s) { columns << s.value(0).toString(); });
  return columns;
}

std::vector<MarkingRun> MarkingRuns::read(const QString& condition,
                                          const rtl::VariantArray& values) {
  const QStringList present = fileColumns();
  const QString join = present.isEmpty() ? QString() : kFileJoin;
  const ScopedStatement stmt = prepared(
      db_, kRunSummary.arg(fileSelection(present, QStringLiteral("MAX(%1)")), join, condition),
      values);
  const int company = static_cast<int>(values.front().toInt64());
  std::vector<MarkingRun> runs;
  eachRow(stmt, [&](const Statement& s) { runs.push_back(runOf(s, company)); });
  return runs;
}

std::vector<MarkingRun> MarkingRuns::list(int company) {
  return read(QStringLiteral("AND M.EST_MOVI = 'G'"), {rtl::Variant::int16(company)});
}

std::vector<MarkingRun> MarkingRuns::withStamp(int company, rtl::TDateTime stamp) {
  return read(QStringLiteral("AND M.ACT_HORA = :MARCA"),
              {rtl::Variant::int16(company), rtl::Variant::date(stamp)});
}

long long MarkingRuns::undo(int company, const MarkingRun& shown, const QString& user,
                            rtl::TDateTime when) {
  const QString stamp = markStampText(shown.stamp);
  Transaction tx(db_, Transaction::Intent::ReadThenWrite);
  std::optional<MarkingRun> now;
  for (const MarkingRun& r : withStamp(company, shown.stamp))
    if (r.user == shown.user)
      now = r;
  if (!now)
    throw refusal(stamp,
                  QStringLiteral("ningún movimiento de la empresa %1 del usuario %2 la tiene")
                      .arg(company)
                      .arg(shown.user));
  if (now->notGenerated > 0)
    throw refusal(stamp, QStringLiteral("%1 de sus %2 movimientos ya no están en estado G")
                             .arg(now->notGenerated)
                             .arg(now->movements));
  if (!now->sameMovements(shown))
    throw refusal(stamp, QStringLiteral("sus movimientos cambiaron desde la consulta (eran %1, "
                                        "ahora son %2, con otros importes o fechas)")
                             .arg(shown.movements)
                             .arg(now->movements));
  const ScopedStatement stmt =
      prepared(db_, kUndo,
               {rtl::Variant::date(when), rtl::Variant(user), rtl::Variant::int16(company),
                rtl::Variant::date(shown.stamp), rtl::Variant(shown.user)});
  long long changed = 0;
  try {
    while (stmt->next()) {
    }
    changed = stmt->rowsAffected();
  } catch (const std::exception& e) {
    throw refusal(stamp, rtl::messageOf(e));
  }
  if (changed != now->movements)
    throw refusal(
        stamp,
        QStringLiteral("se cambiarían %1 movimientos de %2").arg(changed).arg(now->movements));
  tx.commit();
  return changed;
}

// The files' table and its fingerprint's columns, where an older database lacks them. The write
// lock is taken before the columns are looked at, so two first recordings do not both add them.
void MarkingRuns::upgrade() {
  upgradeSchema(db_);
  Transaction tx(db_, Transaction::Intent::ReadThenWrite);
  const QStringList present = fileColumns();
  const bool server = db_.engine() == QLatin1String("postgresql");
  for (const AddedColumn& c : kFingerprintColumns)
    if (!present.contains(QLatin1String(c.name)))
      db_.execute(QStringLiteral("ALTER TABLE TV_PLANO ADD COLUMN %1%2 %3")
                      .arg(server ? QStringLiteral("IF NOT EXISTS ") : QString(),
                           QLatin1String(c.name), QLatin1String(c.definition)));
  tx.commit();
}

void MarkingRuns::recordFile(const QString& user, rtl::TDateTime stamp, const DeliveredFile& file,
                             const std::optional<MarkedRange>& range) {
  upgrade();
  Transaction tx(db_);
  rtl::VariantArray values{rtl::Variant(file.name),
                           rtl::Variant(file.sha256),
                           rtl::Variant::int64(file.bytes),
                           rtl::Variant::int64(file.lines),
                           rtl::Variant::int64(file.debitCents),
                           rtl::Variant::int64(file.creditCents)};
  if (range)
    values.insert(values.end(), {rtl::Variant::date(range->from), rtl::Variant::date(range->to),
                                 rtl::Variant::int16(range->company)});
  values.insert(values.end(), {rtl::Variant::date(stamp), rtl::Variant(user)});
  const ScopedStatement stmt =
      prepared(db_, kRecordFile.arg(range ? kStampedInRange : kStampedCompanies), values);
  if (eachRow(stmt, [](const Statement&) {}) == 0)
    throw rtl::Exception(
        QStringLiteral("la marca %1 del usuario %2 ya tiene un archivo registrado, o ningún "
                       "movimiento generado la conserva")
            .arg(markStampText(stamp), user));
  tx.commit();
}

std::vector<RecordedFile> MarkingRuns::recordedFiles() {
  const QStringList present = fileColumns();
  if (present.isEmpty())
    return {};
  std::vector<RecordedFile> files;
  eachRow(db_.prepare(kRecordedFiles.arg(fileSelection(present, QStringLiteral("%1")))),
          [&](const Statement& s) {
            files.push_back({static_cast<int>(s.value(0).toInt64()), dateTimeOf(s.value(1)),
                             s.value(2).toString(), fileOf(s, 3)});
          });
  return files;
}

} // namespace appserver

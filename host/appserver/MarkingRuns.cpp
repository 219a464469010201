#include "host/appserver/MarkingRuns.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/rtl/Exception.h"

namespace appserver {

namespace {

// One row per run; the amounts in cents, as the file carries them.
const QString kRunSummary =
    QStringLiteral("SELECT M.ACT_HORA, M.ACT_USUA, MIN(M.FEC_PROC), MAX(M.FEC_PROC), COUNT(*), "
                   "SUM(CASE WHEN M.NAT_TRAN = 'D' THEN ROUND(M.VAL_TRAN * 100) ELSE 0 END), "
                   "SUM(CASE WHEN M.NAT_TRAN = 'C' THEN ROUND(M.VAL_TRAN * 100) ELSE 0 END), "
                   "SUM(CASE WHEN M.EST_MOVI = 'G' THEN 0 ELSE 1 END), MAX(F.NOM_ARCH) "
                   "FROM NM_NCMOV M LEFT JOIN TV_PLANO F ON F.COD_EMPR = M.COD_EMPR "
                   "AND F.ACT_HORA = M.ACT_HORA AND F.ACT_USUA = M.ACT_USUA "
                   "WHERE M.COD_EMPR = :CODEMPR AND M.ACT_ESTA = 'M' AND M.ACT_HORA IS NOT NULL %1 "
                   "GROUP BY M.ACT_HORA, M.ACT_USUA ORDER BY M.ACT_HORA DESC, M.ACT_USUA");

const QString kUndo = QStringLiteral(
    "UPDATE NM_NCMOV SET EST_MOVI = 'P', ACT_HORA = :P_ACT_HORA, ACT_USUA = :P_ACT_USUA, "
    "ACT_ESTA = 'M' WHERE COD_EMPR = :CODEMPR AND ACT_HORA = :MARCA AND ACT_USUA = :USUARIO "
    "AND ACT_ESTA = 'M' AND EST_MOVI = 'G'");

// The file of each run that the host saw written; its key is the run's.
const QString kRecordFile = QStringLiteral(
    "INSERT INTO TV_PLANO (COD_EMPR, ACT_HORA, ACT_USUA, NOM_ARCH) "
    "SELECT DISTINCT COD_EMPR, ACT_HORA, ACT_USUA, :NOM_ARCH FROM NM_NCMOV "
    "WHERE ACT_USUA = :USUARIO AND ACT_ESTA = 'M' AND EST_MOVI = 'G' "
    "AND ACT_HORA >= :DESDE AND ACT_HORA <= :HASTA AND NOT EXISTS (SELECT 1 FROM TV_PLANO F "
    "WHERE F.COD_EMPR = NM_NCMOV.COD_EMPR AND F.ACT_HORA = NM_NCMOV.ACT_HORA "
    "AND F.ACT_USUA = NM_NCMOV.ACT_USUA)");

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
  return v.isEmptyOrNull() ? 0 : std::llround(v.toDouble());
}

MarkingRun runOf(const Statement& s) {
  MarkingRun run;
  run.stamp = dateTimeOf(s.value(0));
  run.user = s.value(1).toString();
  run.firstDate = dateTimeOf(s.value(2));
  run.lastDate = dateTimeOf(s.value(3));
  run.movements = wholeOf(s.value(4));
  run.debitCents = wholeOf(s.value(5));
  run.creditCents = wholeOf(s.value(6));
  run.notGenerated = wholeOf(s.value(7));
  const rtl::Variant file = s.value(8);
  run.file = file.isEmptyOrNull() ? QString() : file.toString();
  return run;
}

rtl::Exception refusal(const QString& stamp, const QString& reason) {
  return rtl::Exception(QStringLiteral("No se deshizo la marca %1: %2; no se devolvió ningún "
                                       "movimiento a pendiente.")
                            .arg(stamp, reason));
}

} // namespace

MarkingRuns::MarkingRuns(Database& db) : db_(db) {
  upgradeSchema(db_);
}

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

std::vector<MarkingRun> MarkingRuns::read(const QString& condition,
                                          const rtl::VariantArray& values) {
  const ScopedStatement stmt = prepared(db_, kRunSummary.arg(condition), values);
  std::vector<MarkingRun> runs;
  while (stmt->next())
    runs.push_back(runOf(*stmt));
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

void MarkingRuns::recordFile(const QString& user, rtl::TDateTime from, rtl::TDateTime to,
                             const QString& file) {
  Transaction tx(db_);
  const ScopedStatement stmt = prepared(
      db_, kRecordFile,
      {rtl::Variant(file), rtl::Variant(user), rtl::Variant::date(from), rtl::Variant::date(to)});
  while (stmt->next()) {
  }
  tx.commit();
}

} // namespace appserver

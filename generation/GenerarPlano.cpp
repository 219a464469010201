// One generation run: build the records, write the file, and mark the movements on request,
// in an order where a movement is never marked without being in the delivered file.
#include <QScopeGuard>

#include "generation/DNmDalvo.h"
#include "generation/FileRun.h"
#include "host/components/SDCOMConnection.h"
#include "host/contract/ModuleProtocol.h"
#include "platform/db/RowDigest.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Dialogs.h"

namespace {

// EjecutarSQL's answer when the update's commit failed without telling whether it took effect.
constexpr int kOutcomeUnknown = 2;

struct OutcomeUnknown : rtl::Exception {
  using rtl::Exception::Exception;
};

const QString kUpdate =
    QStringLiteral("UPDATE NM_NCMOV   SET EST_MOVI = 'G',       ACT_HORA = :P_ACT_HORA,       "
                   "ACT_USUA = :P_ACT_USUA,       ACT_ESTA = :P_ACT_ESTA   WHERE ");

// The selection condition of the movement query: from its first "WHERE" up to an ordering
// clause. A query without one has no condition to reuse, and an update without a condition
// would mark every movement, so that is refused.
QString selectionCondition(const QString& statement) {
  const qsizetype where = statement.indexOf(QLatin1String("WHERE"));
  if (where < 0)
    throw rtl::Exception(QStringLiteral("La consulta de movimientos no tiene condición WHERE"));
  QString condition = statement.mid(where);
  qsizetype order = condition.indexOf(QLatin1String("order"));
  if (order < 0)
    order = condition.indexOf(QLatin1String("ORDER"));
  if (order >= 0)
    condition.truncate(order);
  return condition;
}

// What the user should know of the temporaries interrupted runs left in the target's folder: a
// complete one's movements may be marked already while no delivered file holds them; an
// incomplete one's run stopped before marking anything.
QString leftoversText(const std::vector<PendingFile::Leftover>& leftovers) {
  QString text;
  for (const PendingFile::Leftover& l : leftovers)
    text += (l.complete ? QStringLiteral("\r\nAtención: en la carpeta quedó el archivo %1 de una "
                                         "ejecución interrumpida (%2 líneas, del %3); revise si "
                                         "sus movimientos ya fueron marcados.")
                        : QStringLiteral("\r\nAtención: en la carpeta quedó el archivo incompleto "
                                         "%1 de una ejecución interrumpida antes de marcar "
                                         "movimientos (%2 líneas, del %3); no marcó ninguno y "
                                         "se puede borrar."))
                .arg(l.path)
                .arg(l.lines)
                .arg(rtl::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), l.modified));
  return text;
}

} // namespace

QString TDtmNmDalvo::SentenciaActualizacion() const {
  return QString(kUpdate).replace(QStringLiteral("WHERE"),
                                  selectionCondition(QryNmNcmov->SQLText()), Qt::CaseInsensitive);
}

// The digest of the movements a run exported (the first `records` rows of the movement
// query, in the values the query selected) and the columns it covers, for the server's check.
rtl::Variant TDtmNmDalvo::ComprobacionMovimientos(int records) const {
  const int columns = QryNmNcmov->FieldCount();
  const db::RowDigest digest = db::RowDigest::ofRows(records, [&](qsizetype r, db::RowDigest& d) {
    QryNmNcmov->RowAt(static_cast<int>(r)).addToDigest(d, columns);
  });
  rtl::VariantArray check{rtl::Variant(digest.text())};
  for (int c = 0; c < columns; ++c)
    check.push_back(rtl::Variant(QryNmNcmov->Fields(c).FieldName()));
  return rtl::Variant(std::move(check));
}

// Marks the movements of the query as generated; the server refuses when the rows it would
// change are not exactly the records in the file. The values follow the statement's parameters
// in order of appearance: the three change columns, then the movement query's own values.
void TDtmNmDalvo::MarcarGenerados(int records) {
  const QString update = SentenciaActualizacion();
  rtl::VariantArray values{rtl::Variant(update), rtl::Variant::date(rtl::now()),
                           rtl::Variant(form_->CodiUsua()), rtl::Variant(QStringLiteral("M"))};
  const std::vector<QString> names = db::statementParameterNames(update);
  constexpr size_t kChangeColumns = 3;
  for (size_t i = kChangeColumns; i < names.size(); ++i)
    values.push_back(QryNmNcmov->Params().ParamByName(names[i]).Value());
  rtl::Variant statement(std::move(values));
  rtl::Variant expected = ComprobacionMovimientos(records);
  rtl::Variant error(QString{});
  const rtl::Variant result = form_->Conexion().AppServer().Invoke(QStringLiteral("EjecutarSQL"),
                                                                   {&statement, &expected, &error});
  if (result == rtl::Variant::int32(0))
    return;
  const QString message = QStringLiteral("Error al actualizar tabla de movimiento contable: ") +
                          QChar(10) + QChar(13) + error.toString();
  if (result == rtl::Variant::int32(kOutcomeUnknown))
    throw OutcomeUnknown(message);
  throw rtl::Exception(message);
}

// A stopped build delivers nothing: a partial file would look like a whole one to the ERP, and
// an existing file at the target stays as it was.
void TDtmNmDalvo::GenerarPlano(const QString& Archivo) {
  try {
    // Whatever can be found out about the target is found out before the long build.
    PendingFile file(Archivo);
    FileRun out(CdsPlano, file);
    {
      fileRun_ = &out;
      const auto unbind = qScopeGuard([this] { fileRun_ = nullptr; });
      LLenarCDS();
    }
    const int movements = QryNmNcmov->RecordCount();
    const int records = recordsBuilt_;
    // A stop pressed while the last movement was being built leaves every record built: the
    // flag, not the count, tells that the user stopped.
    if (records < movements || !form_->Progreso().ContinuarProceso()) {
      vcl::ShowMessage(
          QStringLiteral("El proceso fue detenido: se construyeron %1 de %2 registros; "
                         "no se generó el plano ni se actualizó el estado de los "
                         "movimientos.")
              .arg(records)
              .arg(movements) +
          leftoversText(file.leftovers()));
      return;
    }
    writeLines(out, CdsPlano); // the records still held
    out.finish();
    if (gBlCambiarEstado) {
      file.markComplete();
      try {
        MarcarGenerados(records);
      } catch (const OutcomeUnknown& e) {
        file.keep(); // the movements may be marked: their file must not go
        throw rtl::Exception(e.message() + QStringLiteral("\r\nEl plano completo quedó en %1 y sus "
                                                          "movimientos pueden haber quedado "
                                                          "marcados.")
                                               .arg(file.path()));
      }
      file.keep(); // the movements are marked now: their file must survive whatever follows
    }
    // Once renamed the file is delivered: what fails after that is told, not a failure.
    const QString warning = file.commit();
    vcl::ShowMessage(QString::fromUtf16(contract::kDelivered) + Archivo +
                     (warning.isEmpty() ? QString() : QStringLiteral("\r\n") + warning) +
                     alteredValues_.report() + leftoversText(file.leftovers()));
  } catch (const std::exception& e) {
    throw rtl::Exception(QStringLiteral("Error al generar el plano: ") + rtl::messageOf(e));
  }
}

// The record builder: every pending movement becomes one interface record of CdsPlano.
#include "generation/AmountText.h"
#include "generation/DNmDalvo.h"
#include "platform/rtl/Trim.h"
#include "platform/vcl/Application.h"
#include "ui/UINFOP50.h"
#include "ui/UNmDalvo.h"
#include "util/AbrirConsulta.h"

namespace {

rtl::Variant companyCode() { return rtl::Variant::int32(vcl::Application().Tag()); }

QString dateText(const char* pattern, rtl::TDateTime value) {
  return rtl::formatDateTime(QString::fromLatin1(pattern), value);
}

} // namespace

void TDtmNmDalvo::LLenarCDS() {
  const int total = QryNmNcmov->RecordCount();
  FrmInfoP50->Inicializar(total, true);
  CdsPlano.EmptyDataSet();
  dueDates_.clear();
  FrmInfoP50->MensajeDelProceso(QStringLiteral("Procesando plano contable."));
  QryNmNcmov->First();
  int movement = 0;
  while (!QryNmNcmov->Eof() && FrmInfoP50->ContinuarProceso()) {
    buildRecord(++movement, total);
    QryNmNcmov->Next();
  }
  FrmInfoP50->Finalizar();
  vcl::ProcessMessages();
}

QString TDtmNmDalvo::movementText(const char* field) const {
  return QryNmNcmov->FieldByName(QString::fromLatin1(field)).AsString();
}

void TDtmNmDalvo::setRecordField(const char* field, const QString& text) {
  CdsPlano.FieldByName(QString::fromLatin1(field)).SetAsString(text);
}

void TDtmNmDalvo::setFormatted(const char* field, const QString& value, const char* aling,
                               const char* relleno, int width) {
  setRecordField(field, FormatoCampo(value, QString::fromLatin1(aling), QString::fromLatin1(relleno), width));
}

void TDtmNmDalvo::buildRecord(int movement, int total) {
  const rtl::TDateTime fecProc = QryNmNcmov->FieldByName(QStringLiteral("FEC_PROC")).AsDateTime();
  ConsultarNmncmco(QryNmNcmov->FieldByName(QStringLiteral("COD_CONT")).AsInteger(),
                   movementText("COD_CUEN"), movementText("SUB_CUE1"), movementText("SUB_CUE2"),
                   movementText("SUB_CUE3"), movementText("SUB_CUE4"), movementText("SUB_CUE5"));
  FrmInfoP50->NombreItemActual(QString::asprintf("Registro No: %d / %d", movement, total));
  CdsPlano.Append();

  setFormatted("TIP_DOCU", FrmNmDalvo->EdTipDoc->text(), "I", " ", 4);
  setFormatted("CON_DOCU", FrmNmDalvo->EdConDoc->text(), "I", " ", 4);
  setFormatted("NUM_DOCU", QStringLiteral(" "), "I", " ", 8);
  setRecordField("FEC_PROC", dateText("dd/mm/yyyy", fecProc));
  setFormatted("COD_CUEN", movementText("COD_CUEN"), "I", " ", 16);
  setFormatted("CEN_UTIL", movementText("CCO_RELA"), "D", " ", 16);
  setFormatted("COD_TERC", thirdPartyText(QryNmNcmov->FieldByName(QStringLiteral("COD_TERC")).Value()),
               "D", "0", 16);
  const SupportDocument doc = supportDocument(fecProc);
  setFormatted("DOC_SOPO", doc.code, "I", " ", 4);
  setFormatted("NUM_SOPO", doc.number, "I", " ", 16);
  setFormatted("VEN_SOPO", doc.term, "I", " ", 2);
  setFormatted("NUM_CUOT", QStringLiteral(" "), "I", " ", 2);
  setFormatted("FEC_EMIS", doc.issued, "I", " ", 10);
  setFormatted("FEC_VENC", doc.due, "I", " ", 10);
  setFormatted("VAL_DESC", QStringLiteral(" "), "I", " ", 17);
  setFormatted("POR_DESC", QStringLiteral(" "), "I", " ", 8);
  setFormatted("CAM_REFE", QStringLiteral(" "), "I", " ", 16);
  setRecordField("VAL_BASE", withholdingBase());
  setFormatted("VAL_IVAA", QStringLiteral(" "), "I", " ", 17);
  setFormatted("VAL_RETE", QStringLiteral(" "), "I", " ", 17);
  setFormatted("FEC_TASA", QStringLiteral(" "), "I", " ", 10);
  setFormatted("VAL_DEBI", QStringLiteral(" "), "I", " ", 17);
  setFormatted("VAL_CRED", QStringLiteral(" "), "I", " ", 17);
  setNatureAmount("VAL_DEBL", QStringLiteral("D"));
  setNatureAmount("VAL_CREL", QStringLiteral("C"));

  const rtl::Variant conceptCode = QryNmNcmov->FieldByName(QStringLiteral("COD_CONC")).Value();
  AbrirConsulta(*QryNmConce, {companyCode(), conceptCode});
  AbrirConsulta(*QryNmNcmco,
                {companyCode(), rtl::Variant(movementText("COD_CUEN")),
                 rtl::Variant(movementText("SUB_CUE1")), rtl::Variant(movementText("SUB_CUE2")),
                 rtl::Variant(movementText("SUB_CUE3")), rtl::Variant(movementText("SUB_CUE4")),
                 rtl::Variant(movementText("SUB_CUE5"))});
  setFormatted("OBS_ERVA",
               rtl::trimBlanks(description()).toString() + u' ' + dateText("yyyy-mm", fecProc), "I",
               " ", 64);
  setFormatted("CON_TABI", QStringLiteral("1"), "I", " ", 4);

  FrmInfoP50->ItemActualTerminado();
  vcl::ProcessMessages();
  CdsPlano.Post();
}

// A debit carries its amount in the debit column and blanks in the credit one, and the reverse.
void TDtmNmDalvo::setNatureAmount(const char* field, const QString& nature) {
  if (movementText("NAT_TRAN") == nature)
    setFormatted(field, amountText(QryNmNcmov->FieldByName(QStringLiteral("VAL_TRAN")).AsFloat()),
                 "D", " ", 17);
  else
    setFormatted(field, QStringLiteral(" "), "I", " ", 17);
}

// The first two subaccounts may name a support document; "." names none.
TDtmNmDalvo::SupportDocument TDtmNmDalvo::supportDocument(rtl::TDateTime fecProc) {
  const QString dot = QStringLiteral(".");
  const QString sub1 = movementText("SUB_CUE1");
  const QString sub2 = movementText("SUB_CUE2");
  SupportDocument doc;
  doc.code = sub1 != dot ? sub1 : sub2 != dot ? sub2 : QString();
  if (doc.code.isEmpty())
    return doc;
  doc.number = dateText("dd-mm-yyyy", fecProc);
  doc.term = QStringLiteral("1");
  doc.issued = dateText("dd/mm/yyyy", fecProc);
  doc.due = dateText("dd/mm/yyyy", dueDate(fecProc));
  return doc;
}

// The calendar is asked once per base date in a run: the same day always gives the same due date.
rtl::TDateTime TDtmNmDalvo::dueDate(rtl::TDateTime fecProc) {
  const auto known = dueDates_.constFind(fecProc);
  if (known != dueDates_.constEnd())
    return *known;
  const rtl::TDateTime due = SumarDiasHabiles(5, fecProc);
  dueDates_.insert(fecProc, due);
  return due;
}

bool TDtmNmDalvo::isWithholdingConcept() const {
  const int conceptCode = QryNmNcmov->FieldByName(QStringLiteral("COD_CONC")).AsInteger();
  const auto parco = [this](const char* f) {
    return QryNmParco->FieldByName(QString::fromLatin1(f)).AsInteger();
  };
  return conceptCode == parco("COD_REMI") || conceptCode == parco("cod_rete") ||
         conceptCode == parco("cod_rtfi") ||
         conceptCode == QryNmPadef->FieldByName(QStringLiteral("COD_RTBO")).AsInteger() ||
         conceptCode == parco("cod_rtpl");
}

QString TDtmNmDalvo::withholdingBase() {
  const QString blank(17, u' ');
  const QString mark = FormatoCampo(QStringLiteral("1"), QStringLiteral("D"), QStringLiteral(" "), 17);
  const double valBase = QryNmNcmov->FieldByName(QStringLiteral("VAL_BASE")).AsFloat();
  const QString amount = FormatoCampo(amountText(valBase), QStringLiteral("D"), QStringLiteral(" "), 17);
  if (!isWithholdingConcept())
    return blank;
  if (!gBoBasRete)
    return QryNcmco->FieldByName(QStringLiteral("MAN_BASE")).AsString() == QStringLiteral("S") ? mark
                                                                                               : blank;
  openAccumulations();
  if (QryNmAcumu->RecordCount() < 2)
    return amount;
  const double valTran = QryNmNcmov->FieldByName(QStringLiteral("VAL_TRAN")).AsFloat();
  const auto sameAsLine = [&] {
    return QryNmAcumu->FieldByName(QStringLiteral("val_acum")).AsFloat() == valTran;
  };
  if (QryNmAcumu->Locate(QStringLiteral("TIP_NOMI"), rtl::Variant(QStringLiteral("D"))))
    return valBase > 0 ? (sameAsLine() ? amount : mark) : blank;
  QryNmAcumu->First();
  return sameAsLine() ? amount : mark;
}

// The employee's accumulations of the conceptCode within the form's date range, newest first.
void TDtmNmDalvo::openAccumulations() {
  QryNmAcumu->Close();
  db::TParams& p = QryNmAcumu->Params();
  p.ParamByName(QStringLiteral("COD_EMPR")).SetAsSmallInt(vcl::Application().Tag());
  p.ParamByName(QStringLiteral("FEC_INIC")).SetAsDateTime(rtl::parseDateTime(FrmNmDalvo->EdFechaInicial->text()));
  p.ParamByName(QStringLiteral("FEC_FINC")).SetAsDateTime(rtl::parseDateTime(FrmNmDalvo->EdFechaFinal->text()));
  p.ParamByName(QStringLiteral("COD_CONC"))
      .SetAsSmallInt(QryNmNcmov->FieldByName(QStringLiteral("COD_CONC")).AsInteger());
  p.ParamByName(QStringLiteral("COD_EMPL"))
      .SetAsFloat(QryNmNcmov->FieldByName(QStringLiteral("COD_TERC")).AsFloat());
  QryNmAcumu->Open();
}

// Exactly one lookup, chosen by the kind of accounting line; the movement's own text otherwise.
QString TDtmNmDalvo::description() {
  const QString kind = movementText("TIP_CONT");
  const rtl::Variant conceptCode = QryNmNcmov->FieldByName(QStringLiteral("COD_CONC")).Value();
  if (kind == QStringLiteral("N") && QryNmConce->Locate(QStringLiteral("COD_CONC"), conceptCode))
    return QryNmConce->FieldByName(QStringLiteral("NOM_CONC")).AsString();
  if (kind == QStringLiteral("S") &&
      QryNmNcmco->Locate(QStringLiteral("COD_CUEN;SUB_CUE1;SUB_CUE2;SUB_CUE3;SUB_CUE4;SUB_CUE5;"),
                         rtl::Variant(rtl::VariantArray{
                             rtl::Variant(movementText("COD_CUEN")), rtl::Variant(movementText("SUB_CUE1")),
                             rtl::Variant(movementText("SUB_CUE2")), rtl::Variant(movementText("SUB_CUE3")),
                             rtl::Variant(movementText("SUB_CUE4")), rtl::Variant(movementText("SUB_CUE5"))})))
    return QStringLiteral("SEGURIDAD SOCIAL ") + QryNmNcmco->FieldByName(QStringLiteral("NOM_CUEN")).AsString();
  if (kind == QStringLiteral("P") || kind == QStringLiteral("A")) {
    if (QryNmBepro->Locate(QStringLiteral("IND_PROV;COD_PROV"),
                           rtl::Variant(rtl::VariantArray{rtl::Variant(kind), conceptCode})))
      return (kind == QStringLiteral("P") ? QStringLiteral("PROVISIONES ") : QStringLiteral("PARAFISCALES ")) +
             QryNmBepro->FieldByName(QStringLiteral("NOM_PROV")).AsString();
  }
  return movementText("OBS_ERVA");
}

void TDtmNmDalvo::ConsultarNmncmco(int pSmCodCont, const QString& pStCodCuen,
                                   const QString& pStSubCue1, const QString& pStSubCue2,
                                   const QString& pStSubCue3, const QString& pStSubCue4,
                                   const QString& pStSubCue5) {
  QryNcmco->Close();
  db::TParams& p = QryNcmco->Params();
  p.ParamByName(QStringLiteral("PSMCOD_EMPR")).SetAsInteger(vcl::Application().Tag());
  p.ParamByName(QStringLiteral("PSMCOD_CONT")).SetAsInteger(pSmCodCont);
  p.ParamByName(QStringLiteral("PSTCOD_CUEN")).SetAsString(pStCodCuen);
  p.ParamByName(QStringLiteral("PSTSUB_CUE1")).SetAsString(pStSubCue1);
  p.ParamByName(QStringLiteral("PSTSUB_CUE2")).SetAsString(pStSubCue2);
  p.ParamByName(QStringLiteral("PSTSUB_CUE3")).SetAsString(pStSubCue3);
  p.ParamByName(QStringLiteral("PSTSUB_CUE4")).SetAsString(pStSubCue4);
  p.ParamByName(QStringLiteral("PSTSUB_CUE5")).SetAsString(pStSubCue5);
  QryNcmco->Open();
}

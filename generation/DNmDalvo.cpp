/*
 * Builds the record sets of a run: eight remote queries, with their fields and parameters, and the
 * local set CdsPlano that holds the interface records. The constructor creates them all and hooks
 * the opening and closing of QryNmNcmov, whose handlers send a count text to the bound form.
 * BindForm supplies that form and gives its connection to the remote queries, so it has to come
 * before they are opened. CdsPlano needs no connection and can be filled as soon as the module
 * exists.
 */
#include "generation/DNmDalvo.h"

#include "host/contract/ModuleProtocol.h"
#include "host/contract/RecordLayout.h"

// The constructor does not set this pointer: a module made as a local variable, as the bench does,
// leaves it as it was.
TDtmNmDalvo* DtmNmDalvo = nullptr;

namespace {

using db::FieldDef;
using db::FieldType;
using db::ParamType;

// The labels hold accented letters, so the helpers read their texts as UTF-8. The size is 0 for
// the types whose width does not vary.
FieldDef smallInt(const char* name, const char* label = "") {
  return {QString::fromUtf8(name), FieldType::SmallInt, 0, false, QString::fromUtf8(label)};
}
FieldDef integer(const char* name) {
  return {QString::fromUtf8(name), FieldType::Integer, 0, false, {}};
}
FieldDef real(const char* name, const char* label = "") {
  return {QString::fromUtf8(name), FieldType::Float, 0, false, QString::fromUtf8(label)};
}
FieldDef dateTime(const char* name, const char* label = "") {
  return {QString::fromUtf8(name), FieldType::DateTime, 0, false, QString::fromUtf8(label)};
}
// The true marks the text as fixed-length, unlike the fields of CdsPlano, which pass false.
FieldDef fixedText(const char* name, int size, const char* label = "") {
  return {QString::fromUtf8(name), FieldType::String, size, true, QString::fromUtf8(label)};
}

// Makes what the eight queries have in common. The SQL text and the parameters are left to the
// caller, as some queries set a statement here and others only name their provider.
SClientDataSet* remoteDataSet(QObject* owner, const char* name, const char* provider,
                              std::initializer_list<FieldDef> fields) {
  auto* ds = new SClientDataSet(QString::fromUtf8(name), owner);
  ds->ProviderName = QString::fromUtf8(provider);
  ds->Company = 0;
  ds->SAuditFields = false;
  for (const FieldDef& f : fields)
    ds->AddField(f);
  return ds;
}

// For queries that get no SQL text here: with no statement to take the parameters from, each one
// is declared by hand.
void addInput(SClientDataSet* ds, const char* name, FieldType type) {
  ds->Params().Add(db::TParam(QString::fromUtf8(name), type, ParamType::Input));
}

void addTextInputs(SClientDataSet* ds, std::initializer_list<const char*> names) {
  for (const char* n : names)
    addInput(ds, n, FieldType::String);
}

SClientDataSet* makeQryNmNcmov(QObject* owner) {
  auto* ds = remoteDataSet(owner, "QryNmNcmov", "DtsPNmNcmov",
                           {dateTime("FEC_PROC", "Fecha Proceso"),
                            smallInt("COD_CONT", "Contabilización"),
                            smallInt("COD_IPRO", "Identificación Proceso"),
                            fixedText("TIP_CONT", 1, "Tipo de contabilización"),
                            smallInt("COD_CONC", "Concepto / Entidad"),
                            smallInt("COD_CCOS", "Centro de Costo"),
                            real("COD_TERC", "Codigo Tercero"),
                            fixedText("CAM_RELA", 20, "Campo Relación"),
                            fixedText("CCO_RELA", 30, "Centro de Utilidad"),
                            fixedText("COD_TREL", 30, "Tercero Relacionado"),
                            fixedText("COD_CUEN", 30, "Codigo Cuenta"),
                            fixedText("SUB_CUE1", 20, "Subcuenta 1"),
                            fixedText("SUB_CUE2", 20, "Subcuenta 2"),
                            fixedText("SUB_CUE3", 20, "Subcuenta 3"),
                            fixedText("SUB_CUE4", 20, "Subcuenta 4"),
                            fixedText("SUB_CUE5", 20, "Subcuenta 5"),
                            fixedText("NAT_TRAN", 1, "Naturaleza"),
                            real("POR_DIST", "% Dist"),
                            real("VAL_BASE", "Valor Base"),
                            real("VAL_TRAN", "Valor Transancción"),
                            fixedText("OBS_ERVA", 250, "Observación"),
                            fixedText("EST_MOVI", 1, "Estado")});
  // The select list names the same 22 columns, in the same order, as the fields above; change both
  // together. Only rows in state 'P' come back. ID_MOVI orders the movements of one FEC_PROC, so
  // they keep the same sequence from one run to the next, though the column itself is not
  // selected.
  ds->SetSQL({QStringLiteral("SELECT "), QStringLiteral("  FEC_PROC, COD_CONT, COD_IPRO, "),
              QStringLiteral("  TIP_CONT, COD_CONC, COD_CCOS, "),
              QStringLiteral("  COD_TERC, CAM_RELA, CCO_RELA,  "),
              QStringLiteral("  COD_TREL, COD_CUEN, SUB_CUE1, "),
              QStringLiteral("  SUB_CUE2, SUB_CUE3, SUB_CUE4, "),
              QStringLiteral("  SUB_CUE5, NAT_TRAN, POR_DIST, "),
              QStringLiteral("  VAL_BASE, VAL_TRAN, OBS_ERVA, "), QStringLiteral("  EST_MOVI"),
              QStringLiteral("FROM NM_NCMOV"), QStringLiteral("WHERE COD_EMPR = :CODEMPR"),
              QStringLiteral("  AND FEC_PROC >= :FECINIC"),
              QStringLiteral("  AND FEC_PROC < :FECFINA"), QStringLiteral("  AND EST_MOVI = 'P'"),
              QStringLiteral("ORDER BY FEC_PROC, ID_MOVI")});
  // FECFINA is the midnight that ends the range's last day, so a movement of that day with a
  // time of day is in it (the form gives whole days).
  for (int i = 0; i < ds->Params().Count(); ++i) {
    // SetSQL has already made the parameters from the statement, so only type and direction are
    // set. Whatever is not CODEMPR becomes a DateTime: a new parameter of another type needs its
    // own case.
    db::TParam& param = ds->Params()[i];
    param.SetDataType(param.Name() == QLatin1String("CODEMPR") ? FieldType::SmallInt
                                                               : FieldType::DateTime);
    param.SetDirection(ParamType::Input);
  }
  return ds;
}

SClientDataSet* makeQryNmParco(QObject* owner) {
  auto* ds = remoteDataSet(owner, "QryNmParco", "DtsPNmParco", {});
  for (const char* name : {"cod_empr", "cod_pens", "cod_volu", "cod_salu", "cod_fons", "cod_rete",
                           "cod_vact", "cod_vacd", "cod_vacr", "cod_pri1", "cod_pri2", "cod_cesa",
                           "cod_cesd", "cod_intc", "cod_inde", "cod_suel", "cod_con1", "cod_con2",
                           "cod_con3", "cod_inte", "cod_tran", "cod_alim", "cod_cscg", "cod_rtpl",
                           "cod_rtfi", "cod_rtre", "cod_fore", "cod_pere", "cod_sare"})
    ds->AddField(smallInt(name));
  ds->AddField(fixedText("act_usua", 8));
  ds->AddField(dateTime("act_hora"));
  ds->AddField(fixedText("act_esta", 1));
  ds->AddField(integer("CAS_CONT"));
  for (const char* name : {"COD_REMI", "COD_RMRE", "COD_RMPL"})
    ds->AddField(smallInt(name));
  addInput(ds, "CODEMPR", FieldType::SmallInt);
  return ds;
}

SClientDataSet* makeQryNmAcumu(QObject* owner) {
  auto* ds = remoteDataSet(
      owner, "QryNmAcumu", "DtsPNmAcumu",
      {fixedText("tip_nomi", 1), dateTime("fec_acum"), real("val_acum"), real("val_tota")});
  // The upper bound is exclusive: with FEC_FINC at 1 February, a row of 31 January at 18:30 is in
  // and one of 1 February at 00:00 is out. The newest date comes first.
  ds->SetSQL({QStringLiteral("  select tip_nomi, fec_acum, val_acum, val_tota from nm_acumu"),
              QStringLiteral("  where cod_empr  =:COD_EMPR "),
              QStringLiteral("    and fec_acum >=:FEC_INIC "),
              QStringLiteral("    and fec_acum < :FEC_FINC"),
              QStringLiteral("    and cod_conc  =:COD_CONC "),
              QStringLiteral("    and cod_empl  =:COD_EMPL"),
              QStringLiteral("order by fec_acum desc")});
  db::TParams& p = ds->Params();
  // Looks parameters up by name, so it must run after SetSQL, and the names must match the
  // statement's. Each starts with an empty or zero value of its own type.
  const auto init = [&](const char* name, FieldType type, rtl::Variant value) {
    db::TParam& param = p.ParamByName(QString::fromUtf8(name));
    param.SetDataType(type);
    param.SetDirection(ParamType::Unknown);
    param.SetValue(std::move(value));
  };
  init("COD_EMPR", FieldType::String, rtl::Variant(QString()));
  init("FEC_INIC", FieldType::DateTime, rtl::Variant::date(0));
  init("FEC_FINC", FieldType::DateTime, rtl::Variant::date(0));
  init("COD_CONC", FieldType::SmallInt, rtl::Variant::int16(0));
  init("COD_EMPL", FieldType::Float, rtl::Variant::real(0));
  return ds;
}

// The interface record: 27 single-byte text fields, not fixed-length.
void defineCdsPlano(db::TClientDataSet& cds) {
  // The layout table decides names, order and widths, so field i of CdsPlano is entry i of the
  // table, and code that fills the record by position depends on that order. The name's length is
  // passed along because the conversion must not rely on a closing zero.
  for (const contract::RecordField& f : contract::kRecordLayout) {
    const QString name = QString::fromLatin1(f.name.data(), static_cast<qsizetype>(f.name.size()));
    cds.AddField({name, FieldType::String, f.width, false, {}});
  }
  // Has to follow the last AddField: it creates the empty set from the fields defined so far and
  // leaves it open for Append.
  cds.CreateDataSet();
}

} // namespace

TDtmNmDalvo::TDtmNmDalvo(QObject* owner) : QObject(owner) {
  setObjectName(QStringLiteral("DtmNmDalvo"));
  QryNmNcmov = makeQryNmNcmov(this);
  QryNmParco = makeQryNmParco(this);
  QryNmConce = remoteDataSet(this, "QryNmConce", "DtsPNmConce",
                             {smallInt("COD_CONC"), fixedText("NOM_CONC", 40)});
  addInput(QryNmConce, "PSM_COD_EMPR", FieldType::SmallInt);
  addInput(QryNmConce, "PSM_COD_CONC", FieldType::SmallInt);
  QryNmBepro =
      remoteDataSet(this, "QryNmBepro", "DtsPNmBepro",
                    {smallInt("COD_PROV"), fixedText("NOM_PROV", 40), fixedText("IND_PROV", 1),
                     fixedText("TIP_PROV", 1), smallInt("COD_CONC")});
  addInput(QryNmBepro, "CODEMPR", FieldType::SmallInt);
  QryNmNcmco = remoteDataSet(this, "QryNmNcmco", "DtsPNmNcmco",
                             {smallInt("COD_EMPR"), smallInt("COD_CONT"), fixedText("COD_CUEN", 30),
                              fixedText("SUB_CUE1", 20), fixedText("SUB_CUE2", 20),
                              fixedText("SUB_CUE3", 20), fixedText("SUB_CUE4", 20),
                              fixedText("SUB_CUE5", 20), fixedText("NOM_CUEN", 60),
                              fixedText("MAN_BASE", 1)});
  addInput(QryNmNcmco, "PSMCOD_EMPR", FieldType::SmallInt);
  addTextInputs(QryNmNcmco, {"PSTCOD_CUEN", "PSTSUB_CUE1", "PSTSUB_CUE2", "PSTSUB_CUE3",
                             "PSTSUB_CUE4", "PSTSUB_CUE5"});
  QryNmPadef = remoteDataSet(this, "QryNmPadef", "DtsPNmPadef", {smallInt("COD_RTBO")});
  addInput(QryNmPadef, "P_COD_EMPR", FieldType::SmallInt);
  QryNmAcumu = makeQryNmAcumu(this);
  // Takes the same account and subaccount texts as QryNmNcmco, and PSMCOD_CONT besides, but brings
  // back only MAN_BASE. A change to the account key concerns both queries.
  QryNcmco = remoteDataSet(this, "QryNcmco", "DtsPNcmco", {fixedText("MAN_BASE", 1)});
  addInput(QryNcmco, "PSMCOD_EMPR", FieldType::SmallInt);
  addInput(QryNcmco, "PSMCOD_CONT", FieldType::SmallInt);
  addTextInputs(QryNcmco, {"PSTCOD_CUEN", "PSTSUB_CUE1", "PSTSUB_CUE2", "PSTSUB_CUE3",
                           "PSTSUB_CUE4", "PSTSUB_CUE5"});
  defineCdsPlano(CdsPlano);

  // The handlers are hooked before anything can open the query, so the first opening is already
  // counted.
  QryNmNcmov->AfterOpen = [this](db::TDataSet& ds) { QryNmNcmovAfterOpen(ds); };
  QryNmNcmov->AfterClose = [this](db::TDataSet& ds) { QryNmNcmovAfterClose(ds); };
  DataModuleCreate(this);
}

TDtmNmDalvo::~TDtmNmDalvo() = default;

// The flag is global, not a member: making another module clears it for the whole program.
void TDtmNmDalvo::DataModuleCreate(QObject*) {
  gBlCambiarEstado = false;
}

// The field is looked up on each opening. With this format 1234.5 shows grouped and with two
// decimals, as 1,234.50.
void TDtmNmDalvo::QryNmNcmovAfterOpen(db::TDataSet&) {
  // Amounts read as money in the grid; the values the run reads stay as they are.
  for (const char* amount : {"VAL_TRAN", "VAL_BASE"})
    QryNmNcmov->FieldByName(QLatin1String(amount)).SetDisplayFormat(QStringLiteral("#,##0.00"));
  // A query that opens with no rows shows a count of 0; the text for none selected appears only on
  // closing.
  showCount(QString::fromUtf16(contract::kSelectedCount) +
            QString::number(QryNmNcmov->RecordCount()));
}

void TDtmNmDalvo::QryNmNcmovAfterClose(db::TDataSet&) {
  showCount(QString::fromUtf16(contract::kNoneSelected));
}

// Without a form the text is dropped, so the query can open and close unbound.
void TDtmNmDalvo::showCount(const QString& text) {
  if (form_)
    form_->MostrarRegistros(text);
}

// BindForm reaches the queries through this list: a new remote query left out of it would get no
// connection. CdsPlano is absent because it is local.
std::vector<SClientDataSet*> TDtmNmDalvo::remoteDataSets() const {
  return {QryNmNcmov, QryNmParco, QryNmConce, QryNmBepro,
          QryNmNcmco, QryNmPadef, QryNmAcumu, QryNcmco};
}

// A null form unbinds: the queries lose their connection and the counts go nowhere. The module
// keeps a plain pointer, so call this with null before the form is destroyed. Binding sends no
// count by itself; the form hears of the next opening or closing.
void TDtmNmDalvo::BindForm(RunForm* form) {
  form_ = form;
  SDCOMConnection* connection = form ? &form->Conexion() : nullptr;
  for (SClientDataSet* ds : remoteDataSets())
    ds->RemoteServer = connection;
}

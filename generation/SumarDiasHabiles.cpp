#include "generation/SumarDiasHabiles.h"

#include "generation/DNmDalvo.h"
#include "platform/vcl/Application.h"

namespace {

const char* const kCalendario[] = {
    " SELECT                                       ",
    "   COD_TIPC, FEC_CALE, TIP_DIAS, IND_LABO     ",
    " FROM GN_CALEN A                              ",
    " INNER JOIN NM_PARES B                        ",
    "   ON  A.COD_EMPR = B.COD_EMPR                ",
    "   AND A.COD_TIPC = B.COD_PARE                ",
    " WHERE A.COD_EMPR = :CODEMPR                  ",
    "   AND A.INI_TIPC = :INITIPC                  ",
    "   AND B.DIA_TOMA = :DIATOMA                  ",
    "   AND FEC_CALE BETWEEN :FECINIC AND :FECFINA ",
    " ORDER BY A.COD_TIPC, A.FEC_CALE              ",
};

// The free query is shared with whatever the form runs next, so it is left as found empty.
void vaciarConsulta(SClientDataSet& qry) {
  qry.Close();
  qry.SetFiltered(false);
  qry.SetFilter(QString());
  qry.ClearSQL();
}

// The company's calendar days from the day after the base day, for the given days plus 15.
void prepararCalendario(SClientDataSet& qry, int pSmDias, rtl::TDateTime pDtDia) {
  vaciarConsulta(qry);
  for (const char* linea : kCalendario)
    qry.AddSQL(QString::fromLatin1(linea));
  db::TParams& p = qry.Params();
  p.ParamByName(QStringLiteral("CODEMPR")).SetAsInteger(vcl::Application().Tag());
  p.ParamByName(QStringLiteral("INITIPC")).SetAsString(QStringLiteral("BI"));
  p.ParamByName(QStringLiteral("DIATOMA")).SetAsString(QStringLiteral("C"));
  p.ParamByName(QStringLiteral("FECINIC")).SetAsDateTime(pDtDia + 1);
  p.ParamByName(QStringLiteral("FECFINA")).SetAsDateTime(pDtDia + pSmDias + 15);
}

} // namespace

int RecorrerCalendario(db::TDataSet& pQrCalendario, int pSmDias) {
  pQrCalendario.First();
  db::TField& tipo = pQrCalendario.FieldByName(QStringLiteral("COD_TIPC"));
  if (!pQrCalendario.IsEmpty() && !tipo.IsNull()) {
    pQrCalendario.SetFilter(QStringLiteral("COD_TIPC = ") + tipo.AsString());
    pQrCalendario.SetFiltered(true);
  }
  pQrCalendario.First();
  db::TField& clase = pQrCalendario.FieldByName(QStringLiteral("TIP_DIAS"));
  int porHallar = pSmDias;
  int recorridos = 0;
  while (!pQrCalendario.Eof() && porHallar > 0) {
    if (clase.AsString() == QLatin1String("H"))
      --porHallar;
    ++recorridos;
    pQrCalendario.Next();
  }
  return recorridos;
}

// The result counts calendar rows, not the dates stored in them; with no row it falls back to
// calendar days. The days count from the base's day, whatever its time: the calendar keeps its
// days at midnight, and a window starting at the base's time would miss the next day's row.
rtl::TDateTime SumarDiasHabiles(SClientDataSet& qry, int pSmDias, rtl::TDateTime pDtFecha) {
  const rtl::TDateTime dia = rtl::dateOf(pDtFecha);
  int recorridos = 0;
  try {
    prepararCalendario(qry, pSmDias, dia);
    qry.Open();
    recorridos = RecorrerCalendario(qry, pSmDias);
  } catch (...) {
    vaciarConsulta(qry);
    throw;
  }
  vaciarConsulta(qry);
  return dia + (recorridos > 0 ? recorridos : pSmDias);
}

rtl::TDateTime TDtmNmDalvo::SumarDiasHabiles(int pSmDias, rtl::TDateTime pDtFecha) {
  return ::SumarDiasHabiles(form_->QryGeneral(), pSmDias, pDtFecha);
}

#include "generation/SumarDiasHabiles.h"

#include "generation/DNmDalvo.h"
#include "platform/rtl/Exception.h"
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

// The window of the calendar is the given days plus these.
constexpr int kDiasDeMas = 15;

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
  p.ParamByName(QStringLiteral("FECFINA")).SetAsDateTime(pDtDia + pSmDias + kDiasDeMas);
}

} // namespace

DiaHabil RecorrerCalendario(db::TDataSet& pQrCalendario, int pSmDias) {
  pQrCalendario.First();
  db::TField& tipo = pQrCalendario.FieldByName(QStringLiteral("COD_TIPC"));
  if (!pQrCalendario.IsEmpty() && !tipo.IsNull()) {
    pQrCalendario.SetFilter(QStringLiteral("COD_TIPC = ") + tipo.AsString());
    pQrCalendario.SetFiltered(true);
  }
  pQrCalendario.First();
  db::TField& clase = pQrCalendario.FieldByName(QStringLiteral("TIP_DIAS"));
  db::TField& fecha = pQrCalendario.FieldByName(QStringLiteral("FEC_CALE"));
  DiaHabil hallado;
  hallado.conFilas = !pQrCalendario.IsEmpty();
  while (!pQrCalendario.Eof() && hallado.hallados < pSmDias) {
    if (clase.AsString() == QLatin1String("H") && ++hallado.hallados == pSmDias)
      hallado.dia = rtl::dateOf(fecha.AsDateTime());
    pQrCalendario.Next();
  }
  return hallado;
}

namespace {

[[noreturn]] void calendarioIncompleto(int pSmDias, rtl::TDateTime dia, int hallados) {
  const auto fecha = [](rtl::TDateTime d) {
    return rtl::formatDateTime(QStringLiteral("dd/mm/yyyy"), d);
  };
  throw rtl::Exception(
      QStringLiteral("El calendario de días hábiles de la empresa %1 tiene %2 de los %3 días "
                     "hábiles que siguen al %4 (hasta el %5): complete el calendario.")
          .arg(vcl::Application().Tag())
          .arg(hallados)
          .arg(pSmDias)
          .arg(fecha(dia), fecha(dia + pSmDias + kDiasDeMas)));
}

} // namespace

// The days count from the base's day, whatever its time: the calendar keeps its days at
// midnight, and a window starting at the base's time would miss the next day's row.
rtl::TDateTime SumarDiasHabiles(SClientDataSet& qry, int pSmDias, rtl::TDateTime pDtFecha) {
  const rtl::TDateTime dia = rtl::dateOf(pDtFecha);
  DiaHabil hallado;
  try {
    prepararCalendario(qry, pSmDias, dia);
    qry.Open();
    hallado = RecorrerCalendario(qry, pSmDias);
  } catch (...) {
    vaciarConsulta(qry);
    throw;
  }
  vaciarConsulta(qry);
  if (hallado.dia)
    return *hallado.dia;
  if (!hallado.conFilas || pSmDias <= 0)
    return dia + pSmDias;
  calendarioIncompleto(pSmDias, dia, hallado.hallados);
}

rtl::TDateTime TDtmNmDalvo::SumarDiasHabiles(int pSmDias, rtl::TDateTime pDtFecha) {
  return ::SumarDiasHabiles(form_->QryGeneral(), pSmDias, pDtFecha);
}

/*
 * Year and month shifts split a date and rebuild it through ComponerFecha, which brings the month
 * into range before it trims the day, because the last valid day depends on the final year and
 * month. Day and week shifts are plain additions to the value, where 1 is one day.
 */
#include "util/FechasUtil.h"

#include "platform/rtl/Exception.h"

bool EsBisiesto(int pInAno) {
  return rtl::isLeapYear(pInAno);
}

namespace {

// The same as stepping one year at a time, in the direction of the month's sign, until the
// month lies in 1 to 12; in one step, so that a large month costs nothing.
void llevarMes(int& ano, int& mes) {
  // Month 14 adds one year and becomes 2; month 0 takes one year off and becomes 12.
  const int signo = mes > 0 ? 1 : -1;
  const int anos = signo > 0 ? (mes - 1) / 12 : (12 - mes) / 12;
  ano += signo * anos;
  mes -= 12 * signo * anos;
}

int corregirDia(int ano, int mes, int dia) {
  if (mes == 2 && dia >= 29 && dia <= 31)
    return EsBisiesto(ano) ? 29 : 28;
  if ((mes == 4 || mes == 6 || mes == 9 || mes == 11) && dia == 31)
    return 30;
  return dia;
}

} // namespace

rtl::TDateTime ComponerFecha(int pInAno, int pInMes, int pInDia) {
  llevarMes(pInAno, pInMes);
  return rtl::encodeDate(pInAno, pInMes, corregirDia(pInAno, pInMes, pInDia));
}

rtl::TDateTime SumaAFecha(rtl::TDateTime pDtFecha, std::int16_t pSmCantidad, QChar pChUnidad,
                          bool pBoUnDia) {
  // Added before the split, so it can change the month: 31 January plus one month gives 1 March
  // with the flag.
  if (pBoUnDia)
    pDtFecha += 1;
  const rtl::DateParts partes = rtl::decodeDate(pDtFecha);
  switch (pChUnidad.toUpper().unicode()) {
  case u'A':
  case u'Y':
    return ComponerFecha(partes.year + pSmCantidad, partes.month, partes.day);
  case u'M':
    return ComponerFecha(partes.year, partes.month + pSmCantidad, partes.day);
  case u'D':
    return pDtFecha + pSmCantidad;
  case u'S':
    return pDtFecha + 7 * pSmCantidad;
  default:
    throw rtl::Exception(QStringLiteral("Unidad de Tiempo inválida para la función SumaAFecha"));
  }
}

rtl::TDateTime PrimerDiaDelMes(rtl::TDateTime pDtFecha) {
  const rtl::DateParts partes = rtl::decodeDate(pDtFecha);
  return ComponerFecha(partes.year, partes.month, 1);
}

rtl::TDateTime UltimoDiaDelMes(rtl::TDateTime pDtFecha) {
  // 31 January moves to the end of February, whose first day less one is 31 January.
  return PrimerDiaDelMes(SumaAFecha(pDtFecha, 1, u'm', false)) - 1;
}

rtl::TDateTime InicioDelRango(rtl::TDateTime pDtPrimerDia) {
  return rtl::dateOf(pDtPrimerDia);
}

rtl::TDateTime FinDelRango(rtl::TDateTime pDtUltimoDia) {
  return rtl::dateOf(pDtUltimoDia) + 1;
}

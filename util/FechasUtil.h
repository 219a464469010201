#pragma once
// Calendar arithmetic on date-time values: the leap-year rule, dates composed from a month that
// may lie outside 1 to 12, shifts by years, months, days or weeks, and the bounds of a month.
#include <QChar>
#include <cstdint>

#include "platform/rtl/DateTime.h"

// Gregorian rule: every fourth year, except centuries not divisible by 400.
bool EsBisiesto(int pInAno);

// A month outside 1 to 12 carries whole years; a day past the end of February or of a 30-day
// month is brought back to that month's last day. Midnight of the date; an impossible date
// fails with the date library's error.
rtl::TDateTime ComponerFecha(int pInAno, int pInMes, int pInDia);

// Adds a count of years ("A" or "Y"), months ("M"), days ("D") or weeks ("S"), the letter in
// either case; the flag adds one day first. Years and months give midnight, days and weeks keep
// the time of day.
rtl::TDateTime SumaAFecha(rtl::TDateTime pDtFecha, std::int16_t pSmCantidad, QChar pChUnidad,
                          bool pBoUnDia);

rtl::TDateTime PrimerDiaDelMes(rtl::TDateTime pDtFecha);
rtl::TDateTime UltimoDiaDelMes(rtl::TDateTime pDtFecha);

// The bounds of a range of whole days: it starts at the midnight of its first day and ends at
// the midnight after its last day, which is not in it, so every moment of the last day is.
rtl::TDateTime InicioDelRango(rtl::TDateTime pDtPrimerDia);
rtl::TDateTime FinDelRango(rtl::TDateTime pDtUltimoDia);

#pragma once
// The walk of the business-day calendar behind TDtmNmDalvo::SumarDiasHabiles, kept apart so it
// can run over any dataset of calendar rows (COD_TIPC, TIP_DIAS).
#include <optional>

#include "platform/db/DataSet.h"
#include "platform/rtl/DateTime.h"

class SClientDataSet;

// What a walk of the calendar found: whether it had any row, and the day of the business day
// sought, when it held that many.
struct DiaHabil {
  bool conFilas = false;
  int hallados = 0; // business days passed
  std::optional<rtl::TDateTime> dia;
};

// Narrows an open calendar to the type of its first row (when that type is not null) and walks
// it from the first row until the given number of "H" days has been passed; the day is that of
// the last one (FEC_CALE), so a calendar with missing days gives no wrong one.
DiaHabil RecorrerCalendario(db::TDataSet& pQrCalendario, int pSmDias);

// The day of the given business day after the base's day by the company's calendar, read
// through the free query, which is left empty as found. A calendar without a row in the window
// counts calendar days; one with rows but too few business days in it fails, naming the company
// and the base's day: a due date past its end cannot be told.
rtl::TDateTime SumarDiasHabiles(SClientDataSet& pQryGeneral, int pSmDias, rtl::TDateTime pDtFecha);

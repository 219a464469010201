#pragma once
// The walk of the business-day calendar behind TDtmNmDalvo::SumarDiasHabiles, kept apart so it
// can run over any dataset of calendar rows (COD_TIPC, TIP_DIAS).
#include "platform/db/DataSet.h"
#include "platform/rtl/DateTime.h"

class SClientDataSet;

// Narrows an open calendar to the type of its first row (when that type is not null) and walks
// it from the first row until the given number of "H" days has been passed. Gives the number of
// rows walked, business days or not.
int RecorrerCalendario(db::TDataSet& pQrCalendario, int pSmDias);

// The day the given business days after the base's day fall on, by the company's calendar
// read through the free query, which is left empty as found.
rtl::TDateTime SumarDiasHabiles(SClientDataSet& pQryGeneral, int pSmDias, rtl::TDateTime pDtFecha);

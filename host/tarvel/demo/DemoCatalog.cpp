/*
 * Holds the demo companies' payroll chart as constant tables and hands them out as read-only
 * spans. The tables refer to each other by value: concepts, entities and social-security lines
 * name account codes that must also be listed in kAccounts, and the parameter columns name
 * concepts from the same enum as kConcepts. The compiler checks the concept names but not the
 * account codes, which are plain text, so a mistyped account goes unnoticed until the data is
 * used. companyHasConcept adds the one difference between companies that the tables do not
 * express.
 */
#include "host/tarvel/demo/DemoCatalog.h"

#include <algorithm>

namespace tarvel::demo {

namespace {

// The order matters: insertCalendars gives the "NO" calendar only to the first entry. The codes
// matter too, since companyHasConcept tests for 3 and kTakes in DemoCalendar.cpp lists its rows by
// company code. A fourth company would get day calendars from the loop there, but no NM_PARES row
// until kTakes names it.
constexpr Company kCompanies[] = {
    {1, "COMERCIALIZADORA ANDINA DE ALIMENTOS S.A.S.", "CAJA DE COMPENSACIÓN FAMILIAR ANDINA", 1},
    {2, "INDUSTRIAS METALMECÁNICAS DEL VALLE LTDA.", "CAJA DE COMPENSACIÓN DEL VALLE", 2},
    {3, "SERVICIOS MÉDICOS DE LA COSTA S.A.", "CAJA DE COMPENSACIÓN DE LA COSTA", 1},
};

// Each row gives the debit account, the credit account and the range in pesos. Most earnings debit
// an expense and credit 250505, as BasicSalary does with 510506; deductions debit 250505 and
// credit what is owed, as HealthContribution does with 237005. PayrollPayment debits 250505
// against the bank, 111005. Equal limits fix the amount: TransportAllowance is 162000 every time.
// The rows follow the enum's order, so Withholding, code 24, sits at index 23; codes must stay
// clear of kUnknownConcept, 99.
constexpr ConceptInfo kConcepts[] = {
    {BasicSalary, "SUELDO BÁSICO", "510506", "250505", 1300000, 18000000},
    {DaytimeOvertime, "HORAS EXTRAS DIURNAS", "510515", "250505", 25000, 900000},
    {NightOvertime, "HORAS EXTRAS NOCTURNAS", "510515", "250505", 35000, 1200000},
    {NightSurcharge, "RECARGO NOCTURNO", "510515", "250505", 15000, 600000},
    {SundaysAndHolidays, "DOMINICALES Y FESTIVOS", "510515", "250505", 60000, 1500000},
    {TransportAllowance, "AUXILIO DE TRANSPORTE", "510527", "250505", 162000, 162000},
    {FoodAllowance, "AUXILIO DE ALIMENTACIÓN", "510548", "250505", 80000, 300000},
    {Bonus, "BONIFICACIÓN", "510548", "250505", 100000, 5000000},
    {Commissions, "COMISIONES", "510518", "250505", 50000, 4000000},
    {HolidaysTaken, "VACACIONES DISFRUTADAS", "510539", "250505", 400000, 9000000},
    {HolidaysPaid, "VACACIONES EN DINERO", "510539", "250505", 400000, 9000000},
    {HolidaysOnLeaving, "VACACIONES COMPENSADAS AL RETIRO", "510539", "250505", 200000, 6000000},
    {JuneServiceBonus, "PRIMA DE SERVICIOS JUNIO", "510536", "250505", 650000, 9000000},
    {DecemberServiceBonus, "PRIMA DE SERVICIOS DICIEMBRE", "510536", "250505", 650000, 9000000},
    {Severance, "CESANTÍAS", "510530", "250505", 1300000, 18000000},
    {FinalSeverance, "CESANTÍAS DEFINITIVAS", "510530", "250505", 300000, 18000000},
    {SeveranceInterest, "INTERESES SOBRE CESANTÍAS", "510533", "250505", 15000, 2100000},
    {DismissalIndemnity, "INDEMNIZACIÓN POR DESPIDO", "510559", "250505", 2000000, 60000000},
    {SickLeave, "INCAPACIDAD ENFERMEDAD GENERAL", "510584", "250505", 40000, 1500000},
    {PensionContribution, "APORTE PENSIÓN EMPLEADO", "250505", "238030", 52000, 720000},
    {HealthContribution, "APORTE SALUD EMPLEADO", "250505", "237005", 52000, 720000},
    {SolidarityFund, "FONDO DE SOLIDARIDAD PENSIONAL", "250505", "238030", 13000, 180000},
    {VoluntaryPension, "APORTE VOLUNTARIO A PENSIONES", "250505", "238030", 50000, 2000000},
    {Withholding, "RETENCIÓN EN LA FUENTE", "250505", "236505", 15000, 3500000},
    {ServiceBonusWithholding, "RETENCIÓN EN LA FUENTE PRIMA", "250505", "236505", 10000, 1500000},
    {IndemnityWithholding, "RETENCIÓN EN LA FUENTE INDEMNIZACIÓN", "250505", "236506", 50000,
     9000000},
    {MinimumWithholding, "RETENCIÓN MÍNIMA", "250505", "236505", 5000, 300000},
    {BonusWithholding, "RETENCIÓN EN LA FUENTE BONIFICACIÓN", "250505", "236507", 10000, 1200000},
    {LeavingWithholding, "RETENCIÓN AL RETIRO", "250505", "236505", 20000, 2500000},
    {MinimumLeavingWithholding, "RETENCIÓN MÍNIMA AL RETIRO", "250505", "236505", 5000, 300000},
    {MinimumServiceBonusWithholding, "RETENCIÓN MÍNIMA PRIMA", "250505", "236505", 5000, 300000},
    {LeavingPension, "PENSIÓN AL RETIRO", "250505", "238030", 20000, 500000},
    {LeavingHealth, "SALUD AL RETIRO", "250505", "237005", 20000, 500000},
    {LeavingSolidarity, "SOLIDARIDAD PENSIONAL AL RETIRO", "250505", "238030", 5000, 120000},
    {LoanInterest, "INTERESES PRÉSTAMO EMPRESA", "250505", "136525", 5000, 150000},
    {SeveranceToFund, "CESANTÍAS CONSIGNADAS AL FONDO", "261005", "238030", 1300000, 18000000},
    {Garnishment, "EMBARGO JUDICIAL", "250505", "238095", 100000, 1500000},
    {CompanyLoan, "PRÉSTAMO EMPRESA", "250505", "136525", 50000, 1000000},
    {UnionDues, "CUOTA SINDICAL", "250505", "238095", 10000, 60000},
    {PayrollLoan, "LIBRANZA", "250505", "238095", 80000, 900000},
    {EmployeeFund, "FONDO DE EMPLEADOS", "250505", "238095", 30000, 400000},
    {WorkClothes, "DOTACIÓN", "510551", "250505", 90000, 350000},
    {ConnectivityAllowance, "AUXILIO DE CONECTIVIDAD DIGITAL", "510527", "250505", 162000, 162000},
    {PayrollPayment, "PAGO DE NÓMINA POR TRANSFERENCIA", "250505", "111005", 1000000, 20000000},
    {ApprenticeAllowance, "APOYO DE SOSTENIMIENTO APRENDIZ SENA", "510506", "250505", 975000,
     1300000},
    {RiskContribution, "APORTE RIESGOS LABORALES", "510568", "237006", 6800, 900000},
};

// Names short enough that "SEGURIDAD SOCIAL ", the name and the period fit the file's 64.
constexpr Account kAccounts[] = {
    {"510506", "SUELDOS", false, true},
    {"510515", "HORAS EXTRAS Y RECARGOS", false, true},
    {"510518", "COMISIONES", false, true},
    {"510527", "AUXILIO DE TRANSPORTE", false, true},
    {"510530", "CESANTÍAS", false, true},
    {"510533", "INTERESES SOBRE CESANTÍAS", false, true},
    {"510536", "PRIMA DE SERVICIOS", false, true},
    {"510539", "VACACIONES", false, true},
    {"510548", "BONIFICACIONES", false, true},
    {"510551", "DOTACIÓN Y SUMINISTRO A TRABAJADORES", false, true},
    {"510559", "INDEMNIZACIONES LABORALES", false, true},
    {"510568", "APORTES A RIESGOS LABORALES", false, true},
    {"510569", "APORTES A ENTIDADES PROMOTORAS DE SALUD", false, true},
    {"510570", "APORTES A FONDOS DE PENSIONES", false, true},
    {"510572", "APORTES CAJAS DE COMPENSACIÓN FAMILIAR", false, true},
    {"510575", "APORTES BIENESTAR FAMILIAR (ICBF)", false, true},
    {"510578", "APORTES AL SENA", false, true},
    {"510584", "GASTOS MÉDICOS Y DROGAS", false, true},
    {"111005", "BANCOS MONEDA NACIONAL", false, true},
    {"136525", "CUENTAS POR COBRAR A TRABAJADORES", false, true},
    {"236505", "RETENCIÓN EN LA FUENTE SALARIOS", true, true},
    {"236506", "RETENCIÓN EN LA FUENTE INDEMNIZACIONES", true, true},
    {"236507", "RETENCIÓN EN LA FUENTE BONIFICACIONES", false, true},
    {"237005", "APORTES A SALUD (EPS) POR PAGAR", false, true},
    {"237006", "APORTES A RIESGOS LABORALES POR PAGAR", false, true},
    {"237010", "APORTES PARAFISCALES POR PAGAR", false, true},
    {"238030", "FONDOS DE CESANTÍAS Y/O PENSIONES", false, true},
    {"238095", "OTROS DESCUENTOS DE NÓMINA POR PAGAR", false, true},
    {"250505", "SALARIOS POR PAGAR", false, true},
    {"261005", "PROVISIÓN CESANTÍAS", false, true},
    {"261010", "PROVISIÓN INTERESES SOBRE CESANTÍAS", false, true},
    {"261015", "PROVISIÓN VACACIONES", false, true},
    {"261020", "PROVISIÓN PRIMA DE SERVICIOS", false, true},
    {kAdjustmentAccount, "OTROS GASTOS DE PERSONAL", false, false},
};

// A code identifies an entity only together with its indicator: 'P' 1 is severance and 'A' 1 the
// compensation fund. Provisions debit the expense and credit a 2610 account; 261005, credited here
// for severance, is the account that SeveranceToFund debits in kConcepts. Contributions have
// concept 0, which is no concept because the enum starts at 1. Codes must not reach
// kUnknownEntity, 9.
constexpr Entity kEntities[] = {
    {'P', 1, "CESANTÍAS", 'C', Severance, "510530", "261005"},
    {'P', 2, "INTERESES SOBRE CESANTÍAS", 'I', SeveranceInterest, "510533", "261010"},
    {'P', 3, "PRIMA DE SERVICIOS", 'P', JuneServiceBonus, "510536", "261020"},
    {'P', 4, "VACACIONES", 'V', HolidaysTaken, "510539", "261015"},
    {'A', 1, nullptr, 'C', 0, "510572", "237010"},
    {'A', 2, "ICBF", 'I', 0, "510575", "237010"},
    {'A', 3, "SENA", 'S', 0, "510578", "237010"},
};

// Health and pension have other debit accounts here than in kConcepts: the concept takes the
// employee's part from 250505, while these lines charge an expense, 510569 or 510570. Both credit
// the same payable account. The risk line repeats its kConcepts accounts, so a change to one
// belongs in the other.
constexpr SocialSecurityLine kSocialSecurityLines[] = {
    {HealthContribution, "510569", "237005"},
    {PensionContribution, "510570", "238030"},
    {RiskContribution, "510568", "237006"},
};

// The weights add up to 100, so each reads as a percentage: 70 for the plain row, 3 for the
// unregistered one. "RC" lacks a set-up row only in the first position; as the second value after
// "FACT" it is registered.
constexpr SubAccounts kSubAccounts[] = {
    {{".", ".", ".", ".", "."}, 70, true},  {{"NOM", ".", ".", ".", "."}, 8, true},
    {{".", "CC", ".", ".", "."}, 6, true},  {{"FACT", "RC", ".", ".", "."}, 5, true},
    {{"", "CC", ".", ".", "."}, 3, true},   {{"RC", ".", ".", ".", "."}, 3, false},
    {{".", ".", "001", ".", "."}, 5, true},
};

// One mapping serves every company, so cod_con1 names Commissions even though companyHasConcept
// denies that concept to company 3.
constexpr ParameterColumn kParameterColumns[] = {
    {"cod_pens", PensionContribution},
    {"cod_volu", VoluntaryPension},
    {"cod_salu", HealthContribution},
    {"cod_fons", SolidarityFund},
    {"cod_rete", Withholding},
    {"cod_vact", HolidaysTaken},
    {"cod_vacd", HolidaysPaid},
    {"cod_vacr", HolidaysOnLeaving},
    {"cod_pri1", JuneServiceBonus},
    {"cod_pri2", DecemberServiceBonus},
    {"cod_cesa", Severance},
    {"cod_cesd", FinalSeverance},
    {"cod_intc", SeveranceInterest},
    {"cod_inde", DismissalIndemnity},
    {"cod_suel", BasicSalary},
    {"cod_con1", Commissions},
    {"cod_con2", Bonus},
    {"cod_con3", ConnectivityAllowance},
    {"cod_inte", LoanInterest},
    {"cod_tran", TransportAllowance},
    {"cod_alim", FoodAllowance},
    {"cod_cscg", SeveranceToFund},
    {"cod_rtpl", ServiceBonusWithholding},
    {"cod_rtfi", IndemnityWithholding},
    {"cod_rtre", LeavingWithholding},
    {"cod_fore", LeavingSolidarity},
    {"cod_pere", LeavingPension},
    {"cod_sare", LeavingHealth},
    {"COD_REMI", MinimumWithholding},
    {"COD_RMRE", MinimumLeavingWithholding},
    {"COD_RMPL", MinimumServiceBonusWithholding},
};

// cod_rete, cod_rtpl, cod_rtfi, COD_REMI and COD_RTBO.
constexpr Concept kWithholdingConcepts[] = {Withholding, ServiceBonusWithholding,
                                            IndemnityWithholding, MinimumWithholding,
                                            BonusWithholding};

// The clinic pays no commissions and takes no apprentices.
constexpr Concept kConceptsMissingInCompany3[] = {Commissions, ApprenticeAllowance};

} // namespace

// The spans view arrays that live as long as the program, so callers may keep them; their sizes
// follow the tables.
std::span<const Company> companies() {
  return kCompanies;
}
std::span<const ConceptInfo> concepts() {
  return kConcepts;
}
// Includes kAdjustmentAccount, the only row with registered false, so a caller that writes set-up
// rows has to test that flag.
std::span<const Account> accounts() {
  return kAccounts;
}
// The name is null for 'A' 1 and must be replaced with the company's compensationFund before it is
// used as text.
std::span<const Entity> entities() {
  return kEntities;
}
std::span<const SocialSecurityLine> socialSecurityLines() {
  return kSocialSecurityLines;
}
std::span<const SubAccounts> subAccountVariants() {
  return kSubAccounts;
}
std::span<const ParameterColumn> parameterColumns() {
  return kParameterColumns;
}
// Belonging to this list is separate from an account's carriesBase: BonusWithholding is here
// though its account, 236507, has the flag off, and LeavingWithholding is not, though it credits
// 236505, which has it on.
std::span<const Concept> withholdingConcepts() {
  return kWithholdingConcepts;
}

// Companies other than 3 get true at once, for whatever code is passed, since this does not look
// the code up in kConcepts. For company 3, Commissions is found in the exceptions and gives false;
// Bonus is not found, the search reaches the end, and the answer is true.
bool companyHasConcept(std::int16_t company, Concept code) {
  return company != 3 ||
         std::find(std::begin(kConceptsMissingInCompany3), std::end(kConceptsMissingInCompany3),
                   code) == std::end(kConceptsMissingInCompany3);
}

} // namespace tarvel::demo

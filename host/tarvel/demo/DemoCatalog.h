#pragma once
// The fixed reference data of the demo companies: a Colombian-style payroll chart of concepts,
// accounts and contribution entities, shared by the reference tables and the movements.
#include <array>
#include <cstdint>
#include <span>

namespace tarvel::demo {

// Payroll concept codes, as the company parameters and the movements use them.
enum Concept : std::int16_t {
  BasicSalary = 1,
  DaytimeOvertime,
  NightOvertime,
  NightSurcharge,
  SundaysAndHolidays,
  TransportAllowance,
  FoodAllowance,
  Bonus,
  Commissions,
  HolidaysTaken,
  HolidaysPaid,
  HolidaysOnLeaving,
  JuneServiceBonus,
  DecemberServiceBonus,
  Severance,
  FinalSeverance,
  SeveranceInterest,
  DismissalIndemnity,
  SickLeave,
  PensionContribution,
  HealthContribution,
  SolidarityFund,
  VoluntaryPension,
  Withholding,
  ServiceBonusWithholding,
  IndemnityWithholding,
  MinimumWithholding,
  BonusWithholding,
  LeavingWithholding,
  MinimumLeavingWithholding,
  MinimumServiceBonusWithholding,
  LeavingPension,
  LeavingHealth,
  LeavingSolidarity,
  LoanInterest,
  SeveranceToFund,
  Garnishment,
  CompanyLoan,
  UnionDues,
  PayrollLoan,
  EmployeeFund,
  WorkClothes,
  ConnectivityAllowance,
  PayrollPayment,
  ApprenticeAllowance,
  RiskContribution,
};

struct Company {
  std::int16_t code;
  const char* name;
  const char* compensationFund; // each company's family compensation fund
  std::int32_t accountingCase;  // CAS_CONT
};

struct ConceptInfo {
  Concept code;
  const char* name;
  const char* debitAccount;
  const char* creditAccount;
  std::int64_t minPesos, maxPesos; // usual range of one line
};

struct Account {
  const char* code;
  const char* name;
  bool carriesBase; // MAN_BASE "S"
  bool registered;  // has a set-up row in NM_NCMCO
};

// A provision ("P") or contribution ("A") entity of NM_BEPRO.
struct Entity {
  char indicator;
  std::int16_t code;
  const char* name; // null: the company's compensation fund
  char kind;        // TIP_PROV
  std::int16_t conceptCode;
  const char* debitAccount;
  const char* creditAccount;
};

// A social-security line: the concept and the accounts it posts to.
struct SocialSecurityLine {
  Concept conceptCode;
  const char* debitAccount;
  const char* creditAccount;
};

// The five sub-accounts of an account; "." carries no support document.
struct SubAccounts {
  std::array<const char*, 5> values;
  std::uint32_t weight; // how often movements use it
  bool registered;      // has a set-up row in NM_NCMCO
};

// A company parameter column of NM_PARCO and the concept it names.
struct ParameterColumn {
  const char* column;
  Concept conceptCode;
};

std::span<const Company> companies();
std::span<const ConceptInfo> concepts();
std::span<const Account> accounts();
std::span<const Entity> entities();
std::span<const SocialSecurityLine> socialSecurityLines();
std::span<const SubAccounts> subAccountVariants();
std::span<const ParameterColumn> parameterColumns();

// The five concepts whose lines may carry a withholding base.
std::span<const Concept> withholdingConcepts();
// Concept codes that no company defines, and entity codes that no entity has.
inline constexpr std::int16_t kUnknownConcept = 99;
inline constexpr std::int16_t kUnknownEntity = 9;
// The account of adjustment lines, deliberately without set-up.
inline constexpr const char* kAdjustmentAccount = "519595";

// Whether a company keeps a concept (the smallest company leaves a few out).
bool companyHasConcept(std::int16_t company, Concept code);

} // namespace tarvel::demo

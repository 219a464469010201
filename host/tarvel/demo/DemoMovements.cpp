/*
 * Draws payroll accounting lines and stores them in debit and credit pairs of equal amount, with
 * accumulations for withholding lines of known employees. For each entry write() takes the shared
 * values from nextMovement(), sets the side with postAs() and stores the line with
 * insertMovement(); insertAccumulations() follows the debit line where it applies. Every choice
 * comes from the caller's DemoRandom, so the order of the draws is part of the result: adding,
 * removing or moving one changes the data after it for the same seed.
 */
#include "host/tarvel/demo/DemoMovements.h"

#include <array>
#include <optional>
#include <set>
#include <vector>

#include "host/tarvel/demo/DemoCatalog.h"
#include "host/tarvel/demo/DemoPostings.h"
#include "platform/rtl/DateTime.h"

namespace tarvel {

namespace {

constexpr std::uint32_t kEmployeesPerCompany = 250;

// The pointers refer to strings and postings inside the MovementGenerator, so a Movement must not
// outlive it. Both lines of an entry share one object, in which postAs() replaces only nature,
// account and subAccounts.
struct Movement {
  std::int16_t company = 0;
  rtl::TDateTime processed = 0;
  std::int16_t accounting = 1;
  std::int16_t process = 1;
  const Posting* posting = nullptr;
  std::int16_t costCentre = 1;
  std::optional<double> thirdParty;
  const QString* relation = nullptr;
  const QString* profitCentre = nullptr;
  const QString* relatedParty = nullptr;
  const QString* account = nullptr;
  const std::array<QString, 5>* subAccounts = nullptr;
  const QString* nature = nullptr;
  bool withoutNature = false; // both lines of the entry carry a nature neither debit nor credit
  double distribution = 100;
  double base = 0;
  double amount = 0;
  const QString* description = nullptr;
  const QString* state = nullptr;
  std::optional<rtl::TDateTime> updated;
  const QString* user = nullptr;
};

// One accumulation of an employee's withholding concept within the line's month.
struct AccumulationRow {
  int day;        // 0: the last day of the month
  int payroll;    // index into the payroll kinds
  bool sameValue; // val_acum equals the line's amount
};

std::vector<QString> texts(std::initializer_list<const char*> values) {
  std::vector<QString> result;
  for (const char* value : values)
    result.push_back(QString::fromUtf8(value));
  return result;
}

// Whole phrases are added until the text reaches 250 characters, then it is cut, so the length is
// exactly 250. That counts UTF-16 units; in UTF-8 the accented letters take more bytes.
QString longDescription() {
  QString text = QStringLiteral("Observación detallada del movimiento:");
  while (text.size() < 250)
    text += QStringLiteral(" liquidación de prestaciones sociales, aportes y deducciones;");
  return text.left(250);
}

class MovementGenerator {
public:
  MovementGenerator(appserver::Database& db, DemoRandom& random);
  void write(int count);

private:
  void buildEmployees();
  const Posting& pickPosting();
  enum class Side { Debit, Credit };
  Movement nextMovement();
  void postAs(Movement& m, Side side);
  rtl::TDateTime processDate();
  rtl::TDateTime timeOfDay(int firstHour, int hours);
  double cents(std::int64_t minCents, std::int64_t maxCents);
  double amountOf(const Posting& posting);
  const QString& descriptionOf(const Posting& posting);
  // Repeated items raise the odds: the empty text stands twice among the six relations_, so it
  // comes up one time in three. An empty list is not allowed, since below(0) would divide by zero.
  template <typename T> const T& pick(const std::vector<T>& items) {
    return items[random_.below(static_cast<std::uint32_t>(items.size()))];
  }
  void insertMovement(const Movement& m);
  void insertAccumulations(const Movement& m);

  appserver::Database& db_;
  DemoRandom& random_;
  const DemoPostings postings_;
  std::vector<std::vector<double>> employees_; // by company index
  std::vector<std::array<QString, 5>> subAccounts_;
  std::vector<std::uint32_t> subAccountWeights_;
  // postAs() picks by position: 0 for debit, 1 for credit, 2 or 3 for lines without a nature.
  const std::vector<QString> natures_ = texts({"D", "C", "N", ""});
  const std::vector<QString> states_ = texts({"P", "G"});
  const std::vector<QString> payrollKinds_ = texts({"D", "Q", "P", "V"});
  const std::vector<QString> relations_ =
      texts({"", "", "EMPLEADO", "CONTRATO", "PROYECTO 2024-01", "NÓMINA QUINCENAL"});
  // Codes as a catalogue keeps them: each fits the file's 16 characters.
  const std::vector<QString> profitCentres_ =
      texts({"001", "002", "003", "ADM01", "ADM02", "VEN01", "VEN02", "PRD10", "0150", "",
             "REG-NORTE-0001"});
  const std::vector<QString> relatedParties_ =
      texts({"", "", "", "800123456", "900765432", "860111222"});
  const std::vector<QString> users_ = texts({"NOMINA", "ADMIN", "MGOMEZ", "JPEREZ"});
  const std::vector<QString> generalDescriptions_ =
      texts({"Nómina primera quincena", "Nómina segunda quincena", "Liquidación de contrato",
             "Ajuste de nómina", "Provisión mensual de prestaciones sociales",
             "Aportes a seguridad social del período", "Pago de vacaciones colectivas",
             "Reintegro de incapacidad por la EPS", "Descuento por libranza autorizada",
             "Corrección de centro de costo"});
  const std::vector<QString> longDescriptions_{
      QStringLiteral("Causación de la nómina del período con las novedades de horas extras, "
                     "recargos nocturnos y dominicales reportadas por el área de gestión humana"),
      QStringLiteral("Reconocimiento de incapacidad por enfermedad general según certificado de "
                     "la EPS, pendiente de reintegro por parte de la entidad"),
      longDescription()};
  // Blanks and a tab at the ends, an empty text, and characters outside plain ASCII.
  const std::vector<QString> oddDescriptions_ =
      texts({"  Ajuste manual de nómina  ", "Reclasificación contable\t", "",
             "Nómina año 2024 – señor Muñoz, pago único ¿verificado?"});
  std::optional<appserver::ScopedStatement> movementInsert_;
  std::optional<appserver::ScopedStatement> accumulationInsert_;
};

MovementGenerator::MovementGenerator(appserver::Database& db, DemoRandom& random)
    : db_(db), random_(random) {
  // Variants are taken whether registered or not, so a line can carry sub-accounts for which
  // insertAccounts() stores no set-up row.
  for (const demo::SubAccounts& subs : demo::subAccountVariants()) {
    std::array<QString, 5> values;
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = QString::fromLatin1(subs.values[i]);
    subAccounts_.push_back(values);
    subAccountWeights_.push_back(subs.weight);
  }
  buildEmployees();
}

// Identity numbers of 6 to 10 digits, unique within a company.
void MovementGenerator::buildEmployees() {
  static constexpr std::uint32_t kDigitWeights[] = {10, 15, 30, 15, 30};
  for (std::size_t c = 0; c < demo::companies().size(); ++c) {
    std::set<double> seen;
    std::vector<double> ids;
    while (ids.size() < kEmployeesPerCompany) {
      // The weight's index is the number of digits beyond six: index 2 turns low into 10,000,000,
      // and the draw reaches 99,999,999, eight digits.
      std::int64_t low = 100000;
      for (std::size_t d = random_.weighted(kDigitWeights); d > 0; --d)
        low *= 10;
      const double id = static_cast<double>(random_.between(low, low * 10 - 1));
      // A duplicate is dropped and drawn again, so each company gets its full number of distinct
      // employees. A double holds ten digits exactly, so equal values are real duplicates.
      if (seen.insert(id).second)
        ids.push_back(id);
    }
    employees_.push_back(std::move(ids));
  }
}

// The result must refer into postings_, because nextMovement() keeps its address. The company
// plays no part in the choice.
const Posting& MovementGenerator::pickPosting() {
  static constexpr std::uint32_t kKindWeights[] = {60, 15, 10, 10, 5};
  static constexpr std::uint32_t kWithholdingWeights[] = {50, 15, 10, 15, 10};
  switch (random_.weighted(kKindWeights)) {
  case 0:
    // These tests follow one another, so each percentage applies to what is left. Of 10,000 draws
    // here, about 200 take the unknown concept, 98 the consolidated payment and 2,425 the
    // withholding list.
    if (random_.percent(2))
      return postings_.unknownConcept;
    if (random_.percent(1))
      return postings_.consolidatedPayment;
    // Five weights need at least five entries in postings_.withholding. The payroll list below
    // contains those postings too.
    if (random_.percent(25))
      return *postings_.withholding[random_.weighted(kWithholdingWeights)];
    return pick(postings_.payroll);
  case 1:
    return pick(postings_.socialSecurity);
  case 2:
    return random_.percent(5) ? postings_.unknownProvision : pick(postings_.provisions);
  case 3:
    return random_.percent(5) ? postings_.unknownContribution : pick(postings_.contributions);
  default:
    return pick(postings_.adjustments);
  }
}

// Mostly the fortnight closings (the 15th and the month's last day), at midnight or at a time
// of the working day.
rtl::TDateTime MovementGenerator::processDate() {
  static constexpr std::uint32_t kDayWeights[] = {40, 40, 20};
  const int month = 1 + static_cast<int>(random_.below(kMovementMonths));
  const int last = rtl::daysInMonth(kMovementYear, month);
  // Kept when the draw gives index 0. Index 1 takes the month's end, such as 29 February 2024, and
  // index 2 any day, which may again be one of those two.
  int day = 15;
  switch (random_.weighted(kDayWeights)) {
  case 1:
    day = last;
    break;
  case 2:
    day = 1 + static_cast<int>(random_.below(static_cast<std::uint32_t>(last)));
    break;
  }
  const rtl::TDateTime date = rtl::encodeDate(kMovementYear, month, day);
  return random_.percent(30) ? date + timeOfDay(6, 14) : date;
}

rtl::TDateTime MovementGenerator::timeOfDay(int firstHour, int hours) {
  // Each part has its own statement because C++ does not fix the order in which arguments are
  // evaluated; draws inside the encodeTime() call could differ between compilers for one seed.
  const int hour = firstHour + static_cast<int>(random_.below(static_cast<std::uint32_t>(hours)));
  const int minute = static_cast<int>(random_.below(60));
  const int second = static_cast<int>(random_.below(60));
  return rtl::encodeTime(hour, minute, second, 0);
}

double MovementGenerator::cents(std::int64_t minCents, std::int64_t maxCents) {
  return static_cast<double>(random_.between(minCents, maxCents)) / 100.0;
}

// Amounts with cents, many of them whole pesos.
double MovementGenerator::amountOf(const Posting& posting) {
  std::int64_t value = random_.between(posting.minCents, posting.maxCents);
  // Cutting the remainder turns 1,234,567 cents into 1,234,500, that is 12,345.00. The postings'
  // lower limits are whole pesos, so the result stays in range.
  if (random_.percent(40))
    value -= value % 100;
  return static_cast<double>(value) / 100.0;
}

// A description longer than the file's column is rare, as in a real payroll: a few lines a month.
const QString& MovementGenerator::descriptionOf(const Posting& posting) {
  // The weights add up to 865, so a long text has 15 chances in 865, about 1.7 percent, and an odd
  // one about 11.6 percent.
  static constexpr std::uint32_t kWeights[] = {450, 300, 15, 100};
  switch (random_.weighted(kWeights)) {
  case 0:
    return posting.description;
  case 1:
    return pick(generalDescriptions_);
  case 2:
    return pick(longDescriptions_);
  default:
    return pick(oddDescriptions_);
  }
}

Movement MovementGenerator::nextMovement() {
  static constexpr std::uint32_t kCompanyWeights[] = {50, 30, 20};
  static constexpr std::uint32_t kAccountingWeights[] = {70, 20, 10};
  static constexpr std::uint32_t kPayrollRunWeights[] = {70, 10, 10, 10};
  static constexpr std::uint32_t kDistributionWeights[] = {85, 10, 5};
  static constexpr double kDistributions[] = {100.0, 50.0, 33.33};
  Movement m;
  // A few lines belong to no company: the run must leave them out.
  const bool orphan = random_.below(1000) < 5;
  // Drawn for an orphan too, whose employee then comes from this company's list although its own
  // company code is 0.
  const std::size_t companyIndex = random_.weighted(kCompanyWeights);
  m.company = orphan ? 0 : demo::companies()[companyIndex].code;
  m.processed = processDate();
  m.accounting = static_cast<std::int16_t>(1 + random_.weighted(kAccountingWeights));
  m.posting = &pickPosting();
  // Process 0 stands for a payroll run and becomes 1 to 4 here; other postings bring 5, 6 or 7.
  m.process = m.posting->process
                  ? m.posting->process
                  : static_cast<std::int16_t>(1 + random_.weighted(kPayrollRunWeights));
  m.costCentre = static_cast<std::int16_t>(1 + random_.below(12));
  if (!random_.percent(3))
    m.thirdParty = pick(employees_[companyIndex]);
  m.relation = &pick(relations_);
  m.profitCentre = &pick(profitCentres_);
  m.relatedParty = &pick(relatedParties_);
  m.withoutNature = random_.below(1000) < 8;
  postAs(m, Side::Debit);
  m.distribution = kDistributions[random_.weighted(kDistributionWeights)];
  if (random_.percent(m.posting->withholding ? 70 : 15))
    m.base = cents(130000000, 2500000000);
  m.amount = amountOf(*m.posting);
  m.description = &descriptionOf(*m.posting);
  m.state = &states_[random_.percent(5) ? 1 : 0];
  // The update falls on the next day between 07:00:00 and 17:59:59; dateOf() removes the
  // processing time first, or the two times would add up.
  if (random_.percent(80))
    m.updated = rtl::dateOf(m.processed) + 1 + timeOfDay(7, 11);
  m.user = &pick(users_);
  return m;
}

// The line's side of the entry: its nature, account and sub-accounts. A rare entry carries on
// both lines a nature that is neither debit nor credit, so that the entry still balances.
void MovementGenerator::postAs(Movement& m, Side side) {
  const bool debit = side == Side::Debit;
  // Without a nature, "N" or the empty text is drawn on each call, as are the sub-accounts, so the
  // two lines of an entry may differ in both. The account follows the side even then.
  m.nature = &natures_[m.withoutNature ? 2 + random_.below(2) : (debit ? 0 : 1)];
  m.account = debit ? m.posting->debitAccount : m.posting->creditAccount;
  m.subAccounts = &subAccounts_[random_.weighted(subAccountWeights_)];
}

void MovementGenerator::insertMovement(const Movement& m) {
  appserver::Statement& s = **movementInsert_;
  // One prepared statement serves every line, so it is reset before new values go in. Positions
  // count the placeholders in write() from 0: the five sub-accounts take 12 to 16, and a column
  // added there shifts those after it.
  s.reset();
  s.bind(0, rtl::Variant::int16(m.company));
  s.bind(1, rtl::Variant::date(m.processed));
  s.bind(2, rtl::Variant::int16(m.accounting));
  s.bind(3, rtl::Variant::int16(m.process));
  s.bind(4, *m.posting->kind);
  s.bind(5, rtl::Variant::int16(m.posting->conceptCode));
  s.bind(6, rtl::Variant::int16(m.costCentre));
  s.bind(7, m.thirdParty ? rtl::Variant::real(*m.thirdParty) : rtl::Variant::null());
  s.bind(8, *m.relation);
  s.bind(9, *m.profitCentre);
  s.bind(10, *m.relatedParty);
  s.bind(11, *m.account);
  for (std::size_t i = 0; i < m.subAccounts->size(); ++i)
    s.bind(12 + static_cast<int>(i), (*m.subAccounts)[i]);
  s.bind(17, *m.nature);
  s.bind(18, rtl::Variant::real(m.distribution));
  s.bind(19, rtl::Variant::real(m.base));
  s.bind(20, rtl::Variant::real(m.amount));
  s.bind(21, *m.description);
  s.bind(22, *m.state);
  s.bind(23, m.updated ? rtl::Variant::date(*m.updated) : rtl::Variant::null());
  s.bind(24, *m.user);
  s.bind(25, QStringLiteral("A"));
  s.next();
}

// The employee's accumulations of the withholding concept in the line's month: none, one, or
// several, with or without a "D" payroll, whose value matches the line's amount or not.
void MovementGenerator::insertAccumulations(const Movement& m) {
  using Rows = std::vector<AccumulationRow>;
  // All ten are equally likely, so one call in five stores nothing. Rows stand in date order
  // because the running total goes into VAL_TOTA. For {{15, 1, false}, {0, 0, true}}, an amount of
  // 1,000.00 and an extra of 200.00 give a "Q" row of 1,200.00 on the 15th, then a "D" row of
  // 1,000.00 with total 2,200.00 on the last day.
  static const std::array<Rows, 10> kScenarios{
      Rows{},
      Rows{},
      Rows{{0, 0, true}},
      Rows{{0, 0, true}},
      Rows{{15, 1, false}, {0, 0, true}},
      Rows{{15, 1, false}, {0, 0, false}},
      Rows{{15, 0, true}, {0, 1, false}},
      Rows{{15, 1, false}, {0, 2, true}},
      Rows{{5, 3, false}, {15, 1, false}, {0, 1, false}},
      Rows{{5, 1, false}, {15, 0, true}, {0, 1, false}},
  };
  const Rows& rows = kScenarios[random_.below(kScenarios.size())];
  const rtl::DateParts month = rtl::decodeDate(m.processed);
  double total = 0;
  for (const AccumulationRow& row : rows) {
    const int day = row.day ? row.day : rtl::daysInMonth(month.year, month.month);
    // The extra is 0.01 to 50,000.00, so a row without sameValue lies above the line's amount.
    const double value = row.sameValue ? m.amount : m.amount + cents(1, 5000000);
    total += value;
    appserver::Statement& s = **accumulationInsert_;
    s.reset();
    s.bind(0, rtl::Variant::int16(m.company));
    s.bind(1, rtl::Variant::real(*m.thirdParty));
    s.bind(2, rtl::Variant::int16(m.posting->conceptCode));
    s.bind(3, rtl::Variant::date(rtl::encodeDate(month.year, month.month, day)));
    s.bind(4, payrollKinds_[static_cast<std::size_t>(row.payroll)]);
    s.bind(5, rtl::Variant::real(value));
    s.bind(6, rtl::Variant::real(total));
    // ON CONFLICT DO NOTHING skips a row that clashes with a stored one, so the first stays; total
    // still counts the skipped value.
    s.next();
  }
}

void MovementGenerator::write(int count) {
  movementInsert_ = db_.prepare(QStringLiteral(
      "INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, COD_CONT, COD_IPRO, TIP_CONT, COD_CONC, "
      "COD_CCOS, COD_TERC, CAM_RELA, CCO_RELA, COD_TREL, COD_CUEN, SUB_CUE1, SUB_CUE2, SUB_CUE3, "
      "SUB_CUE4, SUB_CUE5, NAT_TRAN, POR_DIST, VAL_BASE, VAL_TRAN, OBS_ERVA, EST_MOVI, "
      "ACT_HORA, ACT_USUA, ACT_ESTA) VALUES (:COD_EMPR, :FEC_PROC, :COD_CONT, :COD_IPRO, "
      ":TIP_CONT, :COD_CONC, :COD_CCOS, :COD_TERC, :CAM_RELA, :CCO_RELA, :COD_TREL, :COD_CUEN, "
      ":SUB_CUE1, :SUB_CUE2, :SUB_CUE3, :SUB_CUE4, :SUB_CUE5, :NAT_TRAN, :POR_DIST, :VAL_BASE, "
      ":VAL_TRAN, :OBS_ERVA, :EST_MOVI, :ACT_HORA, :ACT_USUA, :ACT_ESTA)"));
  // Several withholding lines of one employee and month share their accumulations.
  accumulationInsert_ = db_.prepare(QStringLiteral(
      "INSERT INTO NM_ACUMU (COD_EMPR, COD_EMPL, COD_CONC, FEC_ACUM, TIP_NOMI, VAL_ACUM, "
      "VAL_TOTA) VALUES (:COD_EMPR, :COD_EMPL, :COD_CONC, :FEC_ACUM, :TIP_NOMI, :VAL_ACUM, "
      ":VAL_TOTA) ON CONFLICT DO NOTHING"));
  // Lines come in balanced pairs, the debit and the credit of one entry of the same amount; an
  // odd last line has no partner, so it has no nature and so no side either.
  for (int written = 0; written < count;) {
    Movement m = nextMovement();
    // With count 5, two entries fill four lines. The third starts at written = 4, where 4 + 1 == 5
    // takes away its nature, and the test before the credit line ends it after one line.
    m.withoutNature = m.withoutNature || written + 1 == count;
    postAs(m, Side::Debit);
    insertMovement(m);
    ++written;
    // Tested once per entry, so the credit line adds no second set. insertAccumulations() reads
    // thirdParty unchecked and relies on this condition.
    if (m.posting->withholding && m.company > 0 && m.thirdParty)
      insertAccumulations(m);
    if (written < count) {
      postAs(m, Side::Credit);
      insertMovement(m);
      ++written;
    }
  }
}

} // namespace

void insertMovements(appserver::Database& db, DemoRandom& random, int count) {
  MovementGenerator(db, random).write(count);
}

} // namespace tarvel

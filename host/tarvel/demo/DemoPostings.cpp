/*
 * Turns the catalog's accounts, concepts, social security lines and entities into ready-made
 * postings with amount ranges in cents. The accounts come first, since every posting points at
 * their texts; the special postings are then copied from finished ones with a few fields replaced.
 * Postings point into this object's own kinds and accounts, so they are valid only while it lives.
 */
#include "host/tarvel/demo/DemoPostings.h"

#include <algorithm>

#include "host/tarvel/demo/DemoCatalog.h"

namespace tarvel {

namespace {

// Each value is an index into kinds, so both must keep the same order.
enum Kind { Payroll, SocialSecurity, Provision, Contribution, Adjustment, Reversal };

// COD_IPRO of the lines that do not come from a payroll run.
constexpr std::int16_t kProvisionRun = 5, kContributionRun = 6, kAdjustmentRun = 7;

} // namespace

DemoPostings::DemoPostings()
    : kinds{QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("P"),
            QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("R")} {
  for (const demo::Account& a : demo::accounts())
    accounts_.emplace(a.code, QString::fromLatin1(a.code));
  addPayroll();
  addSocialSecurity();
  addEntities();
}

const QString* DemoPostings::account(std::string_view code) const {
  // at() throws std::out_of_range for a code missing from the catalog's accounts, so a wrong code
  // stops construction.
  return &accounts_.at(code);
}

void DemoPostings::addPayroll() {
  const auto codes = demo::withholdingConcepts();
  for (const demo::ConceptInfo& c : demo::concepts()) {
    const bool isWithholding = std::find(codes.begin(), codes.end(), c.code) != codes.end();
    const QString name = QString::fromUtf8(c.name);
    payroll.push_back({&kinds[Payroll], c.code, 0, account(c.debitAccount),
                       account(c.creditAccount), c.minPesos * 100, c.maxPesos * 100,
                       QStringLiteral("Causación nómina %1").arg(name), isWithholding});
    // Every fourth adjustment is a reversal, the others plain adjustments.
    adjustments.push_back({&kinds[adjustments.size() % 4 == 0 ? Reversal : Adjustment], c.code,
                           kAdjustmentRun, account(demo::kAdjustmentAccount),
                           account(c.creditAccount), c.minPesos * 100, c.maxPesos * 100,
                           QStringLiteral("Ajuste contable %1").arg(name), false});
  }
  // Runs after payroll is filled, because a later push_back could move the postings these pointers
  // refer to. Each withholding code must occur among the concepts, as the search result is used
  // without a test.
  for (demo::Concept code : codes)
    withholding.push_back(&*std::find_if(payroll.begin(), payroll.end(), [code](const Posting& p) {
      return p.conceptCode == code;
    }));
  unknownConcept = payroll.front();
  unknownConcept.conceptCode = demo::kUnknownConcept;
  unknownConcept.description = QStringLiteral("Concepto sin configurar");
  consolidatedPayment = *std::find_if(payroll.begin(), payroll.end(), [](const Posting& p) {
    return p.conceptCode == demo::PayrollPayment;
  });
  // The least amount is 2,200,000,000.00, already above 2,147,483,647, the largest signed 32-bit
  // integer.
  consolidatedPayment.minCents = 220000000000;
  consolidatedPayment.maxCents = 900000000000;
  consolidatedPayment.description = QStringLiteral("Pago consolidado de nómina por transferencia");
}

void DemoPostings::addSocialSecurity() {
  for (const demo::SocialSecurityLine& s : demo::socialSecurityLines())
    socialSecurity.push_back({&kinds[SocialSecurity], s.conceptCode, kContributionRun,
                              account(s.debitAccount), account(s.creditAccount), 680000, 150000000,
                              QStringLiteral("Aportes seguridad social del mes"), false});
}

void DemoPostings::addEntities() {
  for (const demo::Entity& e : demo::entities()) {
    if (e.indicator == 'P')
      provisions.push_back({&kinds[Provision], e.code, kProvisionRun, account(e.debitAccount),
                            account(e.creditAccount), 4000000, 180000000,
                            QStringLiteral("Provisión mensual"), false});
    else
      contributions.push_back({&kinds[Contribution], e.code, kContributionRun,
                               account(e.debitAccount), account(e.creditAccount), 1300000, 72000000,
                               QStringLiteral("Aportes parafiscales"), false});
  }
  // The copies keep the accounts and range of the first provision and contribution, so the catalog
  // must supply at least one of each.
  unknownProvision = provisions.front();
  unknownProvision.conceptCode = demo::kUnknownEntity;
  unknownContribution = contributions.front();
  unknownContribution.conceptCode = demo::kUnknownEntity;
}

} // namespace tarvel

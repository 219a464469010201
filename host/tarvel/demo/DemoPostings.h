#pragma once
// The kinds of accounting line the demo movements are drawn from, built from the catalog. Their
// texts are built once, so that writing a row allocates nothing.
#include <QString>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvel {

struct Posting {
  const QString* kind; // TIP_CONT
  std::int16_t conceptCode;
  std::int16_t process; // COD_IPRO; 0: a payroll run, chosen per line
  const QString* debitAccount;
  const QString* creditAccount;
  std::int64_t minCents, maxCents;
  QString description;
  bool withholding;
};

class DemoPostings {
public:
  DemoPostings();
  DemoPostings(const DemoPostings&) = delete;
  DemoPostings& operator=(const DemoPostings&) = delete;

  // The TIP_CONT texts, "N", "S", "P", "A", "X" and "R", in that order.
  const std::vector<QString> kinds;
  std::vector<Posting> payroll, socialSecurity, provisions, contributions, adjustments;
  std::vector<const Posting*> withholding; // in the order of demo::withholdingConcepts()
  // A concept, or an entity, that the company does not define.
  Posting unknownConcept, unknownProvision, unknownContribution;
  // A whole company's payment in one line: its whole part needs more than 32 bits.
  Posting consolidatedPayment;

private:
  const QString* account(std::string_view code) const;
  void addPayroll();
  void addSocialSecurity();
  void addEntities();

  std::unordered_map<std::string_view, QString> accounts_;
};

} // namespace tarvel

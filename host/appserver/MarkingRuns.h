#pragma once
// The marking runs of a company, as the movements themselves record them: every movement that
// one run marked "G" carries that run's ACT_HORA, ACT_USUA and ACT_ESTA "M". The server lists
// them and can take one back, returning exactly its movements to pending.
#include <QString>
#include <optional>
#include <vector>

#include "host/appserver/AppServerExport.h"
#include "host/appserver/Database.h"
#include "platform/rtl/DateTime.h"

namespace appserver {

struct MarkingRun {
  rtl::TDateTime stamp = 0;                   // ACT_HORA of every movement of the run
  QString user;                               // ACT_USUA
  rtl::TDateTime firstDate = 0, lastDate = 0; // FEC_PROC range
  long long movements = 0;
  long long debitCents = 0, creditCents = 0;
  long long notGenerated = 0; // movements with the run's marks that are no longer "G"
  QString file;               // the file the run wrote, when the host recorded it

  // What an undo compares with what it shows: the same movements, amounts and range.
  bool sameMovements(const MarkingRun& other) const;
};

// A stamp as the host prints it and the server keeps it: "yyyy-mm-dd hh:mm:ss", with ".zzz"
// when it has milliseconds (the module stamps with the clock's milliseconds).
APPSERVER_EXPORT QString markStampText(rtl::TDateTime stamp);
// That text back, or "dd/mm/yyyy hh:mm:ss[.zzz]" in the user's short date format; nothing
// when it is neither.
APPSERVER_EXPORT std::optional<rtl::TDateTime> parseMarkStamp(const QString& text);

class APPSERVER_EXPORT MarkingRuns {
public:
  // Brings an older database up to date: the history keeps the runs' files in a table of its own.
  explicit MarkingRuns(Database& db);

  // The company's runs with movements still "G", newest first.
  std::vector<MarkingRun> list(int company);
  // Every movement of the company carrying the stamp and "M", whatever its state, one run per
  // user (normally one).
  std::vector<MarkingRun> withStamp(int company, rtl::TDateTime stamp);

  // Returns the run's movements to "P" in one transaction, stamping the change with `when` and
  // `user`, and gives how many. Refuses, changing nothing, when the stamp matches no movement,
  // when one is no longer "G" or when they are no longer what `shown` says.
  long long undo(int company, const MarkingRun& shown, const QString& user, rtl::TDateTime when);

  // Remembers the file that the run of `user` stamped between `from` and `to` wrote, for
  // every company whose movements it marked.
  void recordFile(const QString& user, rtl::TDateTime from, rtl::TDateTime to, const QString& file);

private:
  std::vector<MarkingRun> read(const QString& condition, const rtl::VariantArray& values);

  Database& db_;
};

} // namespace appserver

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

// A file as the host saw it delivered: its name and what proves its content.
struct DeliveredFile {
  QString name;   // empty when the run's file was not recorded
  QString sha256; // hexadecimal, lower case; empty when recorded before fingerprints were kept
  long long bytes = 0, lines = 0;
  long long debitCents = 0, creditCents = 0;
};

struct MarkingRun {
  rtl::TDateTime stamp = 0;                   // ACT_HORA of every movement of the run
  QString user;                               // ACT_USUA
  rtl::TDateTime firstDate = 0, lastDate = 0; // FEC_PROC range
  long long movements = 0;
  long long debitCents = 0, creditCents = 0;
  long long notGenerated = 0; // movements with the run's marks that are no longer "G"
  DeliveredFile file;         // the file the run wrote, when the host recorded it
  int company = 0;

  // What an undo compares with what it shows: the same movements, amounts and range.
  bool sameMovements(const MarkingRun& other) const;
};

// A stamp as the host prints it and the server keeps it: "yyyy-mm-dd hh:mm:ss", with ".zzz"
// when it has milliseconds (the module stamps with the clock's milliseconds).
APPSERVER_EXPORT QString markStampText(rtl::TDateTime stamp);
// That text back, or "dd/mm/yyyy hh:mm:ss[.zzz]" in the user's short date format; nothing
// when it is neither.
APPSERVER_EXPORT std::optional<rtl::TDateTime> parseMarkStamp(const QString& text);

// The file the host recorded for one run.
struct RecordedFile {
  int company = 0;
  rtl::TDateTime stamp = 0;
  QString user;
  DeliveredFile file;
};

// Where a run's movements lie, as its update selected them: the company and the process dates
// from `from` up to, not including, `to`.
struct MarkedRange {
  int company = 0;
  rtl::TDateTime from = 0, to = 0;
};

// Reading needs only read access, whatever the database's age: a database made before the
// history kept files, or their fingerprints, lists its runs without them. Recording a file
// brings the database up to date first.
class APPSERVER_EXPORT MarkingRuns {
public:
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

  // Remembers the file that the run of `user` with exactly this stamp wrote, for every company
  // whose movements it marked. Fails, recording nothing, when no generated movement carries the
  // stamp, or when a file is recorded for it already: two runs of one user stamped in the same
  // millisecond share one mark, and the history cannot tell their files apart. Given the range
  // the run marked, the file is recorded for that company, found through the movements' index
  // by one of them, instead of reading every movement for the stamp.
  void recordFile(const QString& user, rtl::TDateTime stamp, const DeliveredFile& file,
                  const std::optional<MarkedRange>& range = std::nullopt);

  // Every file recorded, newest run first (those recorded before fingerprints were kept
  // without one).
  std::vector<RecordedFile> recordedFiles();

private:
  std::vector<MarkingRun> read(const QString& condition, const rtl::VariantArray& values);
  // The columns of the files' table that this database has (none without the table).
  QStringList fileColumns();
  void upgrade();

  Database& db_;
};

} // namespace appserver

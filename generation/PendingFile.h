#pragma once
// A file written under a temporary name in its target's folder and moved over the target by a
// rename, so the target is always either the old file or the complete new one. Unless it is
// committed or kept, the temporary is removed when the object goes.
//
// The temporary is named "<target's name>.parcial-<6 letters or digits>" while it is written
// and "<target's name>.tmp-<the same>" once it is complete and its movements are about to be
// marked (markComplete()), visible beside the target, so that one left by a run that died
// before its rename is recognised by a person and found by the next run (leftovers()), which
// tells the two apart: only a complete one may hold marked movements.
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <vector>

#include "platform/rtl/DateTime.h"

class PendingFile {
public:
  // A temporary of an earlier run in the target's folder, for any target.
  struct Leftover {
    QString path;
    long long lines = 0;
    rtl::TDateTime modified = 0;
    bool complete = false; // its run went on to mark movements
  };

  // Checks that the target can be replaced (not a folder, not a database nor a file the
  // database engine keeps beside it, by whatever path) and creates the empty temporary, with
  // the old file's permission bits when there is one; fails naming the target and the reason.
  explicit PendingFile(const QString& target);
  ~PendingFile();
  PendingFile(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  PendingFile& operator=(PendingFile&&) = delete;

  // Appends the bytes and syncs the file to disk.
  void write(const QByteArray& bytes);
  // Appends the bytes; sync() puts everything appended on the disk.
  void append(QByteArrayView bytes);
  void sync();
  // The whole file is written: gives the temporary its complete name, durably.
  void markComplete();
  // Renames the temporary over the target and syncs the folder. A failed rename raises, naming
  // the target, the reason and, when the temporary is kept, where it is; once the rename is
  // done the file is delivered, so a failed sync of the folder is only returned, as a warning.
  QString commit();
  // The temporary survives this object, e.g. once its content must not be lost.
  void keep() { kept_ = true; }

  const QString& path() const { return path_; }
  const QString& target() const { return target_; }
  // The temporaries of any target that were in its folder when this one was created.
  const std::vector<Leftover>& leftovers() const { return leftovers_; }

  // Whether a file name is one of this target name's temporaries, complete or not.
  static bool isTemporaryOf(const QString& fileName, const QString& targetName);

private:
  void checkTarget() const;
  void checkExisting(const QFileInfo& info) const;
  void create();
  void close();
  [[noreturn]] void fail(const QString& action, int error) const;

  QString target_;
  QString path_;
  std::vector<Leftover> leftovers_;
  int fd_ = -1;
  bool committed_ = false;
  bool kept_ = false;
};

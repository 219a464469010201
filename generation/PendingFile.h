#pragma once
// A file written under a temporary name in its target's folder and moved over the target by a
// rename, so the target is always either the old file or the complete new one. Unless it is
// committed or kept, the temporary is removed when the object goes.
#include <QByteArray>
#include <QString>

class PendingFile {
public:
  // Creates the empty temporary file; fails naming the target and the system's reason.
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
  // Renames the temporary over the target. A failure names the target, the reason and, when
  // the temporary is kept, where it is.
  void commit();
  // The temporary survives this object, e.g. once its content must not be lost.
  void keep() { kept_ = true; }

  const QString& path() const { return path_; }
  const QString& target() const { return target_; }

private:
  void close();
  [[noreturn]] void fail(const QString& action, int error) const;

  QString target_;
  QString path_;
  int fd_ = -1;
  bool committed_ = false;
  bool kept_ = false;
};

// The temporary beside the target: gone unless committed, kept on request when a late failure
// must not lose the content, named so that a person and the next run recognise a leftover, and
// with the permission bits of the file it replaces.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include "generation/PendingFile.h"
#include "platform/rtl/Exception.h"

namespace {

// Runs PendingFile in a real temporary folder and judges it by what is left on disk: names, bytes
// and permission bits. A target is given to the constructor, bytes are written to a temporary, and
// commit puts them under the target's name; keep and markComplete change what happens to the
// temporary before that. Where the destructor's work matters, the object lives in an inner block,
// so that the folder is listed after it has gone.
class PendingFileTest : public ::testing::Test {
protected:
  QString target() const { return dir.filePath(QStringLiteral("plano.txt")); }
  // Hidden names are listed too, so a stray dot file would also break the tests that compare the
  // whole list.
  QStringList entries() const {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // A failed ASSERT leaves only this helper, not the test that called it. The bytes reach the disk
  // when f closes at the end of the scope.
  void writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static mode_t modeOf(const QString& path) {
    // Zeroed first, so a path that cannot be read gives mode 0, which no case expects. The mask
    // drops the file type and keeps the permission, setuid, setgid and sticky bits.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
  }

  QTemporaryDir dir;
};

TEST_F(PendingFileTest, WrittenButNotCommittedLeavesNothing) {
  {
    PendingFile file(target());
    file.write("uno\r\n");
    EXPECT_EQ(QFileInfo(file.path()).dir(), QDir(dir.path())); // beside its target
    EXPECT_TRUE(
        PendingFile::isTemporaryOf(QFileInfo(file.path()).fileName(), QStringLiteral("plano.txt")))
        << file.path().toStdString();
    EXPECT_TRUE(QFileInfo::exists(file.path()));
  }
  // The destructor has run by now: neither the temporary nor a target may remain.
  EXPECT_TRUE(entries().isEmpty());
}

TEST_F(PendingFileTest, KeptTemporarySurvivesAFailedRenameAndIsNamed) {
  // Both strings are declared outside the block because they are compared after the object has
  // gone.
  QString temporary;
  QString message;
  {
    PendingFile file(target());
    // Creating the inner folder makes the target itself a non-empty folder, which a file cannot be
    // renamed over. It comes after the constructor, which thus finds the name still free.
    ASSERT_TRUE(QDir().mkpath(target() + QStringLiteral("/dentro"))); // a folder in the way
    file.write("uno\r\n");
    file.write("dos\r\n");
    temporary = file.path();
    // Asked for before commit, since the destructor runs right after the failure is caught.
    file.keep();
    try {
      file.commit();
    } catch (const rtl::Exception& e) {
      message = e.message();
    }
  }
  // Had commit not thrown, message would still be empty and both checks would fail.
  EXPECT_TRUE(message.contains(target())) << message.toStdString();
  EXPECT_TRUE(message.contains(temporary)) << message.toStdString();
  QFile kept(temporary);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "uno\r\ndos\r\n");
}

// Each replaced file is paired with a umask that would give another mode if it were applied: 0666
// without 022 is 0644, not 0600, and 0666 without 077 is 0600, not 0640.
TEST_F(PendingFileTest, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
  const struct {
    const char* name;
    std::optional<mode_t> old; // none: there is no file yet
    mode_t umask;
    mode_t expected;
  } cases[] = {
      {"private payroll data stays private", 0600, 022, 0600},
      {"a group-readable file stays so", 0640, 077, 0640},
      {"a new file under the usual umask", std::nullopt, 022, 0644},
      {"a new file under a strict umask", std::nullopt, 077, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the file committed by the previous case would turn a new-file case into a
    // replacement.
    QFile::remove(target());
    if (c.old) {
      writeFile(QStringLiteral("plano.txt"), "anterior\r\n");
      ASSERT_EQ(::chmod(QFile::encodeName(target()).constData(), *c.old), 0);
    }
    // The umask belongs to the whole process, so the old one is put back before anything is
    // checked.
    const mode_t saved = ::umask(c.umask);
    {
      PendingFile file(target());
      file.write("nuevo\r\n");
      file.commit();
    }
    ::umask(saved);
    EXPECT_EQ(modeOf(target()), c.expected);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("plano.txt")});
  }
}

// Every run's leftover in the folder is found, whatever its target, and told complete (its run
// went on to mark) or incomplete (it stopped while writing).
TEST_F(PendingFileTest, TheTemporariesOfEarlierRunsInTheFolderAreFoundCompleteOrNot) {
  writeFile(QStringLiteral("plano.txt.tmp-a8Zk3Q"), "uno\r\ndos\r\ntres\r\n");
  writeFile(QStringLiteral("otro.txt.parcial-b7Yj2P"), "uno\r\nd");
  const QDateTime written =
      QFileInfo(dir.filePath(QStringLiteral("plano.txt.tmp-a8Zk3Q"))).lastModified();
  // Near misses: a random part of five, seven or three characters, one with an underscore, the
  // bare target and a name with a leading dot. None may be listed.
  for (const char* other : {"plano.txt.tmp-a8Zk3", "plano.txt.tmp-a8Zk3Q7", "plano.txt.tmp-a8Z_3Q",
                            "plano.txt", ".plano.txt.tmp-a8Zk3Q", "plano.txt.parcial-a8Z"})
    writeFile(QString::fromLatin1(other), "x\r\n");
  PendingFile file(target());
  EXPECT_TRUE(QFileInfo(file.path()).fileName().startsWith(QStringLiteral("plano.txt.parcial-")));
  // Two, so the object's own temporary is not counted among the leftovers.
  ASSERT_EQ(file.leftovers().size(), 2u);
  const PendingFile::Leftover& incomplete = file.leftovers()[0];
  EXPECT_EQ(incomplete.path, dir.filePath(QStringLiteral("otro.txt.parcial-b7Yj2P")));
  // Only ended lines count: "uno" has its line end, the cut "d" has not.
  EXPECT_EQ(incomplete.lines, 1);
  EXPECT_FALSE(incomplete.complete);
  const PendingFile::Leftover& l = file.leftovers()[1];
  EXPECT_EQ(l.path, dir.filePath(QStringLiteral("plano.txt.tmp-a8Zk3Q")));
  EXPECT_EQ(l.lines, 3);
  EXPECT_TRUE(l.complete);
  const QDate d = written.date();
  const QTime t = written.time();
  EXPECT_DOUBLE_EQ(l.modified, rtl::encodeDate(d.year(), d.month(), d.day()) +
                                   rtl::encodeTime(t.hour(), t.minute(), t.second(), t.msec()));
}

// Marked complete, the temporary keeps its random part under the complete name.
TEST_F(PendingFileTest, MarkedCompleteTheTemporaryTakesItsCompleteName) {
  PendingFile file(target());
  file.write("uno\r\n");
  // Copied now, because path() gives the new name once the file is marked.
  const QString incomplete = file.path();
  file.markComplete();
  EXPECT_EQ(file.path(),
            QString(incomplete).replace(QStringLiteral(".parcial-"), QStringLiteral(".tmp-")));
  // A single entry shows that the file was renamed and not copied.
  EXPECT_EQ(entries(), QStringList{QFileInfo(file.path()).fileName()});
  EXPECT_TRUE(file.commit().isEmpty());
  EXPECT_EQ(entries(), QStringList{QStringLiteral("plano.txt")});
}

// The database's own files, existing or not, by any spelling, are no target; a file that merely
// ends so, beside no database, is one.
TEST_F(PendingFileTest, TheDatabaseAndTheFilesItsEngineKeepsBesideItAreRefused) {
  // The length 16 is explicit so that the NUL ending the signature is kept; 84 zero bytes fill up
  // the 100 of a SQLite header.
  writeFile(QStringLiteral("d.db"), QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0'));
  writeFile(QStringLiteral("d.db-wal"), "");
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(QStringLiteral("carpeta"))));
  // The link's destination does not exist, so it must be recognised by where it points and not by
  // opening it.
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("d.db-shm")),
                          dir.filePath(QStringLiteral("enlace"))));
  // Of the engine's files only d.db-wal exists here. No otra.db stands beside otra.db-wal, and
  // d.db-walx merely begins like a real one, so both are accepted.
  const struct {
    const char* target;
    bool refused;
  } cases[] = {
      {"d.db", true},
      {"d.db-wal", true},
      {"d.db-shm", true},
      {"d.db-journal", true},
      {"sub/../d.db-wal", true},
      {"carpeta/d.db-journal", true},
      {"carpeta/d.db-shm", true},
      {"enlace", true},
      {"otra.db-wal", false},
      {"d.db-walx", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const QString path = dir.path() + u'/' + QString::fromLatin1(c.target);
    try {
      PendingFile file(path);
      // Reached only when the constructor accepted the path, so a case marked refused fails here.
      EXPECT_FALSE(c.refused);
    } catch (const rtl::Exception& e) {
      EXPECT_TRUE(c.refused) << e.message().toStdString();
      if (e.message().contains(QStringLiteral("archivo de la base de datos")))
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("; el plano no puede escribirse allí")));
      else
        EXPECT_EQ(e.message(), QStringLiteral("El destino %1 es una base de datos; el plano no "
                                              "puede reemplazarla")
                                   .arg(path));
    }
  }
}

} // namespace

// The temporary beside the target: gone unless committed, kept on request when a late failure
// must not lose the content.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "generation/PendingFile.h"
#include "platform/rtl/Exception.h"

namespace {

class PendingFileTest : public ::testing::Test {
protected:
  QString target() const { return dir.filePath(QStringLiteral("plano.txt")); }
  QStringList entries() const {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  QTemporaryDir dir;
};

TEST_F(PendingFileTest, WrittenButNotCommittedLeavesNothing) {
  {
    PendingFile file(target());
    file.write("uno\r\n");
    EXPECT_EQ(QFileInfo(file.path()).dir(), QDir(dir.path())); // beside its target
    EXPECT_TRUE(QFileInfo::exists(file.path()));
  }
  EXPECT_TRUE(entries().isEmpty());
}

TEST_F(PendingFileTest, KeptTemporarySurvivesAFailedRenameAndIsNamed) {
  ASSERT_TRUE(QDir().mkpath(target() + QStringLiteral("/dentro"))); // a folder in the way
  QString temporary;
  QString message;
  {
    PendingFile file(target());
    file.write("uno\r\n");
    file.write("dos\r\n");
    temporary = file.path();
    file.keep();
    try {
      file.commit();
    } catch (const rtl::Exception& e) {
      message = e.message();
    }
  }
  EXPECT_TRUE(message.contains(target())) << message.toStdString();
  EXPECT_TRUE(message.contains(temporary)) << message.toStdString();
  QFile kept(temporary);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "uno\r\ndos\r\n");
}

} // namespace

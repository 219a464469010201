// The interface file as the accounting system reads it: bytes, columns and line ends, and what
// happens to an existing file when a save succeeds or fails.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#include <algorithm>
#include <linux/capability.h>
#include <optional>
#include <ostream>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "generation/AnsiCodePage.h"
#include "generation/DNmDalvo.h"
#include "platform/rtl/Exception.h"

namespace {

// Where every field stands in a line: first column (from 1) and width.
struct Column {
  const char* field;
  int first;
  int width;
};

const Column kLayout[] = {
    {"TIP_DOCU", 1, 4},    {"CON_DOCU", 5, 4},    {"NUM_DOCU", 9, 8},    {"FEC_PROC", 17, 10},
    {"COD_CUEN", 27, 16},  {"CEN_UTIL", 43, 16},  {"COD_TERC", 59, 16},  {"DOC_SOPO", 75, 4},
    {"NUM_SOPO", 79, 16},  {"VEN_SOPO", 95, 2},   {"NUM_CUOT", 97, 2},   {"FEC_EMIS", 99, 10},
    {"FEC_VENC", 109, 10}, {"FEC_DESC", 119, 10}, {"VAL_DESC", 129, 17}, {"POR_DESC", 146, 8},
    {"CAM_REFE", 154, 16}, {"VAL_BASE", 170, 17}, {"VAL_IVAA", 187, 17}, {"VAL_RETE", 204, 17},
    {"FEC_TASA", 221, 10}, {"VAL_DEBI", 231, 17}, {"VAL_CRED", 248, 17}, {"VAL_DEBL", 265, 17},
    {"VAL_CREL", 282, 17}, {"OBS_ERVA", 299, 64}, {"CON_TABI", 363, 4}};

constexpr int kLineLength = 365;

// A full-width value that tells the fields apart: a letter for the field, then digits.
QString fullWidthValue(int field, int width) {
  QString value(1, QChar(u'A' + field));
  for (int i = 1; i < width; ++i)
    value += QChar(u'0' + (field + i) % 10);
  return value;
}

using Values = std::vector<std::pair<const char*, QString>>;

void addRecord(db::TClientDataSet& cds, const Values& values) {
  cds.Append();
  for (const auto& [field, value] : values)
    cds.FieldByName(QString::fromLatin1(field)).SetAsString(value);
  cds.Post();
}

QByteArray readBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class ExpTXT : public ::testing::Test {
protected:
  QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  QStringList entries(const QString& folder) const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  QTemporaryDir dir;
  TDtmNmDalvo dtm;
  db::TClientDataSet& cds = dtm.CdsPlano;
};

TEST_F(ExpTXT, FullRecordPutsEveryFieldInItsColumns) {
  Values values;
  for (int f = 0; f < 27; ++f)
    values.emplace_back(kLayout[f].field, fullWidthValue(f, kLayout[f].width));
  addRecord(cds, values);
  addRecord(cds, {{"TIP_DOCU", QStringLiteral("NC")}});

  dtm.ExpTXT(cds, path("plano.txt"));

  const QByteArray bytes = readBytes(path("plano.txt"));
  ASSERT_EQ(bytes.size(), 2 * (kLineLength + 2));
  const QByteArray first = bytes.left(kLineLength);
  for (int f = 0; f < 27; ++f) {
    const Column& c = kLayout[f];
    const int shown = std::min(c.width, kLineLength - c.first + 1); // CON_TABI loses a column
    EXPECT_EQ(first.mid(c.first - 1, shown), values[f].second.left(shown).toLatin1()) << c.field;
  }
  EXPECT_EQ(first.right(3), "[78"); // the first three columns of CON_TABI "[789"
  EXPECT_EQ(bytes.mid(kLineLength, 2), "\r\n");
  EXPECT_EQ(bytes.mid(kLineLength + 2, 4), "NC  "); // records in their order
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  EXPECT_TRUE(cds.Eof()); // left at its end
}

TEST_F(ExpTXT, ShortValuesAreFilledWithBlanksOnTheRight) {
  addRecord(cds, {{"TIP_DOCU", QStringLiteral("NC")},
                  {"VAL_DEBI", QStringLiteral("12.5")},
                  {"OBS_ERVA", QStringLiteral("Pago")},
                  {"CON_TABI", QStringLiteral("1")}});

  dtm.ExpTXT(cds, path("plano.txt"));

  QByteArray expected(kLineLength, ' ');
  expected.replace(0, 2, "NC");
  expected.replace(230, 4, "12.5");
  expected.replace(298, 4, "Pago");
  expected.replace(362, 1, "1");
  EXPECT_EQ(readBytes(path("plano.txt")), expected + "\r\n");
}

TEST_F(ExpTXT, FieldOutsideTheWidthTableIsWrittenBare) {
  // Names compare exactly: the lower-case one is not in the table either.
  db::TClientDataSet other(QStringLiteral("Otro"));
  other.AddField({QStringLiteral("TIP_DOCU"), db::FieldType::String, 4, false, {}});
  other.AddField({QStringLiteral("tip_docu"), db::FieldType::String, 4, false, {}});
  other.AddField({QStringLiteral("EXTRA"), db::FieldType::String, 10, false, {}});
  other.CreateDataSet();
  other.Append();
  other.Fields(0).SetAsString(QStringLiteral("A"));
  other.Fields(1).SetAsString(QStringLiteral("b"));
  other.Fields(2).SetAsString(QStringLiteral("xyz"));
  other.Post();

  dtm.ExpTXT(other, path("plano.txt"));

  EXPECT_EQ(readBytes(path("plano.txt")), "A   bxy\r\n");
}

TEST_F(ExpTXT, EmptyRecordSetReplacesAFileWithAnEmptyOne) {
  writeBytes(path("plano.txt"), "contenido anterior\r\n");

  dtm.ExpTXT(cds, path("plano.txt"));

  EXPECT_EQ(readBytes(path("plano.txt")).size(), 0);
  EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("plano.txt")});
}

TEST_F(ExpTXT, LongerExistingFileIsReplacedNotAppendedTo) {
  writeBytes(path("plano.txt"), QByteArray(10000, 'x'));
  addRecord(cds, {{"TIP_DOCU", QStringLiteral("NC")}});

  dtm.ExpTXT(cds, path("plano.txt"));

  const QByteArray bytes = readBytes(path("plano.txt"));
  EXPECT_EQ(bytes.size(), kLineLength + 2);
  EXPECT_TRUE(bytes.startsWith("NC  "));
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("plano.txt")});
}

TEST_F(ExpTXT, TextIsWrittenInWindows1252) {
  // Ω has no place in the page and a character beyond 16 bits takes two units: each unit
  // becomes one "?", so the columns do not move.
  addRecord(cds, {{"COD_TERC", QString::fromUtf8("Núñez")},
                  {"OBS_ERVA", QString::fromUtf8("Año € Ω 😀 fin")}});
  addRecord(cds, {{"TIP_DOCU", QString::fromUtf8("Ñ")}});

  dtm.ExpTXT(cds, path("añó €.txt"));

  const QByteArray bytes = readBytes(path("añó €.txt"));
  ASSERT_EQ(bytes.size(), 2 * (kLineLength + 2));
  EXPECT_EQ(bytes.mid(58, 5), "N\xFA\xF1\x65z");
  EXPECT_EQ(bytes.mid(298, 14), "A\xF1o \x80 ? ?? fin");
  EXPECT_EQ(bytes.mid(kLineLength + 2, 4), "\xD1   ");
}

// Another page set for the process; a double-byte one keeps the widths in characters.
TEST_F(ExpTXT, CodePageIsASetting) {
  struct Page {
    const char* name;
    const char* text;
    QByteArray start;
    qsizetype lineBytes;
  };
  const Page pages[] = {
      {"WINDOWS-1250", "Łó", QByteArray("\xA3\xF3  "), kLineLength},
      {"CP932", "é日本", QByteArray("?\x93\xFA\x96\x7B "), kLineLength + 2},
  };
  const QString before = ansiCodePage();
  for (const Page& page : pages) {
    cds.EmptyDataSet();
    addRecord(cds, {{"TIP_DOCU", QString::fromUtf8(page.text)}});
    setAnsiCodePage(QString::fromLatin1(page.name));
    dtm.ExpTXT(cds, path("plano.txt"));
    setAnsiCodePage(before);

    const QByteArray bytes = readBytes(path("plano.txt"));
    EXPECT_TRUE(bytes.startsWith(page.start)) << page.name;
    EXPECT_EQ(bytes.size(), page.lineBytes + 2) << page.name;
  }
  EXPECT_THROW(setAnsiCodePage(QStringLiteral("NO-EXISTE")), rtl::Exception);
  EXPECT_EQ(ansiCodePage(), before);
}

// A control character (below 32, or DEL) inside a value is one blank, in a page converted
// through its table and in one converted text by text: the record stays one line, with no control
// byte but its CR LF.
TEST_F(ExpTXT, ControlCharactersInAValueAreBlanks) {
  const struct {
    const char* page;
    QByteArray description;
  } pages[] = {
      {"WINDOWS-1252", "x y z \xE9 fin "},
      {"CP932", "x y z ? fin "},
  };
  const QString before = ansiCodePage();
  for (const auto& c : pages) {
    SCOPED_TRACE(c.page);
    cds.EmptyDataSet();
    addRecord(cds, {{"COD_CUEN", QStringLiteral("1\r\n2\x7F")},
                    {"OBS_ERVA", QString::fromUtf8("x\ty\x1fz\x01\u00e9 fin")}});
    setAnsiCodePage(QString::fromLatin1(c.page));
    dtm.ExpTXT(cds, path("plano.txt"));
    setAnsiCodePage(before);

    const QByteArray bytes = readBytes(path("plano.txt"));
    ASSERT_EQ(bytes.size(), kLineLength + 2);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_TRUE(std::none_of(bytes.cbegin(), bytes.cend() - 2, [](char b) {
      const auto u = static_cast<unsigned char>(b);
      return u < 0x20 || u == 0x7F;
    }));
    EXPECT_EQ(bytes.mid(26, 6), QByteArray("1  2  "));
    EXPECT_EQ(bytes.mid(298, c.description.size()), c.description);
  }
}

// A record of one-byte texts goes to the file as it is stored only where the page writes each of
// its characters as that same byte. A character the page lacks or puts at another byte, a
// control character, or a page with states goes through the conversion, as every line did.
TEST_F(ExpTXT, EachCharacterIsWrittenAsItsPageWritesIt) {
  const struct {
    const char* page;
    const char* text; // the description, in a record whose other fields are full letters
    QByteArray bytes;
  } cases[] = {
      {"WINDOWS-1252", "Año ¿? ÿ~ 50%", "A\xF1o \xBF? \xFF~ 50%"}, // all kept: as stored
      {"WINDOWS-1252", "x\u0081y\u0080z", "x?y?z"},                // no place in the page
      {"WINDOWS-1252", "a\tb\rc", "a b c"},                        // controls: one blank each
      {"WINDOWS-1250", "Año é", "A?o \xE9"},                       // ñ is not in this page
      {"ISO-8859-15", "¤ é", "? \xE9"},                            // ¤ gave its byte to €
      {"IBM850", "Año", "A\xA4o"},                                 // ñ at another byte
      {"UTF-7", "a+b", "a+-b"}, // a page with states, from its first state on
  };
  const QString before = ansiCodePage();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.text);
    cds.EmptyDataSet();
    Values values;
    QByteArray expected;
    for (int f = 0; f < 27; ++f) {
      const Column& column = kLayout[f];
      const QString letters(column.width, QChar(u'a' + f % 26));
      const QString description = QString::fromUtf8(c.text);
      const bool obs = std::string_view(column.field) == "OBS_ERVA";
      values.emplace_back(column.field,
                          obs ? description + QString(64 - description.size(), u' ') : letters);
      expected += obs ? c.bytes + QByteArray(64 - description.size(), ' ') : letters.toLatin1();
    }
    addRecord(cds, values);
    setAnsiCodePage(QString::fromLatin1(c.page));
    dtm.ExpTXT(cds, path("plano.txt"));
    setAnsiCodePage(before);

    expected.chop(1);
    EXPECT_EQ(readBytes(path("plano.txt")), expected + "\r\n");
  }
}

// Root passes every permission check; a thread without CAP_DAC_OVERRIDE obeys the file modes.
class WithoutPermissionOverride {
public:
  WithoutPermissionOverride() {
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header_, lowered);
  }
  ~WithoutPermissionOverride() { syscall(SYS_capset, &header_, saved_); }

private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
};

// The file system refuses to let a file grow past a few bytes, as a full disk would.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lowered{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

enum class Obstacle { ReadOnlyFolder, DiskFull, FolderAtTarget, FileAsFolder };

struct FailingSave {
  const char* name;
  Obstacle obstacle;
  const char* target; // inside the test folder
  const char* reason; // the system's words, or ours
};

const FailingSave kFailingSaves[] = {
    {"UnwritableFolder", Obstacle::ReadOnlyFolder, "sub/plano.txt", "Permission denied"},
    {"DiskFullHalfway", Obstacle::DiskFull, "sub/plano.txt", "File too large"},
    {"FolderInTheWayOfTheTarget", Obstacle::FolderAtTarget, "sub/plano.txt", "es una carpeta"},
    {"ParentIsAFile", Obstacle::FileAsFolder, "sub/plano.txt/otro.txt", "Not a directory"},
};

void PrintTo(const FailingSave& c, std::ostream* out) {
  *out << c.name;
}

class ExpTXTFailingSave : public ExpTXT, public ::testing::WithParamInterface<FailingSave> {};

TEST_P(ExpTXTFailingSave, LeavesTheOldFileAndNoTemporary) {
  const FailingSave& c = GetParam();
  const QString folder = path("sub");
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString old = folder + QStringLiteral("/plano.txt");
  writeBytes(old, "contenido anterior\r\n");
  if (c.obstacle == Obstacle::FolderAtTarget) {
    QFile::remove(old);
    ASSERT_TRUE(QDir().mkpath(old + QStringLiteral("/dentro")));
  }
  for (int i = 0; i < 100; ++i)
    addRecord(cds, {{"TIP_DOCU", QStringLiteral("NC")}});
  const QStringList before = entries(folder);
  const QString target = path(c.target);

  QString message;
  {
    std::optional<WithoutPermissionOverride> noOverride;
    std::optional<FileSizeLimit> limit;
    if (c.obstacle == Obstacle::ReadOnlyFolder) {
      chmod(QFile::encodeName(folder).constData(), 0555);
      noOverride.emplace();
    }
    if (c.obstacle == Obstacle::DiskFull)
      limit.emplace(4096);
    try {
      dtm.ExpTXT(cds, target);
    } catch (const rtl::Exception& e) {
      message = e.message();
    }
  }
  chmod(QFile::encodeName(folder).constData(), 0755);

  EXPECT_TRUE(message.contains(target)) << message.toStdString();
  EXPECT_TRUE(message.contains(QString::fromLatin1(c.reason))) << message.toStdString();
  EXPECT_EQ(entries(folder), before);
  if (c.obstacle == Obstacle::FolderAtTarget)
    EXPECT_EQ(entries(old), QStringList{QStringLiteral("dentro")});
  else
    EXPECT_EQ(readBytes(old), "contenido anterior\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpTXTFailingSave, ::testing::ValuesIn(kFailingSaves),
                         [](const ::testing::TestParamInfo<FailingSave>& info) {
                           return std::string(info.param.name);
                         });

} // namespace

// "tarvel verificar" on whatever a person may name: only a regular file is read, anything else
// is refused at once in Spanish with exit 1, an empty file is not a plan, and a file that another
// process shrinks or grows while it is checked is reported, never a signal.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "tests/host/TarvelCommand.h"

using tarvel_test::runTarvel;

namespace {

std::string path(const QTemporaryDir& dir, const char* name) {
  return dir.filePath(QString::fromLatin1(name)).toStdString();
}

// The offset of the open descriptor of another process on a file, from /proc; -1 while it has
// none open on it.
long long readOffset(pid_t pid, const std::string& file) {
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
    if (QFile::symLinkTarget(fds.filePath(fd)).toStdString() != file)
      continue;
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd.toStdString());
    std::string key;
    long long pos = -1;
    while (info >> key)
      if (key == "pos:" && info >> pos)
        return pos;
  }
  return -1;
}

TEST(VerificarInputs, WhatIsNotARegularFileIsRefusedAtOnceInSpanish) {
  QTemporaryDir dir;
  const std::string fifo = path(dir, "tuberia"), fed = path(dir, "alimentada");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(fed.c_str(), 0600), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("carpeta")));
  ASSERT_EQ(::symlink("ciclo-b", path(dir, "ciclo-a").c_str()), 0);
  ASSERT_EQ(::symlink("ciclo-a", path(dir, "ciclo-b").c_str()), 0);
  ASSERT_EQ(::symlink("no-esta", path(dir, "colgante").c_str()), 0);
  // A writer that holds the FIFO open and feeds it, as "cat plano.txt >" would; the program
  // leaves without reading, so the writer's write may meet no reader.
  ::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&fed] {
    const int fd = ::open(fed.c_str(), O_WRONLY);
    if (fd >= 0) {
      (void)!::write(fd, "x\r\n", 3);
      ::close(fd);
    }
  });
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ASSERT_EQ(::write(pipeEnds[1], "x\r\n", 3), 3);
  struct Case {
    const char* name;
    std::string file;
    int stdinFd;
    const char* reason;
  } cases[] = {
      {"a FIFO without a writer", fifo, -1, "es una tubería (FIFO), no un archivo"},
      {"a FIFO with a writer", fed, -1, "es una tubería (FIFO), no un archivo"},
      {"standard input fed by a pipe", "/dev/stdin", pipeEnds[0],
       "es una tubería (FIFO), no un archivo"},
      {"/dev/zero", "/dev/zero", -1, "es un dispositivo, no un archivo"},
      {"a folder", path(dir, "carpeta"), -1, "es una carpeta, no un archivo"},
      {"a symbolic-link loop", path(dir, "ciclo-a"), -1, "los enlaces simbólicos forman un ciclo"},
      {"a dangling link", path(dir, "colgante"), -1,
       "el enlace simbólico no lleva a ningún archivo"},
      {"a file that is not there", path(dir, "noexiste.txt"), -1, "el archivo no existe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ended = runTarvel({"verificar", c.file}, c.stdinFd, std::chrono::seconds(20));
    ASSERT_FALSE(ended.hung);
    EXPECT_EQ(ended.exitCode, 1) << ended.err;
    EXPECT_EQ(ended.err, "No se pudo leer " + c.file + ": " + c.reason + "\n");
    EXPECT_EQ(ended.out, "");
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  ::close(::open(fed.c_str(), O_RDONLY | O_NONBLOCK)); // a writer still waiting for a reader goes
  writer.join();
}

TEST(VerificarInputs, AnEmptyFileIsNotAPlan) {
  QTemporaryDir dir;
  const std::string empty = path(dir, "vacio.txt");
  std::ofstream{empty};
  const auto ended = runTarvel({"verificar", empty});
  EXPECT_EQ(ended.exitCode, 6);
  EXPECT_NE(ended.out.find("1:1 inicio del archivo: el archivo está vacío\n"), std::string::npos)
      << ended.out;
  EXPECT_NE(ended.out.find("El archivo no tiene la forma del plano de la interfaz."),
            std::string::npos);
}

// Another process truncates the file, or appends to it, once the check has read into it. The
// file is sparse, so it is large at no cost and the check takes long enough to be caught.
TEST(VerificarInputs, AFileChangedWhileItIsCheckedIsReportedNotASignal) {
  struct Case {
    const char* name;
    void (*change)(const std::string&);
    const char* reason;
  } cases[] = {
      {"truncated", [](const std::string& f) { ASSERT_EQ(::truncate(f.c_str(), 0), 0); },
       "el archivo se acortó mientras se revisaba"},
      {"grown",
       [](const std::string& f) { std::ofstream(f, std::ios::app) << std::string(4096, ' '); },
       "el archivo cambió mientras se revisaba"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const std::string file = path(dir, "grande.txt");
    std::ofstream{file};
    ASSERT_EQ(::truncate(file.c_str(), 1LL << 30), 0);
    std::atomic<bool> changed = false;
    tarvel_test::Ended ended;
    std::thread check([&] { ended = runTarvel({"verificar", file}); });
    // The child is the newest process whose descriptor on the file moves: find it in /proc.
    for (int tries = 0; tries < 20000 && !changed; ++tries) {
      for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (numeric && readOffset(pid, file) > 0) {
          c.change(file);
          changed = true;
          break;
        }
      }
    }
    check.join();
    ASSERT_TRUE(changed);
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_EQ(ended.err, "No se pudo leer " + file + ": " + c.reason + "\n");
  }
}

} // namespace

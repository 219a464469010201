/*
 * Gets the server password from the environment or, failing that, from the asker it is given: the
 * terminal or a Qt dialog. Both askers hide what is typed and throw when they cannot get an answer
 * to work with.
 */
#include "host/tarvel/application/PasswordPrompt.h"

#include <QInputDialog>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "platform/rtl/Exception.h"

namespace tarvel {

namespace {

// Closes the terminal and puts its echo back, whatever happens while reading.
class SilentTerminal {
public:
  explicit SilentTerminal(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) == 0) {
      termios quiet = saved_;
      // Only the echo goes off: the terminal still hands over whole lines, so the user can correct
      // a typing mistake before Enter.
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      restore_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
  }
  ~SilentTerminal() {
    if (restore_)
      tcsetattr(fd_, TCSAFLUSH, &saved_);
    close(fd_);
  }
  // A copy would close the same descriptor twice.
  SilentTerminal(const SilentTerminal&) = delete;
  SilentTerminal& operator=(const SilentTerminal&) = delete;

private:
  int fd_;
  termios saved_{};
  bool restore_ = false;
};

void writeAll(int fd, const QByteArray& text) {
  if (write(fd, text.constData(), static_cast<size_t>(text.size())) < 0)
    throw rtl::Exception(QStringLiteral("No se pudo escribir en la terminal"));
}

} // namespace

QString askOnTerminal(const QString& user) {
  // The controlling terminal is opened by name, so the question still reaches the user when
  // standard input or output is redirected.
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (fd < 0)
    throw rtl::Exception(QStringLiteral(
        "No hay clave para el servidor: defina TARVEL_CLAVE o ejecute desde una terminal"));
  SilentTerminal terminal(fd);
  writeAll(fd, QStringLiteral("Clave de %1: ").arg(user).toUtf8());
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n')
    line += c;
  // With echo off, the user's Enter does not move the cursor to a new line.
  writeAll(fd, "\n");
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

QString askInDialog(const QString& user) {
  bool accepted = false;
  const QString password = QInputDialog::getText(
      nullptr, QStringLiteral("Tarvel - Conexión al servidor"),
      QStringLiteral("Clave de %1:").arg(user), QLineEdit::Password, QString(), &accepted);
  // An empty password and a cancelled dialog both give an empty string; accepted tells them apart.
  if (!accepted)
    throw rtl::Exception(
        QStringLiteral("No se indicó la clave del servidor: la ventana no se abrió"));
  return password;
}

QString serverPassword(const QString& user, const PasswordAsker& ask) {
  // A variable set to nothing counts as an answer, and nobody is asked.
  if (qEnvironmentVariableIsSet("TARVEL_CLAVE"))
    return qEnvironmentVariable("TARVEL_CLAVE");
  return ask(user);
}

} // namespace tarvel

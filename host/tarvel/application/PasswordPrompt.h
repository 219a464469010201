#pragma once
// The database password of a server target: from the environment variable TARVEL_CLAVE, or
// asked without echo (on the terminal, or in a window for the window's own command). Never from
// an option, which the process list shows.
#include <QString>
#include <functional>

namespace tarvel {

// Asks the user for the password of a server user.
using PasswordAsker = std::function<QString(const QString& user)>;

QString askOnTerminal(const QString& user);
// A dialog that shows no character of what is typed; fails when the user cancels it.
QString askInDialog(const QString& user);

QString serverPassword(const QString& user, const PasswordAsker& ask = askOnTerminal);

} // namespace tarvel

#pragma once
// The database password of a server target: from the environment variable TARVEL_CLAVE, or
// asked on the terminal without echo. Never from an option, which the process list shows.
#include <QString>

namespace tarvel {

QString serverPassword(const QString& user);

} // namespace tarvel

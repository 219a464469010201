#pragma once
// The user code the host hands to the module and writes into the change columns: the login
// name, upper case, at most the column's eight characters.
#include <QString>

namespace tarvel {

QString hostUserCode();

} // namespace tarvel

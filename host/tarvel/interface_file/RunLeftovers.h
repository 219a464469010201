#pragma once
// Files that an interrupted run leaves beside its target: the temporary file the module writes
// before it renames it into place, named "<target name>.tmp-" and six letters or digits.
#include <QDateTime>
#include <QString>
#include <vector>

namespace tarvel {

struct RunLeftover {
  QString path;
  long long lines; // complete lines
  QDateTime modified;
};

// The leftovers in the target's folder, by name.
std::vector<RunLeftover> leftoversBeside(const QString& target);

} // namespace tarvel

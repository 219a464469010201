#pragma once
// What the module's final message says was not written as it was: values cut to their column
// and characters the code page has not, written as "?". The module tells it in lines of its
// message; the host reads them back from there, as the module gives the host nothing else.
#include <QString>
#include <QStringList>

namespace tarvel {

struct LossCount {
  long long count = 0;
  QString fields; // as the module lists them, e.g. "COD_CUEN: 1, OBS_ERVA: 2"
};

struct ModuleLosses {
  LossCount cut, replaced;
};

ModuleLosses lossesIn(const QStringList& messages);

} // namespace tarvel

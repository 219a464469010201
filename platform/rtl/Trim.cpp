#include "platform/rtl/Trim.h"

namespace {

// Nothing above code 32 is a blank: Unicode spaces stay.
bool isBlank(QChar c) {
  return c.unicode() <= 32;
}

} // namespace

namespace rtl {

QStringView trimBlanks(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isBlank(text[begin]))
    ++begin;
  while (end > begin && isBlank(text[end - 1]))
    --end;
  return text.sliced(begin, end - begin);
}

} // namespace rtl

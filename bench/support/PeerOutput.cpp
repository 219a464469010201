/*
 * Brings a peer's output to the interface file's encoding and counts the lines that differ.
 */
#include "bench/support/PeerOutput.h"

#include <QList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>

QByteArray toWindows1252(const QByteArray& utf8) {
  iconv_t cd = iconv_open("CP1252", "UTF-8");
  // Each CP1252 character takes one byte and at least one in UTF-8, so the input's size is enough.
  QByteArray out(utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.constData());
  size_t inLeft = static_cast<size_t>(utf8.size());
  char* to = out.data();
  size_t toLeft = static_cast<size_t>(out.size());
  const size_t rc = iconv(cd, &in, &inLeft, &to, &toLeft);
  iconv_close(cd);
  // toLeft is the unused room: a two-byte é leaves 1 of 2, so one byte stays.
  out.truncate(rc == static_cast<size_t>(-1) ? 0 : out.size() - static_cast<qsizetype>(toLeft));
  return out;
}

long long differingLines(const QByteArray& file, const QByteArray& peer) {
  const QList<QByteArray> a = file.split('\n');
  const QList<QByteArray> b = peer.split('\n');
  // Surplus lines count as differing: 5 against 3 start at 2.
  long long differ = std::abs(static_cast<long long>(a.size()) - b.size());
  for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i] && differ++ == 0)
      std::fprintf(stderr, "line %lld differs:\n  file %s\n  peer %s\n",
                   static_cast<long long>(i + 1), a[i].constData(), b[i].constData());
  return differ;
}

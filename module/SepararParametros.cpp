#include "module/SepararParametros.h"

#include <algorithm>
#include <utility>

#include <QStringView>

#include "host/variables/HostVariables.h"
#include "platform/rtl/Trim.h"

namespace {

constexpr char16_t kSpace = u' ';
constexpr char16_t kQuote = u'"';

// The word at the front of the text ends at a space or a double quote; the last word ends with the
// text. Tabs and other control characters belong to the word.
qsizetype wordLength(QStringView text) {
  qsizetype length = 0;
  while (length < text.size() && text[length] != kSpace && text[length] != kQuote)
    ++length;
  return length;
}

// The word is the front of the text, so its first occurrence is the one taken out.
QStringView takeWord(QStringView word, QStringView text) {
  gSlParams.append(rtl::trimBlanks(word).toString());
  return rtl::trimBlanks(text.sliced(word.size()));
}

// text begins with the opening quote.
QStringView takePhrase(QStringView text) {
  const QStringView afterQuote = text.sliced(1);
  const qsizetype close = afterQuote.indexOf(kQuote);
  // A quote that is never closed opens a phrase running to the end, so nothing after it is lost.
  const qsizetype length = close < 0 ? afterQuote.size() : close;
  gSlParams.append(rtl::trimBlanks(afterQuote.first(length)).toString());
  return rtl::trimBlanks(afterQuote.sliced(std::min(length + 1, afterQuote.size())));
}

// One pass over a trimmed, non-empty text: takes out one entry and returns what follows, trimmed.
// Every pass consumes at least one character, so the parse of any text ends.
QStringView takeEntry(QStringView text) {
  const qsizetype length = wordLength(text);
  // A quote after the first character of a word ends the word; the phrase it opens comes next.
  return length == 0 ? takePhrase(text) : takeWord(text.first(length), text);
}

bool isCondition(const QString& entry) {
  return entry.startsWith(u"and", Qt::CaseInsensitive);
}

// The first condition is kept; every condition leaves the list in one pass, so a text of many
// conditions costs no more than one of plain words.
void takeCondition(QString& source) {
  const auto first = std::find_if(gSlParams.cbegin(), gSlParams.cend(), isCondition);
  if (first == gSlParams.cend())
    return;
  source = *first;
  gSlParams.removeIf(isCondition);
}

} // namespace

void SepararParametros(QString& pStParametros) {
  gSlParams = QStringList();
  const QString text = std::exchange(pStParametros, QString());
  // Trimmed first, so a leading blank does not make an empty entry ahead of the words.
  QStringView rest = rtl::trimBlanks(text);
  while (!rest.isEmpty())
    rest = takeEntry(rest);
  takeCondition(pStParametros);
}

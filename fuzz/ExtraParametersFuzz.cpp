// The extra-parameter parser ends on every text, loses no word and invents none, and leaves
// every condition out of the list.
#include <QStringList>
#include <algorithm>
#include <vector>

#include "fuzz/FuzzText.h"
#include "host/variables/HostVariables.h"
#include "module/SepararParametros.h"

namespace {

bool isCondition(const QString& entry) {
  return entry.startsWith(QStringLiteral("and"), Qt::CaseInsensitive);
}

// Runs of characters between blanks (code 32 or less) and double quotes.
std::vector<QString> wordsOf(const QStringList& texts) {
  std::vector<QString> words;
  for (const QString& text : texts) {
    QString word;
    for (QChar c : text + QChar(u' ')) {
      if (c.unicode() > 32 && c != u'"') {
        word += c;
      } else if (!word.isEmpty()) {
        words.push_back(word);
        word.clear();
      }
    }
  }
  std::sort(words.begin(), words.end());
  return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QString text = fuzzText(data, size);
  QString condition = text;
  SepararParametros(condition);

  FUZZ_REQUIRE(condition.isEmpty() || isCondition(condition));
  for (const QString& entry : gSlParams) {
    FUZZ_REQUIRE(!isCondition(entry));
    FUZZ_REQUIRE(entry.isEmpty() || (entry.front().unicode() > 32 && entry.back().unicode() > 32));
  }
  QStringList kept = gSlParams;
  if (!condition.isEmpty())
    kept.append(condition);
  const std::vector<QString> before = wordsOf({text});
  const std::vector<QString> after = wordsOf(kept);
  // Only conditions after the first are dropped; with none of them every word is kept.
  if (!text.contains(QStringLiteral("and"), Qt::CaseInsensitive))
    FUZZ_REQUIRE(after == before);
  else
    FUZZ_REQUIRE(std::includes(before.begin(), before.end(), after.begin(), after.end()));
  return 0;
}

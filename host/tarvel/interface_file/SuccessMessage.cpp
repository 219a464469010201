/*
 * Checks that a message starts with the delivered phrase, takes the rest of that line as the file,
 * and tries each later line against the two loss patterns. Lines that fit neither pattern are
 * passed over.
 */
#include "host/tarvel/interface_file/SuccessMessage.h"

#include <QRegularExpression>
#include <QStringList>

#include "host/contract/ModuleProtocol.h"

namespace tarvel {

namespace {

// "<count> <phrase> (<fields>).", the phrase in either number.
QRegularExpression linePattern(const contract::AlterationPhrase& phrase) {
  // Group 1 is the count and group 2 the fields. Both phrases are escaped, so their punctuation
  // matches literally.
  return QRegularExpression(QStringLiteral("^(\\d+) (?:%1|%2) \\((.*)\\)\\.$")
                                .arg(QRegularExpression::escape(QString::fromUtf16(phrase.one)),
                                     QRegularExpression::escape(QString::fromUtf16(phrase.many))));
}

// Without a match the count keeps its value, so a loss the message does not mention stays at 0
// with no fields.
void read(const QString& line, const QRegularExpression& pattern, LossCount& count) {
  const QRegularExpressionMatch m = pattern.match(line);
  if (m.hasMatch())
    count = {m.captured(1).toLongLong(), m.captured(2)};
}

} // namespace

std::optional<SuccessMessage> readSuccessMessage(const QString& message) {
  static const QString delivered = QString::fromUtf16(contract::kDelivered);
  if (!message.startsWith(delivered))
    return std::nullopt;
  // A run of CR and LF is one separator, so CR LF makes no empty line between two texts.
  static const QRegularExpression lineEnd(QStringLiteral("[\r\n]+"));
  const QStringList lines = message.mid(delivered.size()).split(lineEnd);
  static const QRegularExpression cut = linePattern(contract::kCutValues),
                                  replaced = linePattern(contract::kReplacedCharacters);
  SuccessMessage told{lines.front(), {}, {}};
  for (const QString& line : lines.mid(1)) {
    read(line, cut, told.cut);
    read(line, replaced, told.replaced);
  }
  return told;
}

} // namespace tarvel

#pragma once
// What the module's closing message of a delivered file tells: which file, and what was not
// written as it was, values cut to their column and characters the code page has not, written as
// "?". The module gives the host nothing else of it: the host reads it back from the message.
#include <QString>
#include <optional>

namespace tarvel {

struct LossCount {
  long long count = 0;
  QString fields; // as the module lists them, e.g. "COD_CUEN: 1, OBS_ERVA: 2"
};

struct SuccessMessage {
  QString file;
  LossCount cut, replaced;
};

// The message read as the closing message of a delivered file; nothing for any other message.
// Its lines may end in CR, LF or both.
std::optional<SuccessMessage> readSuccessMessage(const QString& message);

} // namespace tarvel

#pragma once
// The interface file's code page, read on the host side: which bytes it defines and the
// characters they stand for.
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tarvel {

// The character of a byte; none for the five bytes the page leaves undefined.
std::optional<char16_t> windows1252Char(unsigned char byte);
// Undefined bytes become U+FFFD.
QString fromWindows1252(QByteArrayView bytes);

} // namespace tarvel

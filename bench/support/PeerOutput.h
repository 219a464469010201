#pragma once
// What a peer statement printed, set beside the interface file: its lines are UTF-8 as the
// database tool writes them, the file's are in the module's code page.
#include <QByteArray>

// The peer's UTF-8 in the module's code page, so that both compare byte for byte; empty when
// it holds a character the page has not.
QByteArray toWindows1252(const QByteArray& utf8);

// Lines of the file that the peer's output does not have at the same place; the first one is
// shown on standard error, to see what differs.
long long differingLines(const QByteArray& file, const QByteArray& peer);

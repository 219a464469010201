#pragma once
// The runtime's trim: spaces and every control character (code 32 or less) at both ends.
#include <QStringView>

QStringView trimBlanks(QStringView text);

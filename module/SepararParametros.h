#pragma once
// Splits the host's extra-parameter text into the host's parameter list and one condition.
#include <QString>

// Puts the words and quoted phrases of pStParametros, in order, into a new gSlParams; then takes
// out of the list every entry that begins with AND (any letter case) and leaves the first of them
// in pStParametros, which ends empty when there is none.
void SepararParametros(QString& pStParametros);
